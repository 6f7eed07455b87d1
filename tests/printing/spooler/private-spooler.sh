# Sourced by the spooler tests: starts a private cupsd with one raw queue,
# "$queue", made the default and stopped, so that jobs wait in the spool
# ("$dir/spool") with their documents and nothing reaches a device. Skips
# (exit 77) wherever no spooler can be started; the machine's own print
# system is never touched. Gives `spooler_jobs [QUEUE]`, which asks the
# spooler for the jobs of that queue (of "$queue" when none is named), and
# `value NAME`, an attribute of the jobs it read. CH8BIS_SPOOLER_SOCKET, when
# set, is the socket it listens on, in place of one in its own directory.
# CH8BIS_SPOOLER_BACKENDS, when set, names a folder of device programs the
# spooler knows beside its own (a printer that jams).
set -uo pipefail

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  [ -n "${dir:-}" ] && [ -f "$dir/log/error_log" ] && grep -E '^[EW] ' "$dir/log/error_log" | tail -20
  exit 1
}

cupsd=$(PATH="$PATH:/usr/sbin:/sbin" command -v cupsd) || skip "no cupsd installed"
lpadmin=$(PATH="$PATH:/usr/sbin:/sbin" command -v lpadmin) || skip "no lpadmin installed"
for tool in lpstat cupsdisable cupsreject cupsaccept ipptool timeout; do
  PATH="$PATH:/usr/sbin:/sbin" command -v "$tool" >/dev/null || skip "no $tool installed"
done
export PATH="$PATH:/usr/sbin:/sbin"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

dir=$(mktemp -d "${TMPDIR:-/tmp}/ch8bis-cups.XXXXXX") || skip "no temporary directory"
daemon=""
cleanup() {
  if [ -n "$daemon" ]; then
    kill "$daemon" 2>/dev/null
    # cupsd ends its own children before it goes; give it a moment.
    for _ in $(seq 50); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
  fi
  rm -rf "$dir"
  [ -n "${CH8BIS_SPOOLER_SOCKET:-}" ] && rm -f "$CH8BIS_SPOOLER_SOCKET"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

socket="${CH8BIS_SPOOLER_SOCKET:-$dir/cups.sock}"
[ -e "$socket" ] && skip "something already listens on $socket"
mkdir -p "$(dirname "$socket")" || skip "no directory for the socket $socket"
[ ${#socket} -lt 100 ] || skip "temporary directory path too long for a socket"
mkdir -p "$dir/conf" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/home"

cat >"$dir/conf/cupsd.conf" <<CONF
Listen $socket
LogLevel debug
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
PreserveJobFiles Yes
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
{
  echo "ServerRoot $dir/conf"
  echo "RequestRoot $dir/spool"
  echo "TempDir $dir/spool/tmp"
  echo "CacheDir $dir/cache"
  echo "StateDir $dir/state"
  echo "ErrorLog $dir/log/error_log"
  echo "AccessLog $dir/log/access_log"
  echo "PageLog $dir/log/page_log"
  echo "FileDevice Yes"
  if [ -n "${CH8BIS_SPOOLER_BACKENDS:-}" ]; then
    # The system's programs, and the extra devices in a folder of their own.
    mkdir -p "$dir/bin/backend"
    for part in /usr/lib/cups/*; do
      [ "$(basename "$part")" = backend ] || ln -s "$part" "$dir/bin/"
    done
    for device in /usr/lib/cups/backend/* "$CH8BIS_SPOOLER_BACKENDS"/*; do
      cp -p "$device" "$dir/bin/backend/"
    done
    # Run as the spooler's own user, the devices must be reachable for it.
    chmod 0755 "$dir" "$dir/bin" "$dir/bin/backend" "$dir/bin/backend"/*
    echo "ServerBin $dir/bin"
  fi
  # A user's own cupsd cannot change to the lp user.
  if [ "$(id -u)" -ne 0 ]; then
    echo "User $(id -un)"
    echo "Group $(id -gn)"
    echo "SystemGroup $(id -gn)"
  fi
} >"$dir/conf/cups-files.conf"

"$cupsd" -t -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/check" 2>&1 ||
  skip "cupsd rejects a private configuration: $(tail -1 "$dir/log/check")"

"$cupsd" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/stdout" 2>&1 &
daemon=$!

# Clients see only this spooler: its socket, its client files, no user defaults.
export CUPS_SERVER="$socket" CUPS_SERVERROOT="$dir/conf" HOME="$dir/home"
unset LPDEST PRINTER
up=""
for _ in $(seq 100); do
  kill -0 "$daemon" 2>/dev/null || break
  if timeout 5 lpstat -r >/dev/null 2>&1; then
    up=1
    break
  fi
  sleep 0.1
done
if [ -z "$up" ]; then
  kill -0 "$daemon" 2>/dev/null && state="does not answer" || state="ended"
  skip "private cupsd $state: $(cat "$dir/log/stdout" "$dir/log/error_log" 2>/dev/null | grep -v '^[dD] ' | tail -3 | tr '\n' ' ')"
fi

queue=ch8bis-test
timeout 20 "$lpadmin" -p "$queue" -E -v "file://$dir/out.prn" -m raw >"$dir/log/lpadmin" 2>&1 ||
  skip "no raw queue on the private cupsd: $(tail -1 "$dir/log/lpadmin")"
timeout 20 "$lpadmin" -d "$queue" >>"$dir/log/lpadmin" 2>&1 || skip "private queue cannot be the default"
# Stopped but accepting: the job stays in the spool, its document with it.
timeout 20 cupsdisable "$queue" || skip "private queue cannot be stopped"

# Get-Jobs for every job of the queue, kept or done.
uri="ipp://$(printf %s "$socket" | sed 's|/|%2F|g')/printers/$queue"
cat >"$dir/jobs.test" <<'IPP'
{
  NAME "Get-Jobs"
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name $user
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes all
  STATUS successful-ok
}
IPP

spooler_jobs() {
  local of="${uri%/*}/${1:-$queue}"
  timeout 20 ipptool -tv "$of" "$dir/jobs.test" >"$dir/jobs" 2>&1 || { cat "$dir/jobs"; fail "Get-Jobs on the private spooler"; }
  # Only the response's attributes, one per line: "name (type) = value".
  sed -n '/RECEIVED/,$p' "$dir/jobs" | sed 's/^ *//' >"$dir/attributes"
}
value() { sed -n "s/^$1 ([^)]*) = //p" "$dir/attributes"; }
