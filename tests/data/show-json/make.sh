#!/bin/sh
# Writes expected.jsonl: what `orvalo show --json` prints for every committed
# fixture under tests/data that opens, with paths relative to tests/data.
# The tools test compares the program's output (compact and indented) with
# it, so the bytes of the JSON stay as they are.  Rerun it, and look at the
# diff, when a fixture or the JSON is meant to change.
# Usage: tests/data/show-json/make.sh [orvalo-program] (default build/tools/orvalo)
set -eu
program=$(realpath "${1:-build/tools/orvalo}")
cd "$(dirname "$0")/.."
# Files that do not open print nothing on standard output; their messages
# are checked elsewhere.
git ls-files | grep -v '^show-json/' | LC_ALL=C sort |
  xargs "$program" show --json > show-json/expected.jsonl 2> /dev/null || true
