#!/usr/bin/env bash
# Starts the real program under a file-size limit (as a quota or `ulimit -f`
# sets one) smaller than one slip, saves a slip through the real window under
# Xvfb, and checks that the save fails with a notice that the disk is full
# instead of the system ending the program; then lifts the limit and saves again, which
# proves that the slip stayed on screen.
# Usage: test-file-size-limit.sh <path of the ch8bis executable>
set -euo pipefail
xvfb_run=$(cd "$(dirname "$0")/../../support" && pwd)/xvfb-run-free.sh
program=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: > salvatox1.dati

export PROGRAM=$program REGISTER=$work/salvatox1.dati
"$xvfb_run" -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  wait_for() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; echo "timed out: $1"; return 1; }
  window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
  # Presses Return in the message dialog whose caption is $1.
  answer() {
    wait_for "[ -n \"\$(window \"^$1\$\")\" ]"
    local id; id=$(window "^$1\$")
    xdotool mousemove --sync --window "$id" 5 5
    sleep 0.3
    xdotool key Return
    wait_for "[ -z \"\$(window \"^$1\$\")\" ]"
  }
  alive() { kill -0 "$pid" 2>/dev/null || { echo "the program was ended"; exit 1; }; }

  # Room for 100 bytes: the 334 bytes of a slip do not fit.
  QT_QPA_PLATFORM=xcb prlimit --fsize=100:unlimited -- "$PROGRAM" &
  pid=$!
  wait_for "[ -n \"\$(window CH8-BIS)\" ]"
  main=$(window CH8-BIS)
  sleep 1

  xdotool mousemove --sync --window "$main" 130 18 click 1     # CCNR
  sleep 0.3
  xdotool type --delay 50 4444
  sleep 0.3
  xdotool mousemove --sync --window "$main" 299 234 click 1    # SALVA
  answer Confirm
  answer BralvixI_CH8_BIS
  alive
  [ "$(stat -c %s "$REGISTER")" = 0 ] || { echo "a torn record was left"; exit 1; }

  prlimit --pid "$pid" --fsize=unlimited:unlimited
  sleep 0.5
  xdotool mousemove --sync --window "$main" 299 234 click 1    # SALVA again
  answer Confirm
  wait_for "[ \"\$(stat -c %s \"$REGISTER\")\" = 334 ]"
  alive
  kill "$pid"
  wait "$pid" || true
'
grep -aq 4444 salvatox1.dati || { echo "the slip on screen was not the one typed"; exit 1; }
echo "file-size limit test passed"
