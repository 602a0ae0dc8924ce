#!/usr/bin/env bash
# Runs an example program on a scratch copy of an MP3: it must read the file,
# set a new title, save, and show that title when run again.
#   run_example.sh PROGRAM FIXTURE
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$2" "$work/song.mp3"

"$program" "$work/song.mp3" | grep -q '^length  0:01$'
"$program" "$work/song.mp3" "Retitled é"
"$program" "$work/song.mp3" | grep -qx 'title   Retitled é'
