#!/bin/sh
# Runs the floor reader, the scan and the mutagen scan over one library, cold
# then warm, side by side, and prints the ratios.  The cold runs drop the page
# cache (root only; otherwise each says so and runs warm).
#
# Usage: bench/run_scan.sh [build-dir] [library-dir]
# Run from the repository root after bench/make_library.py.
set -e
build=${1:-build}
lib=${2:-${TMPDIR:-/tmp}/orvalo-library}
out=$(mktemp)
trap 'rm -f "$out"' EXIT

for mode in --cold ""; do
  "$build/bench/bench_floor" "$lib" $mode | tee -a "$out"
  "$build/bench/bench_scan" "$lib" $mode | tee -a "$out"
  /usr/bin/python3 bench/mutagen_scan.py "$lib" $mode | tee -a "$out"
done

# Each line reads "<what> <cold|warm>: N files in S s, ..."
awk '{ t[$1 " " $2] = $6 }
  END {
    for(m = 0; m < 2; ++m) {
      mode = m ? "warm:" : "cold:"
      s = t["scan " mode]; f = t["floor " mode]; g = t["mutagen " mode]
      if(s > 0)
        printf "%s scan/floor %.2fx time, mutagen/scan %.1fx time\n", mode, s / f, g / s
    }
  }' "$out"
