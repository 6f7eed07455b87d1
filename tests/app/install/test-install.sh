#!/usr/bin/env bash
# Installs ch8bis into a fresh folder, starts the installed launcher from
# somewhere else under Xvfb, saves a slip and the alignment through the real
# window and its real dialogs, and checks that the register and the settings
# file land in the program's folder.
# Usage: test-install.sh <build-dir>
set -euo pipefail
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/Bollettini
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in ch8bis ch8bis.sh ch8bis.desktop ch8bis.svg leggimiprima_CH8_BIS.pdf; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q "^Exec=\"$prefix/ch8bis.sh\"" "$prefix/ch8bis.desktop" || { echo "bad Exec line"; exit 1; }
grep -q "^Icon=$prefix/ch8bis.svg" "$prefix/ch8bis.desktop" || { echo "bad Icon line"; exit 1; }

export PREFIX=$prefix
cd /
xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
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

  QT_QPA_PLATFORM=xcb "$PREFIX/ch8bis.sh" &
  pid=$!
  wait_for "[ -n \"\$(window CH8-BIS)\" ]"
  main=$(window CH8-BIS)
  sleep 1
  wait_for "[ -f \"$PREFIX/salvatox1.dati\" ]"

  xdotool mousemove --sync --window "$main" 299 234 click 1     # SALVA
  answer Confirm
  wait_for "[ \"\$(stat -c %s \"$PREFIX/salvatox1.dati\")\" = 334 ]"

  # Salva (alignment); saving twice leaves the same file, so a click that the
  # window took while still settling after the dialog is simply repeated.
  for _ in 1 2 3; do
    sleep 0.5
    xdotool mousemove --sync --window "$main" 469 136 click 1
    for _ in $(seq 20); do [ -f "$PREFIX/Allinea.ini" ] && break 2; sleep 0.1; done
  done
  wait_for "[ -f \"$PREFIX/Allinea.ini\" ]"

  sleep 0.5
  xdotool mousemove --sync --window "$main" 467 306 click 1     # CHIUDI
  answer Confirm
  wait $pid
'
grep -qi '^\[ALLINEA\]' "$prefix/Allinea.ini" || { echo "no ALLINEA section"; exit 1; }
# Without a settings file the first activation shows 0 and 0, not the 15 and
# 20 of the window's design: the save proves that activation ran at start.
tr -d '\r' < "$prefix/Allinea.ini" | grep -qx 'EDIT1=0' || { echo "first activation did not run"; exit 1; }
echo "install test passed: register and settings in $prefix"
