#!/bin/sh
# Regenerates the MP4 fixtures of this folder: half a second of a mono sine
# tone at 8000 Hz each, encoded by ffmpeg and tagged by mutagen, AtomicParsley
# and ffmpeg.
# Needs: ffmpeg, atomicparsley and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
py() { /usr/bin/python3 "$@"; }
exact="-fflags +bitexact -flags:a +bitexact -flags:v +bitexact"

ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5" -ac 1 "$tmp/mono.wav"
ff -f lavfi -i "color=c=red:s=8x8" -frames:v 1 "$tmp/cover.jpg"
ff -f lavfi -i "color=c=blue:s=8x8" -frames:v 1 "$tmp/cover.png"

# --- untagged streams -------------------------------------------------------

# AAC-LC at 16 kbit/s, moov in front of mdat, no udta at all.
ff -i "$tmp/mono.wav" -c:a aac -b:a 16k $exact -movflags +faststart aac.m4a
# ALAC, 16 bits, moov behind mdat (ffmpeg's default order), tags by the muxer.
ff -i "$tmp/mono.wav" -c:a alac $exact -metadata title="ALAC Title" -metadata track=2/7 alac.m4a
# The 3GPP2 muxer writes no udta at all; moov behind mdat.
ff -i "$tmp/mono.wav" -c:a aac -b:a 16k $exact -f 3g2 no-udta.3g2

# --- tagged files -----------------------------------------------------------

# mutagen: the text fields, pairs, flags, numbers, two covers and free-form
# MusicBrainz and ReplayGain items; mutagen leaves a "free" atom as padding.
cp aac.m4a aac-mutagen.m4a
py - "$tmp" <<'PY'
import sys
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm, AtomDataType
tmp = sys.argv[1]
f = MP4("aac-mutagen.m4a")
f["\xa9nam"] = ["Mutagen Title"]
f["\xa9ART"] = ["Artist One", "Artist Two"]
f["\xa9alb"] = ["Album Name"]
f["aART"] = ["Album Artist"]
f["\xa9day"] = ["2011-04-05"]
f["\xa9gen"] = ["Jazz"]
f["\xa9cmt"] = ["A comment"]
f["\xa9wrt"] = ["Composer"]
f["trkn"] = [(3, 12)]
f["disk"] = [(1, 2)]
f["cpil"] = True
f["pgap"] = True
f["tmpo"] = [120]
f["stik"] = [1]
f["tvsn"] = [4]
f["plID"] = [1234567890123]
f["purl"] = ["http://example.com/podcast"]
f["covr"] = [MP4Cover(open(tmp + "/cover.jpg", "rb").read(), MP4Cover.FORMAT_JPEG),
             MP4Cover(open(tmp + "/cover.png", "rb").read(), MP4Cover.FORMAT_PNG)]
f["----:com.apple.iTunes:MusicBrainz Track Id"] = [b"0d3a1b4c-5e6f-4a7b-8c9d-0e1f2a3b4c5d"]
f["----:com.apple.iTunes:MusicBrainz Album Id"] = [b"1e2f3a4b-5c6d-4e7f-8a9b-0c1d2e3f4a5b"]
f["----:com.apple.iTunes:replaygain_track_gain"] = [b"-6.50 dB"]
f["----:com.apple.iTunes:ARTISTS"] = [b"Artist One", b"Artist Two"]
f["----:org.example:binary"] = [MP4FreeForm(b"\x00\x01\x02", AtomDataType.IMPLICIT)]
f.save()
PY

# AtomicParsley on the ALAC file: a standard genre becomes a "gnre" number,
# a PNG cover, track and disc pairs, compilation and tempo.
cp alac.m4a alac-atomicparsley.m4a
AtomicParsley alac-atomicparsley.m4a --overWrite --title "AP Title" --artist "AP Artist" \
  --album "AP Album" --genre "Rock" --tracknum 5/9 --disk 2/3 --compilation true \
  --bpm 98 --year 1999 --artwork "$tmp/cover.png" > /dev/null

# ffmpeg: a video track in front of the audio track, tags written by the muxer.
ff -f lavfi -i "testsrc=size=16x16:rate=4:duration=0.5" -i "$tmp/mono.wav" -map 0:v -map 1:a \
  -c:v mpeg4 -c:a aac -b:a 16k $exact -metadata title="Video First" -metadata artist="FF Artist" \
  video-first.mp4

# ffmpeg: a fragmented file (empty moov, one moof per 100 ms, an mfra index at
# the end) whose moov carries the tags.
ff -i "$tmp/mono.wav" -c:a aac -b:a 16k $exact -metadata title="Fragmented" \
  -metadata album="Frag Album" -movflags frag_keyframe+empty_moov -frag_duration 100000 frag.m4a
# Fragmented without an empty moov: the first sample stays in the moov, whose
# mdhd counts only that one; the fragments hold the rest.
ff -i "$tmp/mono.wav" -c:a aac -b:a 16k $exact -metadata title="Fragmented Moov" \
  -movflags frag_keyframe -frag_duration 100000 frag-moov.m4a

# 64-bit atom sizes: the ALAC file with its mdat and its moov (which comes
# last) given the 64-bit size form, then tagged by mutagen.  ffmpeg leaves an
# 8-byte "free" in front of mdat for this very rewrite, so no offset moves.
py - <<'PY'
import struct
data = bytearray(open("alac.m4a", "rb").read())
out = bytearray()
pos = 0
while pos + 8 <= len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"free" and size == 8 and data[pos + 12:pos + 16] == b"mdat":
        msize = struct.unpack(">I", data[pos + 8:pos + 12])[0]
        out += struct.pack(">I4sQ", 1, b"mdat", msize + 8) + data[pos + 16:pos + 8 + msize]
        pos += 8 + msize
        continue
    assert kind != b"moov" or pos + size == len(data)
    if kind == b"moov":
        out += struct.pack(">I4sQ", 1, b"moov", size + 8) + data[pos + 8:pos + size]
    else:
        out += data[pos:pos + size]
    pos += size
assert pos == len(data)
open("large-sizes.m4a", "wb").write(out)
from mutagen.mp4 import MP4
f = MP4("large-sizes.m4a")
f["\xa9nam"] = ["Large Sizes"]
f["----:com.apple.iTunes:replaygain_album_gain"] = [b"-3.20 dB"]
f.save()
PY
