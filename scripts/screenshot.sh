#!/usr/bin/env bash
# Takes a picture of the real main window under Xvfb (no window manager) for
# the README: docs/mainwindow.png. Needs xvfb, x11-apps (xwd) and netpbm.
# Usage: scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$PWD/docs/mainwindow.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/app/ch8bis" "$work/"
cd "$work"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  QT_QPA_PLATFORM=xcb ./ch8bis &
  pid=$!
  for _ in $(seq 50); do
    id=$(xdotool search --name "CH8-BIS" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
    sleep 0.2
  done
  sleep 1.5
  xwd -silent -id "$id" | xwdtopnm 2>/dev/null | pnmtopng > shot.png
  kill $pid
'
mv shot.png "$out"
echo "wrote $out"
