#!/bin/sh
# Prints the figures of a run of the benchmarks that are worse than in an
# earlier run: the goals' figures and the ratios against the baseline each
# benchmark measures in the same run (never the bare times, which follow the
# machine's load). Lower is better, but for an "at least" goal. A figure
# counts as worse when it moved the wrong way by more than the tolerance, in
# percent (CH8BIS_BENCH_TOLERANCE, 10 by default), and by more than 0.02.
#
#   bench/compare-figures.sh BEFORE NOW
#
# Always exits 0: the figures are for a developer to read, not a gate.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 BEFORE NOW" >&2; exit 2; }
[ -r "$1" ] || { echo "no earlier figures in $1: nothing to compare"; exit 0; }
awk -v tolerance="${CH8BIS_BENCH_TOLERANCE:-10}" '
  function keep(label, value, higherIsBetter) {
    key = section " | " label
    if (pass == 1) {
      old[key] = value
      better[key] = higherIsBetter
    } else if (key in old) {
      now[key] = value
      order[++n] = key
    }
  }
  FNR == 1 { section = ""; pass++ }
  /^== / {
    section = $0
    sub(/^== [^ ]*\/bench\//, "== bench/", section) # whichever build folder ran it
    sub(/^== /, "", section)
    next
  }
  /^goal: / {
    line = $0
    sub(/^goal: /, "", line)
    if (match(line, /[ \t]+-?[0-9.]+[ \t]*[A-Za-z]*[ \t]+\(at (most|least) /)) {
      label = substr(line, 1, RSTART - 1)
      split(substr(line, RSTART), words, " ")
      keep("goal: " label, words[1] + 0, index(line, "(at least") > 0)
    }
    next
  }
  # A ratio against the same run baseline: "label  12.3 ms  2.45 x plain".
  match($0, /[ \t]-?[0-9.]+ ms[ \t]+[0-9.]+ x [a-z0-9]+/) {
    label = substr($0, 1, RSTART - 1)
    sub(/^[ \t]+/, "", label)
    sub(/[ \t]+$/, "", label)
    split(substr($0, RSTART), words, " ")
    keep(label " (x " words[5] ")", words[3] + 0, 0)
    next
  }
  # The start-up table: to the first activation, and the whole process.
  /^  [a-zA-Z].* ms +[0-9.]+x +[0-9.]+ ms +[0-9.]+x/ {
    label = $0
    sub(/^ +/, "", label)
    sub(/ +[0-9.]+ ms .*/, "", label)
    count = split($0, words, " ")
    keep(label " (to the first activation)", words[count - 2] + 0, 0)
    keep(label " (whole process)", words[count] + 0, 0)
    next
  }
  /^ratio .*: +[0-9.]+/ {
    split($0, parts, ":")
    split(parts[2], words, " ")
    keep(parts[1], words[1] + 0, 0)
    next
  }
  END {
    worse = 0
    for (i = 1; i <= n; i++) {
      key = order[i]
      a = old[key]
      b = now[key]
      moved = better[key] ? a - b : b - a
      if (moved > 0.02 && moved > (a < 0 ? -a : a) * tolerance / 100) {
        if (!worse)
          print "worse than before (more than " tolerance "%):"
        printf "  %s: %s -> %s\n", key, a, b
        worse++
      }
    }
    if (!worse)
      print "no figure worse than before (" n " compared, tolerance " tolerance "%)"
  }
' "$1" "$2"
