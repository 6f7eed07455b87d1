#!/usr/bin/env bash
# Takes the pictures of the real program under Xvfb (no window manager) for
# the README and the guide: docs/mainwindow.png, the main window on an empty
# register, and docs/registro.png, the register window opened with Ctrl+F on
# a register of a few slips, searched for "torino", with one slip chosen. Needs xvfb, xdotool,
# x11-apps (xwd) and netpbm.
# Usage: scripts/screenshot.sh [build-dir]
set -euo pipefail
export LC_ALL=C # lengths counted in bytes
cd "$(dirname "$0")/.."
build=${1:-build}
docs=$PWD/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/full"
# The program with its guide, each started in a folder that holds a register
# (an empty one, and a few slips), under a home of its own.
for folder in empty full; do
    cp "$build/app/ch8bis" "$build/app/leggimiprima_CH8_BIS.pdf" "$work/$folder/"
done
: >"$work/empty/salvatox1.dati"
mkdir "$work/home"

. scripts/lib/slip-records.sh
{
    slip 0 "ROSSI MARIO" "" "COMUNE DI TORINO" "SERVIZIO TRIBUTI" "Via Po 12" 10123 Torino \
        11223344 180 50 "TARI 2025 RATA 1" "" "#CENTOOTTANTA/50#"
    slip 1 "ROSSI MARIO" "" "ACEA ATO 2" "" "Via Po 12" 10123 Torino 55667788 64 20 \
        "BOLLETTA ACQUA 1/2025" "" "#SESSANTAQUATTRO/20#"
    slip 2 "BIANCHI ANNA" "presso Verdi" "CONDOMINIO VIA ROMA 3" "" "Via Roma 3" 20121 \
        Milano 99887766 350 00 "RATA CONDOMINIALE" "MARZO 2025" "#TRECENTOCINQUANTA/00#"
    slip 3 "ROSSI MARIO" "" "COMUNE DI TORINO" "SERVIZIO TRIBUTI" "Via Po 12" 10123 Torino \
        11223344 180 50 "TARI 2025 RATA 2" "" "#CENTOOTTANTA/50#"
    slip 4 "ASS. CITTÀ APERTA" "" "PRO LOCO TORINO" "" "Corso Francia 8" 10138 \
        Torino 44556677 25 00 "QUOTA ASSOCIATIVA 2025" "" "#VENTICINQUE/00#"
    slip 5 "ROSSI MARIO" "" "COMUNE DI TORINO" "SERVIZIO TRIBUTI" "Via Po 12" 10123 Torino \
        11223344 180 50 "TARI 2025 RATA 3" "" "#CENTOOTTANTA/50#"
} > "$work/full/salvatox1.dati"

HOME=$work/home XDG_CONFIG_HOME=$work/home/.config xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  # The window named $1 once it is up, or nothing.
  window() {
    for _ in $(seq 50); do
      id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
      [ -n "$id" ] && { echo "$id"; return; }
      sleep 0.2
    done
  }
  shot() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng > "$2"; }

  cd "$1/empty"
  QT_QPA_PLATFORM=xcb ./ch8bis &
  pid=$!
  main=$(window "CH8-BIS")
  sleep 1.5
  shot "$main" ../mainwindow.png
  kill $pid; wait $pid 2>/dev/null || true

  cd "$1/full"
  QT_QPA_PLATFORM=xcb ./ch8bis &
  pid=$!
  main=$(window "CH8-BIS")
  sleep 1.5
  xdotool key --window "$main" ctrl+f
  registro=$(window "^Registro")
  sleep 0.5
  xdotool type --delay 60 "torino"
  sleep 0.5
  xdotool mousemove --window "$registro" 300 135 click 1 # the slip N. 3 chosen
  sleep 1
  shot "$registro" ../registro.png
  kill $pid; wait $pid 2>/dev/null || true
' screenshot "$work"
mv "$work/mainwindow.png" "$docs/mainwindow.png"
mv "$work/registro.png" "$docs/registro.png"
echo "wrote $docs/mainwindow.png and $docs/registro.png"
