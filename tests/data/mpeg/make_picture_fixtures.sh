#!/bin/sh
# Regenerates the MPEG fixtures with embedded pictures: half a second of mono
# audio at 8000 Hz carrying the images of ../pictures, attached by real
# taggers.
# Needs: ffmpeg, lame, eyeD3 and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jpg=../pictures/cover.jpg
png=../pictures/cover.png

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
py() { /usr/bin/python3 "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5" -ac 1 "$tmp/mono.wav"
lame --quiet -t --resample 8 -b 8 -m m "$tmp/mono.wav" "$tmp/plain.mp3"

# ID3v2.4 by mutagen: a JPEG front cover with a Latin-1 description and a
# PNG back cover with a UTF-16 one.
cp "$tmp/plain.mp3" pictures-mutagen-v24.mp3
cp "$tmp/plain.mp3" pictures-mutagen-v23.mp3
py - "$jpg" "$png" <<'PY'
import sys
from mutagen.id3 import ID3, APIC, TIT2
jpg = open(sys.argv[1], "rb").read()
png = open(sys.argv[2], "rb").read()
for name, version in (("pictures-mutagen-v24.mp3", 4), ("pictures-mutagen-v23.mp3", 3)):
    tag = ID3()
    tag.add(TIT2(encoding=3, text="Pictures"))
    tag.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="Front cover", data=jpg))
    tag.add(APIC(encoding=1, mime="image/png", type=4, desc="R\u00fcckseite \u266a", data=png))
    tag.save(name, v2_version=version)
PY

# ID3v2.4 by eyeD3: front cover and an artist picture.
cp "$tmp/plain.mp3" pictures-eyed3.mp3
eyeD3 --quiet --to-v2.4 --add-image "$jpg:FRONT_COVER:eyeD3 front" \
  --add-image "$png:ARTIST:The artist" pictures-eyed3.mp3 >/dev/null

# ID3v2.3 by ffmpeg, which attaches a picture given as a second input.
ff -i "$tmp/plain.mp3" -i "$png" -map 0 -map 1 -c copy -id3v2_version 3 \
  -metadata:s:v title="Album cover" -metadata:s:v comment="Cover (front)" \
  pictures-ffmpeg.mp3

# An APE tag only, by mutagen: "Cover Art (...)" binary items holding a file
# name, a zero byte and the image.
cp "$tmp/plain.mp3" pictures-ape.mp3
py - "$jpg" "$png" <<'PY'
import sys
from mutagen.apev2 import APEv2, APEValue, BINARY
jpg = open(sys.argv[1], "rb").read()
png = open(sys.argv[2], "rb").read()
tag = APEv2()
tag["Title"] = "APE pictures"
tag["Cover Art (Front)"] = APEValue(b"cover.jpg\x00" + jpg, BINARY)
tag["Cover Art (Back)"] = APEValue(b"back.png\x00" + png, BINARY)
tag.save("pictures-ape.mp3")
PY
