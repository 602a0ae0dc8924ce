#!/bin/sh
# Makes the APE tag fixtures of this folder with real tools: sox and lame for a
# quarter second of MP3 audio, wavpack for a WavPack file that carries its own
# APE tag, ffmpeg for a tiny JPEG cover, mutagen (Debian's python3-mutagen)
# for the APE tags on the MP3 carriers and id3v2 for an ID3v1 block.
# Run from anywhere: sh tests/data/ape/make_fixtures.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

sox -n -r 8000 -c 1 -b 16 tone.wav synth 0.25 sine 440
lame --quiet -b 8 -m m --resample 8 tone.wav plain.mp3
ffmpeg -loglevel error -f lavfi -i color=red:s=8x8 -frames:v 1 -bitexact cover.jpg

# mutagen writes header + footer; items come out in its own order.
/usr/bin/python3 - <<'PY'
import shutil
from mutagen.apev2 import APEv2, APEValue, BINARY, EXTERNAL

cover = open("cover.jpg", "rb").read()

shutil.copy("plain.mp3", "mutagen.mp3")
t = APEv2()
t["Title"] = "Mutagen Title"
t["Artist"] = ["First Artist", "Second Artist"]
t["Album"] = "Album \u00c4\u00d6 \u20ac"
t["Track"] = "3"
t["Year"] = "2001"
t["Genre"] = "Jazz"
t["Comment"] = "a comment"
t["Album Artist"] = "The Album Artist"
t["Cover Art (Front)"] = APEValue(b"cover.jpg\x00" + cover, BINARY)
t["Related"] = APEValue("http://example.com/", EXTERNAL)
t.save("mutagen.mp3")

# An ID3v1 block is appended behind this one below.
shutil.copy("plain.mp3", "mutagen_id3v1.mp3")
t = APEv2()
t["Title"] = "APE Title"
t["Artist"] = "APE Artist"
t["Track"] = "7"
t.save("mutagen_id3v1.mp3")

# Footer-only variant (APEv2 without header, as older writers produce it):
# a mutagen tag with the header cut out and the header flag cleared.
shutil.copy("plain.mp3", "footer_only.mp3")
t = APEv2()
t["Title"] = "Footer Only"
t["Artist"] = "Nobody"
t["Year"] = "1999"
t.save("footer_only.mp3")
data = bytearray(open("footer_only.mp3", "rb").read())
start = data.find(b"APETAGEX")
del data[start:start + 32]
flags = int.from_bytes(data[-12:-8], "little") & ~0x80000000
data[-12:-8] = flags.to_bytes(4, "little")
open("footer_only.mp3", "wb").write(data)
PY

# Text in Latin-1, as older writers stored it (the format asks for UTF-8):
# mutagen writes a placeholder of the same length, which is then patched.
/usr/bin/python3 - <<'PY'
import shutil
from mutagen.apev2 import APEv2

shutil.copy("plain.mp3", "latin1.mp3")
t = APEv2()
t["Title"] = "Latin-1 Comment"
t["Comment"] = "Caf? au lait"
t.save("latin1.mp3")
data = open("latin1.mp3", "rb").read()
assert data.count(b"Caf? au lait") == 1
open("latin1.mp3", "wb").write(data.replace(b"Caf? au lait", b"Caf\xe9 au lait"))
PY

# id3v2 appends the ID3v1 block behind the APE tag.
id3v2 -1 -t "V1 Title" -a "V1 Artist" mutagen_id3v1.mp3

# wavpack writes its own APE tag (header + footer) with text and binary items.
wavpack -q -w "Title=WavPack Title" -w "Artist=WavPack Artist" -w "Year=1999" \
  -w "Track=5/9" --write-binary-tag "Cover Art (Front)=@cover.jpg" tone.wav -o wavpack.wv

cp mutagen.mp3 mutagen_id3v1.mp3 footer_only.mp3 latin1.mp3 wavpack.wv "$here/"
