#!/usr/bin/env bash
# Takes a picture of the real import preview under Xvfb (no window manager)
# for the README and the guide: docs/anteprima_importazione.png. The program
# opens its register window (Ctrl+F), Importa CSV... and a sample sheet of
# members typed by hand, with two rows that it marks.
# Needs xvfb, xdotool, x11-apps (xwd) and netpbm.
# Usage: scripts/import-preview-shot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$PWD/docs/anteprima_importazione.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program with its guide, started in a folder that holds a register.
cp "$build/app/ch8bis" "$build/app/leggimiprima_CH8_BIS.pdf" "$work/"
: >"$work/salvatox1.dati"
printf '%s\r\n' \
  'Conto;Intestato a 1;Causale 1;Importo;Eseguito da 1;Via;CAP;Località' \
  '1023456789;ASSOCIAZIONE AMICI DELLA MUSICA;QUOTA SOCIALE 2027;50,00;BIANCHI LUCIA;VIA GARIBALDI 4;10122;TORINO' \
  '1023456789;ASSOCIAZIONE AMICI DELLA MUSICA;QUOTA SOCIALE 2027;50,00;ROSSI MARIO;CORSO FRANCIA 21;10138;TORINO' \
  '1023456789;ASSOCIAZIONE AMICI DELLA MUSICA;QUOTA SOCIALE 2027 E CONTRIBUTO STRAORDINARIO PER IL RESTAURO;80,00;VERDI ANNA;VIA PO 7;10124;TORINO' \
  '1023456789;ASSOCIAZIONE AMICI DELLA MUSICA;QUOTA SOCIALE 2027;1.250,00;FONDAZIONE CRT;VIA XX SETTEMBRE 31;10121;TORINO' \
  '1023456789;ASSOCIAZIONE AMICI DELLA MUSICA;QUOTA SOCIALE 2027;cinquanta;NERI PAOLO;VIA ROMA 90;1O121;TORINO' \
  '1023456789;ASSOCIAZIONE AMICI DELLA MUSICA;QUOTA RIDOTTA 2027;25,00;GALLO SARA;VIA CIBRARIO 12;10143;TORINO' \
  > "$work/soci.csv"
cd "$work"
export HOME=$work XDG_CONFIG_HOME=$work/.config
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  wait_for() {
    for _ in $(seq 50); do
      id=$(xdotool search --name "$1" 2>/dev/null | tail -n 1) && [ -n "$id" ] && return 0
      sleep 0.2
    done
    echo "no window $1" >&2
    return 1
  }
  QT_QPA_PLATFORM=xcb ./ch8bis &
  pid=$!
  wait_for "CH8-BIS"
  sleep 1
  xdotool key --window "$id" ctrl+f
  wait_for "^Registro( |$)"
  sleep 0.5
  xdotool key --window "$id" alt+i
  wait_for "^Importa CSV( |$)"
  sleep 0.5
  xdotool type --delay 20 "$PWD/soci.csv"
  xdotool key Return
  wait_for "^Importa bollettini da"
  sleep 1
  xwd -silent -id "$id" | xwdtopnm 2>/dev/null | pnmtopng > shot.png
  kill $pid
'
mv shot.png "$out"
echo "wrote $out"
