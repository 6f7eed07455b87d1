#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says, then runs
# clang-tidy with the checks of .clang-tidy over every source of src/, in a
# build folder of its own (build-tidy) that only configures and makes Qt's
# generated sources, or in the clang build named (scripts/tidy.sh build-asan);
# any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14) || {
  echo "tidy: run-clang-tidy not installed (Debian: clang-tidy)" >&2
  exit 1
}
if command -v clang-format >/dev/null; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
fi
# A clang build that is already made (CI's sanitized one) lends its compile
# commands and generated sources; otherwise build-tidy makes only those.
build=${1:-}
if [ -z "$build" ] || [ ! -f "$build/compile_commands.json" ]; then
  build=build-tidy
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF -DCH8BIS_BENCH=OFF >/dev/null
  mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_autogen\):.*/\1/p' | sort -u)
  ninja -C "$build" "${generated[@]}" >/dev/null
fi
"$tidy" -p "$build" -j "$(nproc)" -quiet "$PWD/src/.*\.cpp\$"
