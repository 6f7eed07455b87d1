#!/usr/bin/env bash
# Installs what is missing, builds ch8bis twice and runs the whole test suite
# headless: first with clang under AddressSanitizer (leak checks on) and
# UndefinedBehaviorSanitizer (build-asan, with short fuzzing runs), then the
# plain gcc build (build-gcc), ending with CTest's summary. Both treat
# warnings as errors (CMakePresets.json). Last the Debian package is built
# (build-deb) and checked, and the sources go through clang-format and
# clang-tidy (beside the tests, on the processors' idle time, from the
# sanitized build on).
# CH8BIS_QUICK=1 skips the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# The format and clang-tidy's checks over src/ (.clang-tidy), with the
# sanitized build's compile commands where it was made. clang-tidy takes
# minutes of processor time and the tests leave much of it idle: it runs
# beside them at the lowest priority, and what it says comes at the end.
# The fuzzers run for a fixed time: it stops while they run.
tidy_log=$(mktemp)
tidy=
signal_tidy() { [ -z "$tidy" ] || kill -"$1" -- -"$tidy" 2>/dev/null || true; }
trap 'signal_tidy TERM; signal_tidy CONT; rm -f "$tidy_log"' EXIT
start_tidy() { # in a process group of its own, ended with the script
  setsid chrt --idle 0 scripts/tidy.sh "$@" >"$tidy_log" 2>&1 &
  tidy=$!
}

if [ "${CH8BIS_QUICK:-0}" != 1 ]; then
  cmake --preset asan
  cmake --build --preset asan -j "$jobs"
  start_tidy build-asan
  ctest --preset asan -j "$jobs"
  signal_tidy STOP
  fuzz/run-fuzzers.sh build-asan
  signal_tidy CONT
fi

cmake --preset gcc
cmake --build --preset gcc -j "$jobs"
ctest --preset gcc -j "$jobs"

# The printing tests once more on a machine with a default printer: a private
# spooler stands in for it on the socket the tests ask, and must receive no
# job. Skipped (77) where no spooler can be started.
printing='^tst_(printing|batchprint|batch_printing|reportform|calibrationsheet|mainwindow|shared_register)$'
tests/printing/spooler/with-default-printer.sh build-gcc ctest --preset gcc -j "$jobs" -R "$printing" ||
  [ $? -eq 77 ]

# The package as a user installs it: lintian, then the unpacked program
# started with a fresh home folder.
if command -v dpkg-buildpackage >/dev/null; then
  scripts/package.sh build-deb
  tests/package/test-package.sh build-deb
fi

if [ -z "$tidy" ]; then
  start_tidy
fi
status=0
wait "$tidy" || status=$?
tidy=
cat "$tidy_log"
if [ $status -ne 0 ]; then
  echo "tidy: the format or clang-tidy's checks failed" >&2
  exit $status
fi
