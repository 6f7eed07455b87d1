#!/usr/bin/env bash
# Starts an installed ch8bis the way its menu entry does (from the home
# folder) under Xvfb with the HOME it is given, saves a slip and the
# alignment with real clicks, presses INFO .PDF, and checks that the register
# lands in the slip folder, the settings file in the folder given, and that
# INFO asked the desktop to open the guide given.
# Usage: first-start.sh <program> <settings folder> <guide> (HOME set by the caller)
set -euo pipefail
xvfb_run=$(cd "$(dirname "$0")/../../support" && pwd)/xvfb-run-free.sh
program=$1 settings=$2 guide=$3
slips=$HOME/Documents/Bollettini
opened=$HOME/opened.txt
# The desktop's opener, as Qt finds it: it only notes what it was asked to open.
mkdir -p "$HOME/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$opened" > "$HOME/bin/xdg-open"
chmod +x "$HOME/bin/xdg-open"

export PROGRAM=$program SLIPS=$slips SETTINGS=$settings OPENED=$opened
export PATH=$HOME/bin:$PATH
unset XDG_CONFIG_HOME XDG_DATA_HOME
export XDG_RUNTIME_DIR=$HOME/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
cd "$HOME"
"$xvfb_run" -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  wait_for() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; echo "timed out: $1"; return 1; }
  window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
  # Presses Return in the message dialog whose caption starts with $1.
  answer() {
    wait_for "[ -n \"\$(window \"^$1\")\" ]"
    local id; id=$(window "^$1")
    xdotool mousemove --sync --window "$id" 5 5
    sleep 0.3
    xdotool key Return
  }

  QT_QPA_PLATFORM=xcb "$PROGRAM" &
  pid=$!
  wait_for "[ -n \"\$(window CH8-BIS)\" ]"
  main=$(window CH8-BIS)
  sleep 1
  wait_for "[ -f \"$SLIPS/salvatox1.dati\" ]"

  xdotool mousemove --sync --window "$main" 299 234 click 1     # SALVA
  answer Confirm
  wait_for "[ \"\$(stat -c %s \"$SLIPS/salvatox1.dati\")\" = 334 ]"

  # Salva (alignment); saving twice leaves the same file, so a click that the
  # window took while still settling after the dialog is simply repeated.
  for _ in 1 2 3; do
    sleep 0.5
    xdotool mousemove --sync --window "$main" 469 136 click 1
    for _ in $(seq 20); do [ -f "$SETTINGS/Allinea.ini" ] && break 2; sleep 0.1; done
  done
  wait_for "[ -f \"$SETTINGS/Allinea.ini\" ]"

  sleep 0.3
  xdotool mousemove --sync --window "$main" 477 30 click 1      # INFO .PDF
  wait_for "[ -s \"$OPENED\" ]"

  sleep 0.3
  xdotool mousemove --sync --window "$main" 467 306 click 1     # CHIUDI
  answer Confirm
  wait $pid
'
fail() { echo "$*"; exit 1; }
[ -s "$slips/salvatox1.storico" ] || fail "no history beside the register in $slips"
grep -qi '^\[ALLINEA\]' "$settings/Allinea.ini" || fail "no ALLINEA section"
# Without a settings file the first activation shows 0 and 0, not the 15 and
# 20 of the window's design: the save proves that activation ran at start.
tr -d '\r' < "$settings/Allinea.ini" | grep -qx 'EDIT1=0' || fail "first activation did not run"
[ "$(cat "$opened")" = "file://$guide" ] || fail "INFO opened $(cat "$opened"), not $guide"
