#!/bin/sh
# Regenerates the TrueAudio fixtures: a fifth of a second of sine tones,
# encoded by ffmpeg and tagged by id3v2 and mutagen (ID3v2 at the
# start, ID3v1 at the end).
# Needs: ffmpeg, id3v2 and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jpg=../pictures/cover.jpg

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
py() { /usr/bin/python3 "$@"; }
# No metadata: ffmpeg would write an APE tag of its own (ffmpeg-ape.tta
# keeps it, as data in front of the end).
tta() { ff -f lavfi -i "$1" -ac "$2" -sample_fmt "$3" -map_metadata -1 -fflags +bitexact -c:a tta "$4"; }

tta "sine=frequency=440:sample_rate=8000:duration=0.2" 1 s16 mono.tta
tta "sine=frequency=440:sample_rate=11025:duration=0.2" 2 s16 stereo.tta
# 24-bit: ffmpeg keeps 24 significant bits of 32-bit samples.
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.2" -ac 1 -c:a pcm_s24le \
  "$tmp/s24.wav"
ff -i "$tmp/s24.wav" -map_metadata -1 -fflags +bitexact -c:a tta s24.tta
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.2" -c:a tta ffmpeg-ape.tta

# mutagen: ID3v2.4 with a front cover.  (eyeD3 takes MPEG files only.)
cp mono.tta id3v24.tta
py - "$jpg" <<'PY'
import sys
from mutagen.id3 import ID3, APIC, TALB, TIT2, TPE1, TRCK
tag = ID3()
tag.add(TIT2(encoding=3, text="V24 title"))
tag.add(TPE1(encoding=3, text="V24 artist"))
tag.add(TALB(encoding=3, text="V24 album"))
tag.add(TRCK(encoding=3, text="7"))
tag.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Cover", data=open(sys.argv[1], "rb").read()))
tag.save("id3v24.tta", v2_version=4)
PY
# id3v2: ID3v2.3 and ID3v1, both written by the id3v2 tool.
cp stereo.tta id3v2tool.tta
id3v2 -t "Tool title" -a "Tool artist" -T 2 id3v2tool.tta
# id3v2: an ID3v1 block alone.
cp mono.tta id3v1.tta
id3v2 -1 -t "Only v1" -a "V1 artist" -y 1999 id3v1.tta
# mutagen: ID3v2.3 and an ID3v1 block with it.
cp stereo.tta both.tta
py - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, COMM
tag = ID3()
tag.add(TIT2(encoding=1, text="Both tags"))
tag.add(TPE1(encoding=1, text="Mutagen"))
tag.add(COMM(encoding=1, lang="eng", desc="", text="A comment"))
tag.save("both.tta", v1=2, v2_version=3)
PY
