#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a fixed number of runs, each on a
# scratch copy of its seed corpus; builds nothing. A target stops earlier once
# it has run CH8BIS_FUZZ_SECONDS (default 30): a slow target under the
# sanitizers on a small machine would otherwise hold CI for minutes.
#
#   fuzz/run-fuzzers.sh BUILD_DIR [RUNS]      (RUNS defaults to 20000)
#
# Targets: every executable named fuzz_* under BUILD_DIR/fuzz/.
# Seeds: a target built in BUILD_DIR/fuzz/<area>/ and named fuzz_<area>_<name>
# takes its seeds from fuzz/<area>/corpus-<name>/ in the source tree (for
# instance fuzz_register_record: fuzz/register/corpus-record/). A target
# without such a folder starts from an empty corpus. The copies are thrown
# away afterwards, so a run never adds files to the source tree; a crashing
# input is kept in the scratch folder, whose path is printed. As many targets
# run at once as there are processors (CH8BIS_FUZZ_JOBS), each on one of its
# own, and report in their order.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 BUILD_DIR [RUNS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
runs=${2:-20000}
seconds=${CH8BIS_FUZZ_SECONDS:-30}
source_fuzz=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [[ ! -d "$build/fuzz" ]]; then
    echo "no fuzz/ folder in $build: configure with -DCH8BIS_FUZZ=ON" >&2
    exit 2
fi

mapfile -t targets < <(find "$build/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort)
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "no fuzz_* executables under $build/fuzz: build them first" >&2
    exit 2
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_fuzz/../tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

jobs=${CH8BIS_FUZZ_JOBS:-$(nproc)}

# One target on a scratch copy of its seeds; the outcome in $scratch/status.
fuzz_one() {
    local target=$1 scratch=$2 binary area name seeds
    binary=$(basename "$target")
    area=$(realpath --relative-to="$build/fuzz" "$(dirname "$target")")
    name=${binary#fuzz_}
    name=${name#"${area//\//_}_"}
    seeds="$source_fuzz/$area/corpus-$name"
    mkdir "$scratch/corpus" "$scratch/artifacts"
    {
        if [[ -d "$seeds" ]]; then
            cp -R "$seeds/." "$scratch/corpus/"
        else
            echo "($binary: no seeds in $seeds, starting empty)"
        fi
        echo "== $binary: $runs runs, at most $seconds s"
    } >"$scratch/report"
    if (cd "$scratch" && "$target" -runs="$runs" -max_total_time="$seconds" -artifact_prefix="$scratch/artifacts/" \
            "$scratch/corpus" >"$scratch/log" 2>&1); then
        tail -n 1 "$scratch/log" >>"$scratch/report"
        echo ok >"$scratch/status"
    else
        tail -n 40 "$scratch/log" >>"$scratch/report"
        echo "$binary" >"$scratch/status"
    fi
}

scratches=()
for target in "${targets[@]}"; do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
        wait -n || true
    done
    scratch=$(mktemp -d)
    scratches+=("$scratch")
    fuzz_one "$target" "$scratch" &
done
wait

failed=0
for scratch in "${scratches[@]}"; do
    cat "$scratch/report"
    status=$(cat "$scratch/status" 2>/dev/null || echo "a target")
    if [[ "$status" == ok ]]; then
        rm -rf "$scratch"
    else
        echo "!! $status failed; log and crashing input in $scratch" >&2
        failed=1
    fi
done
exit $failed
