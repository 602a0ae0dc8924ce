#!/bin/sh
# Regenerates the WavPack fixtures: a fifth of a second of sine tones (a
# tenth for 5.1 and DSD), encoded by wavpack and tagged by mutagen (APEv2),
# wavpack's own tagger and id3v2 (ID3v1).
# Needs: sox, wavpack (wavpack, wvtag), id3v2 and /usr/bin/python3 with
# mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jpg=../pictures/cover.jpg

wv() { wavpack -q -y "$@"; }
py() { /usr/bin/python3 "$@"; }

sox -D -n -r 44100 -c 2 -b 16 "$tmp/s16.wav" synth 0.2 sine 440 sine 660
sox -D -n -r 8000 -c 1 -b 16 "$tmp/m16.wav" synth 0.2 sine 440
sox -D -n -r 16000 -c 2 -b 24 "$tmp/s24.wav" synth 0.2 sine 440 sine 660
sox -D -n -r 8000 -c 6 -b 16 "$tmp/c6.wav" synth 0.1 sine 440 sine 550 sine 660 sine 770 sine 880 sine 990
sox -D -n -r 7000 -c 1 -b 16 "$tmp/custom.wav" synth 0.2 sine 300

# Lossless 16-bit stereo at 44100 Hz, one block.
wv "$tmp/s16.wav" -o lossless.wv
# Hybrid (lossy) at 128 kbit/s, no correction file.
wv -b128 "$tmp/s16.wav" -o hybrid.wv
# 24-bit stereo at 16000 Hz.
wv "$tmp/s24.wav" -o s24.wv
# Mono at 8000 Hz.
wv "$tmp/m16.wav" -o mono.wv
# 5.1: each frame is a stereo, two mono and a stereo block.
wv "$tmp/c6.wav" -o surround.wv
# 7000 Hz is not in the rate table: a custom rate in the metadata.
wv "$tmp/custom.wav" -o custom.wv
# DSD64, mono, from a repeating bit pattern: 88200 Hz shifted by 5.
py -c "import sys; sys.stdout.buffer.write(bytes([0x69, 0x96, 0x5a, 0xa5]) * 8820)" > "$tmp/dsd.raw"
wv --raw-pcm=2822400,1,1 "$tmp/dsd.raw" -o dsd.wv
# Written to a pipe, so the blocks never learn the total: every header says
# 0xFFFFFFFF, and the count comes from the last block.  Small blocks make
# several frames.
sox -D -n -r 8000 -c 2 -b 16 -t wav - synth 0.2 sine 440 2>/dev/null |
  wavpack -q -y -i --blocksize=512 - -o - > unknown.wv 2>/dev/null

# Tags.
# mutagen: APEv2 with text items and a front cover.
py - "$jpg" <<'PY'
import sys
from mutagen.apev2 import APEv2, APEValue, BINARY
jpg = open(sys.argv[1], "rb").read()
tag = APEv2()
tag["Title"] = "Lossless"
tag["Artist"] = "Orvalo"
tag["Album"] = "Fixtures"
tag["Track"] = "3"
tag["Year"] = "2024"
tag["Cover Art (Front)"] = APEValue(b"cover.jpg\x00" + jpg, BINARY)
tag.save("lossless.wv")
PY
# wvtag: APEv2 written by wavpack's own tagger.
wvtag -q -w "Title=Hybrid" -w "Artist=WavPack" hybrid.wv
wavpack -q -y -w "Title=Twenty-four" -w "Genre=Test" "$tmp/s24.wav" -o s24.wv
# mutagen's APEv2 tag, then an ID3v1 block appended behind it by id3v2.
py - <<'PY'
from mutagen.apev2 import APEv2
tag = APEv2()
tag["Title"] = "Mono"
tag["Comment"] = "APE in front of ID3v1"
tag.save("mono.wv")
PY
id3v2 -1 -t "Mono v1" -a "ID3v1 artist" mono.wv
