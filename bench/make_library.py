#!/usr/bin/python3
"""Builds a library of tagged MP3 files for the scan benchmarks.

Two templates are tagged once with mutagen and then copied, each copy with
its own title, track number and cover bytes patched in place (same length,
so every offset stays right):
  three in four: ID3v2.4 + audio with a Xing frame + ID3v1
  one in four:   ID3v2.3 + CBR audio + APE + ID3v1
Each ID3v2 tag holds 20 text frames, lyrics and a front cover of about
200 KiB (a JPEG made once with ffmpeg).  The audio is the fixture's frames
repeated to about --audio-kib KiB.  With --small-tags the tags are those of
a typical ripped or downloaded file instead: eight text frames and a
comment, no lyrics, no cover, 1 KiB of padding.

Usage: make_library.py [dir] [--count N] [--audio-kib K] [--cover-kib K]
                       [--small-tags] [--fixtures DIR]
Run it from the repository root (or give --fixtures).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from mutagen.apev2 import APEv2
from mutagen.id3 import (APIC, COMM, ID3, TALB, TBPM, TCOM, TCON, TCOP, TDRC,
                         TENC, TEXT, TIT1, TIT2, TIT3, TKEY, TLAN, TPE1, TPE2,
                         TPE3, TPOS, TPUB, TRCK, TSRC, USLT)

TITLE = "Track 00000"
TRACK = "00000/99999"

LYRICS = "\n".join(
    "Line %d of the words that go with this song, long enough to be real" % i
    for i in range(60))


def make_cover(path, kib):
    # Noise compresses badly: 560x560 gives about 200 KiB of JPEG.
    side = max(16, int(560 * (kib / 200.0) ** 0.5)) // 2 * 2
    subprocess.run(
        ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
         "nullsrc=s=%dx%d,geq=random(1)*255:128:128" % (side, side), "-frames:v", "1",
         "-q:v", "3", path], check=True)
    with open(path, "rb") as f:
        return f.read()


def audio_body(fixture, kib):
    """The fixture's frames, its first frame kept once, the rest repeated."""
    with open(fixture, "rb") as f:
        data = f.read()
    # The fixtures carry no tags and start with an MPEG-1 Layer III frame.
    bitrates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    rates = [44100, 48000, 32000]
    bitrate = bitrates[data[2] >> 4] * 1000
    second = 144 * bitrate // rates[(data[2] >> 2) & 3] + ((data[2] >> 1) & 1)
    first, rest = data[:second], data[second:]
    out = bytearray(first)
    while len(out) < kib * 1024:
        out += rest
    return bytes(out)


def text_frames(version):
    enc = 3 if version == 4 else 0
    frames = [
        TIT2(encoding=enc, text=TITLE), TPE1(encoding=enc, text="The Performers"),
        TALB(encoding=enc, text="An Album With A Reasonably Long Name"),
        TRCK(encoding=enc, text=TRACK), TPOS(encoding=enc, text="1/2"),
        TCON(encoding=enc, text="Electronic"), TPE2(encoding=enc, text="Album Artist"),
        TCOM(encoding=enc, text="Somebody Composer"), TPE3(encoding=enc, text="A Conductor"),
        TEXT(encoding=enc, text="A Lyricist"), TPUB(encoding=enc, text="Label Records"),
        TCOP(encoding=enc, text="2021 Label Records"), TENC(encoding=enc, text="An Encoder"),
        TBPM(encoding=enc, text="120"), TKEY(encoding=enc, text="Am"),
        TLAN(encoding=enc, text="eng"), TSRC(encoding=enc, text="XXA012100001"),
        TIT1(encoding=enc, text="Grouping"), TIT3(encoding=enc, text="Subtitle (Remix)"),
        TDRC(encoding=enc, text="2021-05-04"),
    ]
    return frames


def make_template(path, audio, version, cover, ape, small):
    with open(path, "wb") as f:
        f.write(audio)
    tag = ID3()
    for frame in text_frames(version)[:8 if small else None]:
        tag.add(frame)
    enc = 3 if version == 4 else 0
    tag.add(COMM(encoding=enc, lang="eng", desc="", text="A comment on the track"))
    padding = 1024 if small else 2048
    if not small:
        tag.add(USLT(encoding=enc, lang="eng", desc="", text=LYRICS))
        tag.add(APIC(encoding=enc, mime="image/jpeg", type=3, desc="Cover", data=cover))
    tag.save(path, v1=0, v2_version=version, padding=lambda info: padding)
    if ape:
        a = APEv2()
        a["Title"] = TITLE
        a["Artist"] = "The Performers"
        a["Album"] = "An Album With A Reasonably Long Name"
        a["Track"] = TRACK
        a["Year"] = "2021"
        a["Genre"] = "Electronic"
        a.save(path)
    # ID3v1 last: mutagen writes it behind the APE tag.
    ID3(path).save(path, v1=2, v2_version=version, padding=lambda info: padding)
    with open(path, "rb") as f:
        return bytearray(f.read())


def positions(data, needle):
    out, i = [], data.find(needle)
    while i >= 0:
        out.append(i)
        i = data.find(needle, i + 1)
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?", default=os.path.join(tempfile.gettempdir(), "orvalo-library"))
    p.add_argument("--count", type=int, default=2000)
    p.add_argument("--audio-kib", type=int, default=512)
    p.add_argument("--cover-kib", type=int, default=200)
    p.add_argument("--small-tags", action="store_true")
    p.add_argument("--fixtures", default="tests/data/mpeg")
    args = p.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        cover = make_cover(os.path.join(work, "cover.jpg"), args.cover_kib)
        templates = [
            make_template(os.path.join(work, "a.mp3"),
                          audio_body(os.path.join(args.fixtures, "vbr-xing.mp3"), args.audio_kib),
                          4, cover, False, args.small_tags),
            make_template(os.path.join(work, "b.mp3"),
                          audio_body(os.path.join(args.fixtures, "cbr.mp3"), args.audio_kib),
                          3, cover, True, args.small_tags),
        ]
    finally:
        shutil.rmtree(work)

    # Where each template holds the strings that differ from file to file.
    # A v2.3 tag stores them in Latin-1, v2.4 in UTF-8: ASCII either way.
    patches = []
    for t in templates:
        titles = positions(t, TITLE.encode())
        tracks = positions(t, TRACK.encode())
        cover_at = -1 if args.small_tags else t.find(cover[len(cover) // 2:len(cover) // 2 + 64])
        if not titles or not tracks or (cover_at < 0 and not args.small_tags):
            sys.exit("template strings not found")
        patches.append((titles, tracks, cover_at))

    total = 0
    for n in range(args.count):
        kind = 1 if n % 4 == 3 else 0
        data = templates[kind]
        titles, tracks, cover_at = patches[kind]
        title = ("Track %05d" % (n % 100000)).encode()
        track = ("%05d/99999" % (n % 100000)).encode()
        for i in titles:
            data[i:i + len(title)] = title
        for i in tracks:
            data[i:i + len(track)] = track
        # Distinct cover bytes, so no two files share their content.
        if cover_at >= 0:
            data[cover_at:cover_at + 8] = n.to_bytes(8, "little")
        with open(os.path.join(args.dir, "%05d.mp3" % n), "wb") as f:
            f.write(data)
        total += len(data)
    print("%d files, %.1f MiB, in %s" % (args.count, total / 1048576.0, args.dir))


if __name__ == "__main__":
    main()
