#!/usr/bin/env bash
# Installs what is missing, builds ch8bis twice and runs the whole test suite
# headless: first under AddressSanitizer and UndefinedBehaviorSanitizer (with
# short fuzzing runs), then the plain build, ending with CTest's summary.
# CH8BIS_QUICK=1 skips the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

if [ "${CH8BIS_QUICK:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCH8BIS_FUZZ=ON -DCH8BIS_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j "$jobs"
  if [ -x fuzz/run-fuzzers.sh ]; then
    fuzz/run-fuzzers.sh build-asan
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
