#!/usr/bin/env bash
# Takes the picture of the Riepilogo window for the README and the guide,
# docs/riepilogo.png, from the real program under Xvfb (no window manager):
# a register of a few slips whose history (written with the sqlite3 shell)
# has them printed over half a year, summed by the day of printing over the
# whole of 2026. Needs xvfb, xdotool, x11-apps (xwd), netpbm and sqlite3.
# Usage: scripts/summary-shot.sh [build-dir]
set -euo pipefail
export LC_ALL=C # lengths counted in bytes
cd "$(dirname "$0")/.."
build=${1:-build}
docs=$PWD/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/full" "$work/home"
cp "$build/app/ch8bis" "$build/app/leggimiprima_CH8_BIS.pdf" "$work/full/"

. scripts/lib/slip-records.sh
# number, payer, payee, account, euro, cents, reason
sample() {
    slip "$1" "$2" "" "$3" "" "Via Po 12" 10123 Torino "$4" "$5" "$6" "$7" "" ""
}
{
    sample 0 "ROSSI MARIO" "COMUNE DI TORINO" 11223344 180 50 "TARI 2026 RATA 1"
    sample 1 "ROSSI MARIO" "ACEA ATO 2" 55667788 64 20 "BOLLETTA ACQUA"
    sample 2 "BIANCHI ANNA" "CONDOMINIO VIA ROMA 3" 99887766 350 00 "RATA CONDOMINIALE"
    sample 3 "ROSSI MARIO" "COMUNE DI TORINO" 11223344 180 50 "TARI 2026 RATA 2"
    sample 4 "ASS. CITTÀ APERTA" "PRO LOCO TORINO" 44556677 25 00 "QUOTA ASSOCIATIVA"
    sample 5 "ROSSI MARIO" "ACEA ATO 2" 55667788 71 80 "BOLLETTA ACQUA"
    sample 6 "BIANCHI ANNA" "CONDOMINIO VIA ROMA 3" 99887766 350 00 "RATA CONDOMINIALE"
    sample 7 "ROSSI MARIO" "COMUNE DI TORINO" 11223344 180 50 "TARI 2026 RATA 3"
} > "$work/full/salvatox1.dati"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  export HOME=$1/home
  window() {
    for _ in $(seq 50); do
      id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
      [ -n "$id" ] && { echo "$id"; return; }
      sleep 0.2
    done
  }
  shot() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng > "$2"; }
  cd "$1/full"
  # The history as the program makes it (its first version), its prints dated by hand.
  sqlite3 salvatox1.storico "CREATE TABLE events (id INTEGER PRIMARY KEY, slip INTEGER,
    at INTEGER NOT NULL, kind TEXT NOT NULL, hash_before INTEGER, hash_after INTEGER,
    printer TEXT, copies INTEGER, print_kind TEXT, note TEXT);
    CREATE INDEX events_by_slip ON events (slip, id);
    CREATE TABLE slip_pages (page INTEGER PRIMARY KEY, dates BLOB NOT NULL);
    PRAGMA user_version = 1"
  for row in "0 2026-07-03" "1 2026-07-20" "2 2026-09-01" "3 2026-09-28" "4 2026-10-15" \
             "5 2026-11-04" "6 2026-12-01" "7 2026-12-18"; do
    set -- $row
    sqlite3 salvatox1.storico "INSERT INTO events (slip, at, kind, printer, copies, print_kind)
      VALUES ($1, strftime(\"%s\", \"$2 10:00\"), \"STAMPA\", \"Ufficio\", 1, \"STAMPA\")"
  done
  QT_QPA_PLATFORM=xcb ./ch8bis & pid=$!
  main=$(window "CH8-BIS"); sleep 1.5
  xdotool key --window "$main" ctrl+g
  summary=$(window "^Riepilogo"); sleep 0.5
  xdotool key Down            # per giorno di stampa
  xdotool key Tab Up Up Up    # the period: from/to
  xdotool key Down Down Down
  xdotool key Tab Right Right Right Right Right Right Down # from 01/01/2026
  xdotool key Tab Right Right Right Right Right Right Down # to 31/12/2026
  xdotool key Tab Tab ctrl+Tab # the payees
  sleep 1
  shot "$summary" ../riepilogo.png
  kill $pid; wait $pid 2>/dev/null || true
' shot "$work"
mv "$work/riepilogo.png" "$docs/riepilogo.png"
echo "wrote $docs/riepilogo.png"
