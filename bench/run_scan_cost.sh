#!/bin/sh
# Per-file cost of a scan on two generated libraries (small tags; 200 KiB
# covers), side by side with the floor reader: bench_scan_cost on one
# processor, then `orvalo scan` as a whole process (best of five runs, -j 1
# and -j 4), its system calls under strace, and the instructions of each
# part under callgrind (when valgrind is installed; a virtual machine often
# has no instruction counter of its own).
#
# Usage: bench/run_scan_cost.sh [build-dir] [small-tag-library] [cover-library]
# Run from the repository root; libraries that do not exist yet are made
# with bench/make_library.py.  CPUS names the processors to pin to (default
# 0-3): the first for the single-threaded runs, all of them for -j 4.
set -eu
build=${1:-build}
tmp=${TMPDIR:-/tmp}
small=${2:-$tmp/orvalo-library-small}
cover=${3:-$tmp/orvalo-library-cover}
cpus=${CPUS:-0-3}
one=$(echo "$cpus" | sed 's/[-,].*//')
orvalo=$build/tools/orvalo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -d "$small" ] || /usr/bin/python3 bench/make_library.py "$small" --small-tags --audio-kib 32
[ -d "$cover" ] || /usr/bin/python3 bench/make_library.py "$cover" --audio-kib 32

# Best wall time of five runs of the command, in seconds.
best() {
  b=
  for _ in 1 2 3 4 5; do
    s=$(date +%s.%N)
    "$@" > /dev/null
    e=$(date +%s.%N)
    b=$(echo "$s $e ${b:-1e9}" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
  done
  echo "$b"
}

echo "hardware threads: $(nproc --all); pinned to $cpus"
for lib in "$small" "$cover"; do
  n=$(find "$lib" -name '*.mp3' | wc -l)
  echo "== $lib ($n files)"
  taskset -c "$one" "$build/bench/bench_scan_cost" "$lib"

  t1=$(best taskset -c "$one" "$orvalo" scan -j 1 "$lib")
  t4=$(best taskset -c "$cpus" "$orvalo" scan -j 4 "$lib")
  tc=$(best taskset -c "$one" "$orvalo" scan -j 4 "$lib")
  echo "$n $t1 $t4 $tc" | awk '{ printf "orvalo scan: -j 1 %.0f files/s (%.1f us/file); -j 4 %.2fx -j 1; -j 4 on one processor %.2fx -j 1\n", $1 / $2, $2 / $1 * 1e6, $2 / $3, $2 / $4 }'

  if command -v strace > /dev/null; then
    strace -f -c -o "$work/strace" "$orvalo" scan -j 1 "$lib" > /dev/null
    awk -v n="$n" '$NF == "total" { total = $(NF - 2) } $NF ~ /^(read|pread64|readv|preadv)$/ { reads += $4 }
      END { printf "orvalo scan -j 1 under strace: %.1f system calls per file, %.1f of them reads\n", total / n, reads / n }' "$work/strace"
  fi

  if command -v valgrind > /dev/null && command -v callgrind_annotate > /dev/null; then
    # 200 files, one round; the floor runs twice (the first pass fills the cache).
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" \
      "$build/bench/bench_scan_cost" "$lib" --limit 200 --rounds 1 > /dev/null 2>&1
    # Each part's own line (not the call sites, marked "=>"), the first one.
    callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind" 2> /dev/null |
      awk '!/=>/ { for(k = 1; k <= 7; ++k) if(!(k in c) && index($0, "::" name[k] "(")) c[k] = $1 }
        BEGIN { split("costFloor costLibrary costProgram programOpen programProperties programDescribe programJson", name) }
        END {
          for(k = 1; k <= 7; ++k) gsub(",", "", c[k])
          printf "instructions per file (callgrind, 200 files): floor %.0f, library %.0f, program %.0f (open %.0f, property map and pictures %.0f, description %.0f, JSON %.0f)\n", c[1] / 400, c[2] / 200, c[3] / 200, c[4] / 200, c[5] / 200, c[6] / 200, c[7] / 200
        }'
  fi
done
