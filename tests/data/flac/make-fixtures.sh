#!/bin/sh
# Regenerates the native FLAC fixtures of this folder: 0.1 to 0.3 s of a sine
# tone (noise compresses badly), encoded by flac and edited by metaflac,
# mutagen and ffmpeg.
# Needs: sox, flac (flac, metaflac), ffmpeg and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

py() { /usr/bin/python3 "$@"; }
enc() { flac --silent --force "$@"; }

sox -n -r 44100 -b 16 -c 2 "$tmp/s44.wav" synth 0.2 sine 440 sine 660
sox -n -r 96000 -b 24 -c 1 "$tmp/m96.wav" synth 0.1 sine 1000
sox -n -r 48000 -b 16 -c 1 "$tmp/m48.wav" synth 0.3 sine 300
sox -n -r 88200 -b 24 -c 2 "$tmp/s88.wav" synth 0.1 sine 500 sine 700
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=blue:s=8x8" -frames:v 1 "$tmp/cover.png"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=green:s=4x4" -frames:v 1 "$tmp/back.png"

# 44.1 kHz stereo 16-bit with flac's own tags, 1024 bytes of padding.
enc --padding=1024 -T TITLE="Sine Title" -T ARTIST="Sine Artist" -T ALBUM="Album" \
  -T DATE=2019 -T TRACKNUMBER=3 -T GENRE=Ambient -T ARTIST="Second Artist" \
  -o tags16.flac "$tmp/s44.wav"

# 96 kHz mono 24-bit: a front cover, a seektable, little padding.
enc --padding=200 -S 1000s --picture="3||Front||$tmp/cover.png" -T TITLE=Picture \
  -o picture24.flac "$tmp/m96.wav"

# 48 kHz mono 16-bit: a cuesheet and a seektable, no padding at all.
cat > "$tmp/disc.cue" <<CUE
FILE "x.wav" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:00:10
CUE
enc --no-padding -S 4410 --cuesheet="$tmp/disc.cue" -T TITLE=Cuesheet -o cuesheet.flac "$tmp/m48.wav"

# 88.2 kHz stereo 24-bit, then metaflac: everything but STREAMINFO removed, a
# picture imported and padding added.
enc -o metaflac.flac "$tmp/s88.wav"
metaflac --remove-all --dont-use-padding metaflac.flac
metaflac --import-picture-from="4|image/png|Back|4x4x24|$tmp/back.png" metaflac.flac
metaflac --set-tag=TITLE=Edited --add-padding=300 metaflac.flac

# Only STREAMINFO: no comment block.
enc -o nocomment.flac "$tmp/m48.wav"
metaflac --remove-all --dont-use-padding nocomment.flac

# Tags and a picture written by mutagen.
enc --padding=512 -o mutagen.flac "$tmp/s44.wav"
export COVER="$tmp/cover.png"
py - <<'PY'
import mutagen.flac
f = mutagen.flac.FLAC("mutagen.flac")
f["TITLE"] = "Mutagen Title"
f["ALBUMARTIST"] = "Band"
p = mutagen.flac.Picture()
p.type = 3
p.mime = "image/png"
p.desc = "cover"
p.width = p.height = 8
p.depth = 24
p.data = open(__import__("os").environ["COVER"], "rb").read()
f.add_picture(p)
f.save()
PY

# ffmpeg's own FLAC encoder and muxer.
ffmpeg -hide_banner -loglevel error -y -i "$tmp/m48.wav" -metadata title="FFmpeg Title" \
  -c:a flac -fflags +bitexact ffmpeg.flac

# A leading ID3v2 tag and an ID3v1 tag around the stream (mutagen's ID3 writer
# puts them around any file).
enc --padding=256 -T TITLE="Xiph Title" -o id3.flac "$tmp/m48.wav"
py - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, COMM
t = ID3()
t.add(TIT2(encoding=3, text="ID3 Title"))
t.add(TPE1(encoding=3, text="ID3 Artist"))
t.add(COMM(encoding=3, lang="eng", desc="", text="ID3 comment"))
t.save("id3.flac", v1=2, v2_version=3, padding=lambda info: 64)
PY
# The ID3v2 tag alone, which flac itself skips when decoding.
enc --padding=256 -T TITLE="Xiph Title" -o id3v2.flac "$tmp/m48.wav"
py - <<'PY'
from mutagen.id3 import ID3, TIT2
t = ID3()
t.add(TIT2(encoding=3, text="Leading"))
t.save("id3v2.flac", v1=0, v2_version=4, padding=lambda info: 100)
PY

# Blocks the library does not interpret: an APPLICATION block and a block of
# the unused type 9, put behind STREAMINFO by hand (no tool writes them).
enc --padding=100 -T TITLE=Blocks -S 2000s -o blocks.flac "$tmp/m48.wav"
py - <<'PY'
data = bytearray(open("blocks.flac", "rb").read())
pos = 4 + 4 + ((data[5] << 16) | (data[6] << 8) | data[7])
app = b"test" + bytes(range(20))
unknown = bytes([0xA5] * 7)
extra = bytes([2]) + len(app).to_bytes(3, "big") + app
extra += bytes([9]) + len(unknown).to_bytes(3, "big") + unknown
open("blocks.flac", "wb").write(bytes(data[:pos]) + extra + bytes(data[pos:]))
PY
