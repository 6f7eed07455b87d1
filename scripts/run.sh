#!/usr/bin/env bash
# Installs what is missing, builds ch8bis and starts it as the menu entry
# does, from the home folder: its register is then the one in the slip folder
# (Bollettini in the documents folder), the same as the installed program's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset run
cmake --build --preset run
program=$PWD/build-run/app/ch8bis
cd ~
exec "$program"
