#!/bin/sh
# Regenerates the Monkey's Audio fixtures: hand-made headers of both layouts
# (make_headers.py), tagged by mutagen (APEv2) and id3v2 (ID3v1, and a
# leading ID3v2 tag, which files of the format skip); and jmac.ape, a real
# file from Debian's Java encoder (0.3 s of 8 kHz mono), tagged by mutagen.
# Needs: id3v2, sox, libjmac-java and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
py() { /usr/bin/python3 "$@"; }
py make_headers.py
cp v3990.ape tagged.ape
py - <<'PY'
from mutagen.apev2 import APEv2
tag = APEv2()
tag["Title"] = "Monkey"
tag["Artist"] = "Mutagen"
tag.save("tagged.ape")
PY
id3v2 -1 -t "Monkey v1" tagged.ape
cp v3950.ape id3v2.ape
id3v2 -2 -t "Leading" id3v2.ape
work=$(mktemp -d)
sox -n -r 8000 -c 1 -b 16 "$work/in.wav" synth 0.3 sine 440 vol 0.1
rm -f jmac.ape
jmac c2 "$work/in.wav" jmac.ape >/dev/null 2>&1
rm -r "$work"
py - <<'PY'
from mutagen.apev2 import APEv2
tag = APEv2()
tag["Title"] = "Java"
tag["Artist"] = "jmac"
tag.save("jmac.ape")
PY
