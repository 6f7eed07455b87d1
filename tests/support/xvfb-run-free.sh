#!/usr/bin/env bash
# Runs a command on an X server of its own, as `xvfb-run -a` does, but with
# the display number the server takes itself (-displayfd): `xvfb-run -a`
# picks a number by looking for a free one, and two tests started at the
# same moment took the same one and failed to connect.
# Usage: xvfb-run-free.sh [-a] [-s "server arguments"] command [arguments...]
set -uo pipefail
server="-screen 0 1024x768x24"
while [ $# -gt 0 ]; do
  case "$1" in
  -a) shift ;;
  -s) server=$2; shift 2 ;;
  *) break ;;
  esac
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/ch8bis-x.XXXXXX") || exit 1
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 -nolisten tcp $server 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
