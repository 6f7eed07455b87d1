#!/bin/sh
# Runs a test program under openbox on the current X display; skips (77)
# where openbox is missing or does not come up.
command -v openbox >/dev/null 2>&1 || { echo "openbox not installed: skipped"; exit 77; }
home=$(mktemp -d)
XDG_CONFIG_HOME=$home XDG_CACHE_HOME=$home openbox --sm-disable >"$home/log" 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; wait $wm 2>/dev/null; rm -rf "$home"' EXIT
up=no
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then up=yes; break; fi
  kill -0 $wm 2>/dev/null || break
  sleep 0.05
done
if [ $up = no ]; then
  echo "openbox did not start: skipped"; cat "$home/log"; exit 77
fi
CH8BIS_WINDOW_MANAGER=openbox "$@"
