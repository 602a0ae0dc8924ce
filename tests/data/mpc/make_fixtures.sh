#!/bin/sh
# Regenerates the Musepack fixtures: a fifth of a second of sine tones
# encoded by mpcenc (stream version 8), replay gain by mpcgain, tags by
# mutagen (APEv2) and id3v2 (ID3v1, and a leading ID3v2 tag).  No installed
# tool writes stream versions 4 to 7; make_old_headers.py builds those
# headers by hand.
# Needs: sox, musepack-tools (mpcenc, mpcgain), id3v2 and /usr/bin/python3
# with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

py() { /usr/bin/python3 "$@"; }

sox -D -n -r 44100 -c 2 -b 16 "$tmp/s.wav" synth 0.2 sine 440 sine 660
sox -D -n -r 32000 -c 1 -b 16 "$tmp/m.wav" synth 0.2 sine 440
mpcenc --silent --overwrite "$tmp/s.wav" sv8.mpc
mpcenc --silent --overwrite "$tmp/m.wav" sv8-mono.mpc
# mpcgain fills in the replay-gain packet.
cp sv8.mpc sv8-gain.mpc
mpcgain sv8-gain.mpc >/dev/null 2>&1

# mutagen's APEv2 tag, then an ID3v1 block behind it by id3v2.
cp sv8-mono.mpc tagged.mpc
py - <<'PY'
from mutagen.apev2 import APEv2
tag = APEv2()
tag["Title"] = "Musepack"
tag["Artist"] = "Mutagen"
tag["Year"] = "2020"
tag.save("tagged.mpc")
PY
id3v2 -1 -t "Musepack v1" -a "ID3v1 artist" tagged.mpc
# A leading ID3v2 tag (by id3v2), which the file notes but does not read.
cp sv8-mono.mpc id3v2.mpc
id3v2 -2 -t "Leading" id3v2.mpc

py make_old_headers.py
