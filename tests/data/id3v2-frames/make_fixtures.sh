#!/bin/sh
# Builds the ID3v2 frame fixtures of this folder: a tiny MP3 carrier tagged
# with pictures, lyrics, objects, ratings, identifiers, chapters and the other
# binary frames, by mutagen (through Debian's /usr/bin/python3), eyeD3 and
# ffmpeg. Needs: ffmpeg, eyeD3, python3-mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Carrier: one second of silence, 8 kbit/s mono, no tag.
ffmpeg -hide_banner -loglevel error -f lavfi -i anullsrc=r=8000:cl=mono -t 1 \
  -c:a libmp3lame -b:a 8k -write_xing 0 -id3v2_version 0 -y "$tmp/carrier.mp3"
# Images: a 16x16 PNG, JPEG and GIF.
ffmpeg -hide_banner -loglevel error -f lavfi -i color=red:s=16x16 -frames:v 1 -y "$tmp/red.png"
ffmpeg -hide_banner -loglevel error -f lavfi -i color=blue:s=16x16 -frames:v 1 -y "$tmp/blue.jpg"
ffmpeg -hide_banner -loglevel error -f lavfi -i color=green:s=16x16 -frames:v 1 -y "$tmp/green.gif"

TMP="$tmp" /usr/bin/python3 - <<'PY'
import os, shutil, struct
from mutagen.id3 import (ID3, Encoding, PictureType, CTOCFlags, TIT2, TPE1,
    APIC, PIC, USLT, SYLT, GEOB, POPM, PRIV, UFID, RVA2, ETCO, OWNE, PCST,
    CHAP, CTOC, WXXX, COMM, TALB)

tmp = os.environ["TMP"]
def data(name):
    with open(os.path.join(tmp, name), "rb") as f:
        return f.read()
png, jpg, gif = data("red.png"), data("blue.jpg"), data("green.gif")

def tagged(name, frames, version):
    shutil.copy(os.path.join(tmp, "carrier.mp3"), name)
    tag = ID3()
    for f in frames:
        tag.add(f)
    tag.save(name, v2_version=version, padding=lambda info: 64)

def pictures():
    return [
        TIT2(encoding=Encoding.LATIN1, text="Pictures"),
        APIC(encoding=Encoding.LATIN1, mime="image/png", type=PictureType.COVER_FRONT,
             desc="Cover", data=png),
        APIC(encoding=Encoding.UTF16, mime="image/jpeg", type=PictureType.COVER_BACK,
             desc="R\u00fcckseite \u266a", data=jpg),
        APIC(encoding=Encoding.UTF16BE, mime="image/gif", type=PictureType.FISH,
             desc="Fish \u0141", data=gif),
        APIC(encoding=Encoding.UTF8, mime="image/png", type=PictureType.OTHER,
             desc="", data=png),
    ]
tagged("pictures-v24.mp3", pictures(), 4)
tagged("pictures-v23.mp3", pictures(), 3)

def lyrics():
    return [
        TIT2(encoding=Encoding.LATIN1, text="Lyrics"),
        USLT(encoding=Encoding.LATIN1, lang="eng", desc="",
             text="First line\nSecond line"),
        USLT(encoding=Encoding.UTF16, lang="deu", desc="Intro",
             text="Gr\u00fc\u00dfe \u2014 hallo"),
        USLT(encoding=Encoding.UTF8, lang="fra", desc="Refrain",
             text="\u00c7a va \u266b"),
        SYLT(encoding=Encoding.UTF8, lang="eng", format=2, type=1, desc="",
             text=[("One", 0), ("two \u266a", 250), ("three", 750)]),
        SYLT(encoding=Encoding.UTF16, lang="eng", format=1, type=5, desc="Chords",
             text=[("Am", 0), ("C\u266f", 12)]),
    ]
tagged("lyrics-v24.mp3", lyrics(), 4)
tagged("lyrics-v23.mp3", lyrics(), 3)

