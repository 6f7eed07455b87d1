#!/usr/bin/env bash
# Installs what is missing, builds ch8bis and starts it from its own folder,
# where it keeps its register and finds its information document.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset run
cmake --build --preset run
cd build-run/app
exec ./ch8bis
