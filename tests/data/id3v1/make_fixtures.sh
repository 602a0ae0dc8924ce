#!/bin/sh
# Rebuilds the ID3v1 fixtures: a one-second MP3 carrier tagged by two
# independent taggers.  Run from this directory; needs sox, lame, id3v2, eyeD3.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox -n -r 8000 -c 1 -b 16 "$tmp/tone.wav" synth 1 sine 440
lame --quiet --noreplaygain -b 8 -m m "$tmp/tone.wav" carrier.mp3

# ID3v1.1 with a track number, written by id3v2.
cp carrier.mp3 id3v2-v11.mp3
id3v2 -1 -t "Morning Tide" -a "The Harbour Lights" -A "Coastline" \
  -y 1997 -c "recorded live" -T 7 -g 17 id3v2-v11.mp3

# ID3v1.0 (no track): a 30-byte comment with spaces at both ends, by id3v2.
cp carrier.mp3 id3v2-v10.mp3
id3v2 -1 -t "  Spaced Title  " -c "  a comment thirty bytes long " id3v2-v10.mp3

# Latin-1 text and a comment longer than 28 bytes, by eyeD3 (which always
# writes the ID3v1.1 form, with track 1 when none is given).
cp carrier.mp3 eyed3-latin1.mp3
eyeD3 --quiet --v1 --encoding latin1 -t "Café Noir" -a "Zoë Ångström" \
  -A "Été" -Y 2004 -c "123456789012345678901234567890" -G "Jazz" eyed3-latin1.mp3 >/dev/null

# ID3v1.1 by eyeD3, fields filled to their full width.
cp carrier.mp3 eyed3-v11.mp3
eyeD3 --quiet --v1 -t "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123" -a "Artist Name Filling Thirty Byt" \
  -A "An Album Title Of Thirty Chars" -Y 1985 -c "A comment of 28 bytes exact" -n 255 \
  -G "Psybient" eyed3-v11.mp3 >/dev/null
