#!/bin/sh
# Start-up as a user meets it: on an X display (a private Xvfb) with a window
# manager (openbox) that maps and activates the window, the road whose
# round trips the offscreen platform leaves out.
#
#   bench/startup/on-x11.sh [build folder] [runs]
# Needs xvfb, xauth, x11-utils and openbox (scripts/install-deps.sh --tests).
# The server takes its own display number, so that it never meets another
# one started at the same moment (as the X tests do).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
shift $(($# > 0 ? 1 : 0))
exec "$here/../../tests/support/xvfb-run-free.sh" -s "-screen 0 1280x1024x24" \
  "$here/../../tests/app/focus/with-openbox.sh" \
  env QT_QPA_PLATFORM=xcb "$build/bench/startup/bench_startup" "$@"
