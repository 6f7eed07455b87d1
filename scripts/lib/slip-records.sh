# Sourced by the scripts that take the guide's pictures: register records
# written byte by byte, after the file's layout. Needs LC_ALL=C (lengths in
# bytes) and iconv.

# One field of a register record: its length byte, its Windows-1252 text,
# zeros up to its capacity.
field() {
    local capacity=$1 text
    text=$(printf '%s' "$2" | iconv -f UTF-8 -t CP1252)
    printf "\\x$(printf %02x ${#text})"
    printf '%s' "$text"
    head -c $((capacity - ${#text})) /dev/zero
}
# A live slip: number, payer (two lines), payee (two lines), street, postal
# code, town, account, euro, cents, reason (two lines), amount in words.
slip() {
    printf '\x01 '
    field 6 "$1"; field 23 "$2"; field 23 "$3"; field 34 "$4"; field 34 "$5"
    field 23 "$6"; field 5 "$7"; field 17 "$8"; field 10 "$9"; field 6 "${10}"
    field 2 "${11}"; field 45 "${12}"; field 45 "${13}"; field 45 "${14}"
}
