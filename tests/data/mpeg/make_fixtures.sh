#!/bin/sh
# Regenerates the MPEG audio fixtures of this folder: a second or less of a
# sine tone each, encoded and tagged by real tools.
# Needs: ffmpeg, lame, id3v2, eyeD3 and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
py() { /usr/bin/python3 "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 2 "$tmp/stereo.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 1 "$tmp/mono.wav"

# --- untagged streams -------------------------------------------------------

# MPEG-1 Layer III at 44100 Hz, 64 kbit/s CBR, joint stereo, without any Xing/Info frame.
lame --quiet -t --resample 44.1 -b 64 -m j "$tmp/stereo.wav" cbr.mp3
# MPEG-1 Layer III, 48 kbit/s CBR, mono, lame's "Info" frame first.
lame --quiet -b 48 -m m "$tmp/mono.wav" cbr-info.mp3
# MPEG-1 Layer III VBR at 44100 Hz with a "Xing" frame, plain stereo.
lame --quiet -V 7 --resample 44.1 -m s "$tmp/stereo.wav" vbr-xing.mp3
# MPEG-2 Layer III at 22050 Hz (lame resamples), joint stereo, Info frame.
lame --quiet --resample 22.05 -b 32 -m j "$tmp/stereo.wav" mpeg2-22050.mp3
# MPEG-2.5 Layer III at 8000 Hz, mono.
lame --quiet --resample 8 -b 8 -m m "$tmp/mono.wav" mpeg25-8000.mp3
# MPEG-2 Layer III at 24000 Hz, dual channel, with CRCs, marked copyrighted
# and not original (lame's Info frame first).
lame --quiet --resample 24 -b 64 -m d -p -c -o "$tmp/stereo.wav" dual-crc-copyright.mp3
# MPEG-1 Layer II at 32000 Hz, stereo, by ffmpeg (no VBR header).
ff -i "$tmp/stereo.wav" -ar 32000 -c:a mp2 -b:a 64k -f mp2 layer2.mp2
# MPEG-2 Layer II at 24000 Hz, mono.
ff -i "$tmp/mono.wav" -ar 24000 -c:a mp2 -b:a 32k -f mp2 mpeg2-layer2.mp2

# --- tagged files -----------------------------------------------------------

# ID3v2.3 only, by id3v2 (id3lib).
cp cbr.mp3 id3v23.mp3
id3v2 -2 -t "Title 2.3" -a "Artist" -A "Album" -y 2003 -T 3 -c "comment" -g 17 id3v23.mp3

# ID3v2.4 only, by eyeD3 (with its padding).
cp cbr.mp3 id3v24.mp3
eyeD3 --quiet --no-color --to-v2.4 --encoding utf8 -t "Title 2.4 ü" -a "Artist" -A "Album" \
  --recording-date 2004 -n 4 -G "Rock" id3v24.mp3 >/dev/null
eyeD3 --quiet --no-color --to-v2.4 --encoding utf8 -t "Title 2.4 ü" id3v24.mp3 >/dev/null

# ID3v1 only, by id3v2.
cp cbr.mp3 id3v1.mp3
id3v2 -1 -t "Title v1" -a "Artist v1" -A "Album v1" -y 1999 -T 9 -g 17 id3v1.mp3

# APE only, by mutagen.
cp cbr.mp3 ape.mp3
py - ape.mp3 <<'EOF'
import sys
from mutagen.apev2 import APEv2
t = APEv2()
t["Title"] = "Title APE"
t["Artist"] = "Artist APE"
t["Year"] = "2005"
t["Track"] = "5"
t.save(sys.argv[1])
EOF

# ID3v2.3 and ID3v1 written by lame itself around a VBR stream at 32000 Hz.
lame --quiet -V 7 -m s --add-id3v2 --pad-id3v2-size 200 --tt "Lame title" --ta "Lame artist" \
  --tl "Lame album" --ty 2010 --tn 7 --tg Rock "$tmp/stereo.wav" lame-tags.mp3

# ID3v2.3 by ffmpeg around an MPEG-2 Layer III stream at 16000 Hz (ffmpeg's own Info frame).
ff -i "$tmp/mono.wav" -ar 16000 -c:a libmp3lame -b:a 24k -id3v2_version 3 \
  -metadata title="ffmpeg title" -metadata artist="ffmpeg artist" -metadata track=11 \
  -fflags +bitexact -flags:a +bitexact ffmpeg-id3v23.mp3

# All three: ID3v2.4 (eyeD3), APE (mutagen), then ID3v1 (id3v2 appends it
# behind the APE tag, where readers look for it).
cp cbr-info.mp3 all-tags.mp3
eyeD3 --quiet --no-color --to-v2.4 -t "Title all" -a "Artist all" --recording-date 2020 all-tags.mp3 >/dev/null
py - all-tags.mp3 <<'EOF'
import sys
from mutagen.apev2 import APEv2
t = APEv2()
t["Title"] = "Title APE all"
t["Album"] = "Album APE"
t.save(sys.argv[1])
EOF
id3v2 -1 -t "Title v1 all" -a "Artist v1" -y 2021 all-tags.mp3