def others():
    return [
        TIT2(encoding=Encoding.LATIN1, text="Others"),
        POPM(email="rater@example.org", rating=196, count=42),
        POPM(email="norating@example.org", rating=255),
        PRIV(owner="com.example.app", data=b"\x00\x01\x02\xff"),
        PRIV(owner="WM/MediaClassPrimaryID", data=bytes(range(16))),
        UFID(owner="http://musicbrainz.org",
             data=b"5d5c1bd0-9ad5-4a42-bc8e-25c8b5e9a5b7"),
        UFID(owner="urn:example", data=b"\x01\x02\x03"),
        GEOB(encoding=Encoding.LATIN1, mime="text/plain", filename="a.txt",
             desc="notes", data=b"hello object\n"),
        GEOB(encoding=Encoding.UTF16, mime="application/octet-stream",
             filename="\u00e9t\u00e9.bin", desc="Bin\u00e4r \u2603", data=bytes(range(32))),
        RVA2(desc="track", channel=1, gain=-0.5, peak=0.75),
        RVA2(desc="album", channel=3, gain=2.25, peak=1.0),
        ETCO(format=2, events=[(2, 0), (3, 100), (4, 500), (0x10, 1000)]),
        OWNE(encoding=Encoding.LATIN1, price="USD9.99", date="20240131",
             seller="Example Records"),
        PCST(value=0),
    ]
tagged("others-v24.mp3", others(), 4)
tagged("others-v23.mp3", others(), 3)

def chapters():
    return [
        TIT2(encoding=Encoding.LATIN1, text="Chapters"),
        CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED,
             child_element_ids=["ch0", "ch1", "ch2"],
             sub_frames=[TIT2(encoding=Encoding.LATIN1, text="Contents")]),
        CHAP(element_id="ch0", start_time=0, end_time=300,
             start_offset=0xFFFFFFFF, end_offset=0xFFFFFFFF,
             sub_frames=[TIT2(encoding=Encoding.UTF8, text="Intro \u266a")]),
        CHAP(element_id="ch1", start_time=300, end_time=700,
             start_offset=400, end_offset=800,
             sub_frames=[TIT2(encoding=Encoding.UTF16, text="Middle"),
                         TPE1(encoding=Encoding.LATIN1, text="Guest"),
                         WXXX(encoding=Encoding.LATIN1, desc="chapter url",
                              url="http://example.org/ch1"),
                         APIC(encoding=Encoding.LATIN1, mime="image/png",
                              type=PictureType.OTHER, desc="ch1", data=png)]),
        # A comment of 272 bytes: 00 00 01 10 reads 272 plain, 144 synch-safe.
        CHAP(element_id="ch2", start_time=700, end_time=1000,
             start_offset=0xFFFFFFFF, end_offset=0xFFFFFFFF,
             sub_frames=[COMM(encoding=Encoding.LATIN1, lang="eng", desc="",
                              text="n" * 266)]),
        CTOC(element_id="sub", flags=CTOCFlags(0), child_element_ids=["ch1"],
             sub_frames=[]),
    ]
tagged("chapters-v24.mp3", chapters(), 4)
tagged("chapters-v23.mp3", chapters(), 3)

# Version 2.2: no current tool writes it, so the tag is assembled from
# mutagen's own PIC and TT2 bodies behind a 2.2 header.
def v22frame(frame):
    body = frame._writeData()
    fid = type(frame).__name__.encode("ascii")
    return fid + struct.pack(">I", len(body))[1:] + body
def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
from mutagen.id3 import TT2
body = b"".join([
    v22frame(TT2(encoding=Encoding.LATIN1, text="Old pictures")),
    v22frame(PIC(encoding=Encoding.LATIN1, mime="JPG", type=PictureType.COVER_FRONT,
                 desc="Front", data=jpg)),
    v22frame(PIC(encoding=Encoding.UTF16, mime="png", type=PictureType.ARTIST,
                 desc="K\u00fcnstler", data=png)),
    v22frame(PIC(encoding=Encoding.LATIN1, mime="GIF", type=PictureType.OTHER,
                 desc="", data=gif)),
]) + b"\x00" * 32
with open(os.path.join(tmp, "carrier.mp3"), "rb") as f:
    audio = f.read()
with open("pic-v22.mp3", "wb") as f:
    f.write(b"ID3\x02\x00\x00" + synchsafe(len(body)) + body + audio)
