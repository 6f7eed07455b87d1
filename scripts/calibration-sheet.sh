#!/usr/bin/env bash
# Takes the picture of the calibration sheet for the guide and the README
# from the real program under Xvfb: the list's context menu opens the sheet's
# preview with the corrections 15 and 20, Ctrl+S saves it as PDF under the
# name the program proposes, and poppler draws the PDF as docs/foglio_di_prova.png.
# Needs xvfb, xdotool and poppler-utils.
# Usage: scripts/calibration-sheet.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$PWD/docs/foglio_di_prova.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program with its guide, started in a folder that holds a register: it
# works there and asks nothing at start.
cp "$build/app/ch8bis" "$build/app/leggimiprima_CH8_BIS.pdf" "$work/"
: >"$work/salvatox1.dati"
printf '[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n' >"$work/Allinea.ini"
mkdir -p "$work/home/Documents"
cd "$work"

# Waits up to 10 s for a window whose title matches, and prints its id.
cat >wait-window.sh <<'EOF'
for _ in $(seq 50); do
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && {
    echo "$id"
    exit 0
  }
  sleep 0.2
done
echo "no window named '$1'" >&2
exit 1
EOF

HOME=$work/home XDG_CONFIG_HOME=$work/home/.config xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -e
  QT_QPA_PLATFORM=xcb ./ch8bis &
  pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  main=$(bash wait-window.sh "CH8-BIS")
  sleep 1
  # The slip list fills the bottom of the main window.
  xdotool mousemove --window "$main" 250 400 click 3
  sleep 0.5
  # "Anteprima del foglio di prova", above the two entries of the backup.
  xdotool key Up Up Up Return
  preview=$(bash wait-window.sh "Foglio di prova")
  sleep 0.5
  xdotool key --window "$preview" ctrl+s
  bash wait-window.sh "Salva PDF" >/dev/null
  sleep 0.5
  xdotool key Return
  for _ in $(seq 50); do
    [ -n "$(find "$PWD" -name "foglio-di-prova-*.pdf")" ] && break
    sleep 0.2
  done
  sleep 0.5
'
pdf=$(find "$work" -name "foglio-di-prova-*.pdf" | head -n 1)
pdftoppm -png -gray -r 100 -singlefile "$pdf" sheet
mv sheet.png "$out"
echo "wrote $out"
