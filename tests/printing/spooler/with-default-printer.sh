#!/usr/bin/env bash
# Runs a command (the printing tests) on a machine that has a default
# printer: a private cupsd listens on the socket the tests ask, with a
# default queue that is stopped, so that a job sent to it would stay in its
# spool. Afterwards the queue must hold no job: no test may print on a
# printer it did not start itself.
#   with-default-printer.sh <build-dir> <command> [arguments...]
build=${1:?usage: with-default-printer.sh <build-dir> <command> [arguments...]}
shift
socket=$(sed -n 's/^CH8BIS_TEST_PRINT_SYSTEM:INTERNAL=//p' "$build/CMakeCache.txt")
[ -n "$socket" ] || { echo "FAIL: $build is no configured build"; exit 1; }
CH8BIS_SPOOLER_SOCKET="$socket"
source "$(dirname "$0")/private-spooler.sh"
# The tests' own environment keeps the socket; the rest is for them alone.
unset CUPS_SERVERROOT

"$@" || fail "the tests with a default printer installed"
spooler_jobs
jobs=$(value job-id | wc -l)
[ "$jobs" -eq 0 ] || fail "the tests sent $jobs job(s) to the machine's default printer: $(value job-name | tr '\n' ' ')"
echo "PASS: with a default printer installed, no test printed on it"
