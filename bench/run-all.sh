#!/bin/sh
# Runs every benchmark once, one after another, each pinned to the same
# cores, and keeps the whole output in docs/benchmarks.txt: the figures of
# the developers' guide come from one such run. At the end it lists the
# figures worse than those of the run it replaces (bench/compare-figures.sh).
#
#   bench/run-all.sh [build folder] [--quick]
#
# The build folder defaults to build/ (the plain preset). CH8BIS_BENCH_CORES
# chooses the cores ("10-14"); by default each benchmark takes the last five
# this shell may use. --quick leaves out the runs over 10,000,000 slips
# (they write 3.3 GB to a temporary folder, twice) and the X display.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=build
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) build=$arg ;;
  esac
done
[ -d "$build" ] || build="$here/../$build"
build=$(cd "$build" && pwd)
out="$here/../docs/benchmarks.txt"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

# The offscreen platform's notices of what it does not do are left out.
run() {
  echo
  echo "== $(echo "$*" | sed -e "s|$build|$(basename "$build")|g" -e "s|$here/|bench/|g")"
  "$@" 2>&1 | grep -v -e '^This plugin does not support' -e '^QStandardPaths: XDG_RUNTIME_DIR'
}

{
  echo "benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(nproc) cores, $(uname -sr), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  run "$build/bench/find/bench_find" 1000000 3
  if [ "$quick" = 0 ]; then
    run "$build/bench/register/bench_register" 1000000 5 --huge
  else
    run "$build/bench/register/bench_register" 1000000 5
  fi
  run "$build/bench/exchange/bench_exchange" 1000000 100000 3
  run "$build/bench/startup/bench_startup" 15
  run "$build/bench/batch/bench_batch"
  run "$build/bench/pagelayout/bench_pagelayout"
  if [ "$quick" = 0 ]; then
    run "$build/bench/find/bench_find" --keys 10000000 1
    if command -v xvfb-run >/dev/null && command -v openbox >/dev/null; then
      run "$here/startup/on-x11.sh" "$build" 15
    fi
  fi
  echo
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
} 2>&1 | tee "$tmp"
echo "goals met: $(grep -c '^goal:.*: met$' "$tmp" || true), NOT met: $(grep -c '^goal:.*NOT met$' "$tmp" || true)" | tee -a "$tmp"
# Against the figures kept from the run before.
"$here/compare-figures.sh" "$out" "$tmp" | tee -a "$tmp"
cp "$tmp" "$out"
echo "kept in $out"
