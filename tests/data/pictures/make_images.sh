#!/bin/sh
# Regenerates the two small images that picture fixtures embed: a 16x16 test
# pattern as PNG and as JPEG, a few hundred bytes each.
# Needs: ffmpeg.
set -eu
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i "testsrc=size=16x16" -frames:v 1 cover.png
ff -f lavfi -i "testsrc=size=16x16" -frames:v 1 -q:v 10 cover.jpg
