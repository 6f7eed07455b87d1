#!/usr/bin/env bash
# Installs ch8bis into a folder of the user's own, starts it as its menu entry
# does with a fresh home folder, and checks that the register goes to the
# slip folder in the documents folder while the settings file stays beside
# the executable, whose folder the user may write.
# Usage: test-install.sh <build-dir>
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
prefix=$HOME/ch8bis
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in ch8bis ch8bis_chart.so ch8bis.desktop ch8bis.svg leggimiprima_CH8_BIS.pdf; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q "^Exec=\"$prefix/ch8bis\"" "$prefix/ch8bis.desktop" || { echo "bad Exec line"; exit 1; }
grep -q "^Icon=$prefix/ch8bis.svg" "$prefix/ch8bis.desktop" || { echo "bad Icon line"; exit 1; }

"$here/first-start.sh" "$prefix/ch8bis" "$prefix" "$prefix/leggimiprima_CH8_BIS.pdf"
[ ! -e "$prefix/salvatox1.dati" ] || { echo "a register in the program's folder"; exit 1; }
[ ! -e "$HOME/.config/ch8bis/Allinea.ini" ] || { echo "settings moved off a writable folder"; exit 1; }
echo "install test passed: register in the slip folder, settings in $prefix"
