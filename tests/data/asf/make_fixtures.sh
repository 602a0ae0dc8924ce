#!/bin/sh
# Regenerates the ASF fixtures of this folder: 0.4 s of a sine tone each,
# encoded as WMA v1 and v2 by ffmpeg, tagged by ffmpeg and mutagen.
# Needs: ffmpeg and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
exact="-fflags +bitexact -flags:a +bitexact"

ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=0.4" -ac 1 "$tmp/mono.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=0.4" -ac 2 "$tmp/stereo.wav"
ff -f lavfi -i "color=c=red:s=8x8" -frames:v 1 "$tmp/cover.jpg"

# WMA v1 mono at 32 kbit/s with the muxer's tags.
ff -i "$tmp/mono.wav" -c:a wmav1 -b:a 32k $exact -metadata title="V1 Title" \
  -metadata artist="V1 Artist" -metadata album="V1 Album" -metadata genre=Jazz \
  -metadata date=2001 -metadata track=3 -metadata copyright="(c) V1" \
  -metadata comment="V1 comment" wmav1-mono.wma
# WMA v2 stereo at 64 kbit/s, untagged.
ff -i "$tmp/stereo.wav" -c:a wmav2 -b:a 64k $exact wmav2-stereo.wma
# WMA v1 stereo at 48 kbit/s and WMA v2 mono at 24 kbit/s, for mutagen.
ff -i "$tmp/stereo.wav" -c:a wmav1 -b:a 48k $exact "$tmp/v1-stereo.wma"
ff -i "$tmp/mono.wav" -c:a wmav2 -b:a 24k $exact "$tmp/v2-mono.wma"

/usr/bin/python3 - "$tmp" <<'PY'
import shutil, struct, sys
from mutagen.asf import (ASF, ASFUnicodeAttribute, ASFByteArrayAttribute, ASFBoolAttribute,
                         ASFDWordAttribute, ASFQWordAttribute, ASFWordAttribute,
                         ASFGUIDAttribute)

tmp = sys.argv[1]

def picture(kind, mime, description, data):
    return (struct.pack("<BI", kind, len(data)) + mime.encode("utf-16-le") + b"\0\0"
            + description.encode("utf-16-le") + b"\0\0" + data)

cover = open(tmp + "/cover.jpg", "rb").read()

# Every attribute type, the content description, a cover, attributes with
# stream numbers and languages (metadata and metadata library objects).
shutil.copy(tmp + "/v2-mono.wma", "wmav2-mono-mutagen.wma")
f = ASF("wmav2-mono-mutagen.wma")
f["Title"] = "Mutagen Title"
f["Author"] = "Mutagen Artist"
f["Copyright"] = "(c) Mutagen"
f["Description"] = "Mutagen comment"
f["Rating"] = "5 stars"
f["WM/AlbumTitle"] = "Mutagen Album"
f["WM/Genre"] = "Rock"
f["WM/Year"] = "1999"
f["WM/TrackNumber"] = [ASFDWordAttribute(7)]
f["WM/PartOfSet"] = "1/2"
f["WM/BeatsPerMinute"] = [ASFDWordAttribute(120)]
f["WM/AlbumArtist"] = ["First", "Second"]
f["Custom/QWord"] = [ASFQWordAttribute(1234567890123)]
f["Custom/Word"] = [ASFWordAttribute(513)]
f["Custom/Bool"] = [ASFBoolAttribute(True)]
f["Custom/Bytes"] = [ASFByteArrayAttribute(b"\x00\x01\x02\x03")]
f["Custom/GUID"] = [ASFGUIDAttribute(bytes(range(16)))]
f["Custom/Stream"] = [ASFUnicodeAttribute("on stream 1", stream=1)]
f["Custom/Language"] = [ASFUnicodeAttribute("in language 1", language=1)]
f["WM/Picture"] = [ASFByteArrayAttribute(picture(3, "image/jpeg", "Front", cover))]
f.save()

# A 70,000-byte picture (to the metadata library) beside a small one.
shutil.copy(tmp + "/v1-stereo.wma", "wmav1-stereo-bigpicture.wma")
f = ASF("wmav1-stereo-bigpicture.wma")
f["Title"] = "Big Picture"
big = cover + bytes(70000 - len(cover))
f["WM/Picture"] = [ASFByteArrayAttribute(picture(3, "image/jpeg", "", big)),
                   ASFByteArrayAttribute(picture(4, "image/jpeg", "Back", cover))]
f.save()
PY