PY

# eyeD3: pictures, lyrics, an object, a rating and an identifier in 2.4 and 2.3.
printf 'Line one\nLine two\n' > "$tmp/lyrics.txt"
printf 'object bytes\n' > "$tmp/object.txt"
for v in 2.4 2.3; do
  out=eyed3-v$(echo $v | tr -d .).mp3
  cp "$tmp/carrier.mp3" "$out"
  eyeD3 --quiet --no-color --to-v$v -t "eyeD3" \
    --add-image "$tmp/blue.jpg:FRONT_COVER:Front" \
    --add-image "$tmp/red.png:ARTIST:Die Künstlerin" \
    --add-lyrics "$tmp/lyrics.txt:Words:eng" \
    --add-object "$tmp/object.txt:text/plain:An object:object.txt" \
    --add-popularity "fan@example.org:128:7" \
    --unique-file-id "http\\://musicbrainz.org:0a1b2c3d-aaaa-bbbb-cccc-0123456789ab" \
    "$out" > /dev/null
done

# ffmpeg: chapters from an ffmetadata file (CTOC plus one CHAP per chapter).
cat > "$tmp/meta.txt" <<'META'
;FFMETADATA1
title=Chaptered
[CHAPTER]
TIMEBASE=1/1000
START=0
END=400
title=Opening
[CHAPTER]
TIMEBASE=1/1000
START=400
END=1000
title=Closing
META
ffmpeg -hide_banner -loglevel error -i "$tmp/carrier.mp3" -i "$tmp/meta.txt" \
  -map 0:a -map_metadata 1 -map_chapters 1 -c copy -id3v2_version 4 -y chapters-ffmpeg.mp3

# Seeds for the ID3v2 tag fuzzers: the tag of each fixture (the audio behind
# it adds nothing), a chain of nested chapters and a compressed chapter that
# embeds a compressed title.  The round-trip fuzzer's seeds start with a byte
# that picks the version to write (1 for 2.3, 0 for 2.4).
mkdir -p ../../../fuzz/corpus/id3v2tag ../../../fuzz/corpus/id3v2roundtrip
/usr/bin/python3 - <<'PY'
import glob, os, struct, zlib
def write_seed(name, data):
    with open(os.path.join("../../../fuzz/corpus/id3v2tag", name), "wb") as f:
        f.write(data)
    with open(os.path.join("../../../fuzz/corpus/id3v2roundtrip", name), "wb") as f:
        f.write((b"\x01" if data[3] == 3 else b"\x00") + data)
def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def tag_bytes(data):
    size = 0
    for b in data[6:10]:
        size = (size << 7) | b
    return data[:10 + size]
for name in sorted(glob.glob("*.mp3")):
    with open(name, "rb") as f:
        data = f.read()
    write_seed("frames_" + name[:-4].replace("-", "_") + ".id3", tag_bytes(data))

def frame(fid, body, flags=b"\x00\x00"):
    return fid + synchsafe(len(body)) + flags + body
def chapter_body(eid, start, end):
    return eid + b"\x00" + struct.pack(">IIII", start, end, 0xFFFFFFFF, 0xFFFFFFFF)
def tag(frames):
    body = frames + b"\x00" * 16
    return b"ID3\x04\x00\x00" + synchsafe(len(body)) + body

inner = frame(b"TIT2", b"\x00deepest")
for level in range(8):
    inner = frame(b"CHAP", chapter_body(b"c%d" % level, level, level + 1) + inner)
write_seed("frames_nested_chapters.id3", tag(inner))

title = b"\x00" + b"a" * 200
packed_title = frame(b"TIT2", synchsafe(len(title)) + zlib.compress(title), b"\x00\x09")
chap = chapter_body(b"ch", 0, 1000) + frame(b"TIT2", b"\x00plain") + packed_title
packed_chap = frame(b"CHAP", synchsafe(len(chap)) + zlib.compress(chap), b"\x00\x09")
toc = frame(b"CTOC", b"toc\x00\x03\x01ch\x00")
write_seed("frames_compressed_chapter.id3", tag(toc + packed_chap))
PY
