#!/usr/bin/python3
"""Builds a library of tagged WAV files for the RIFF scan benchmark.

One template is written once and then copied, each copy with its own title
and cover bytes patched in place (same length, so every offset stays right).
The template is laid out as ffmpeg and mutagen leave a file: "fmt ", an
INFO list of eight fields in front of the audio, "data" (16-bit stereo
noise at 44100 Hz, --audio-kib KiB), and behind it mutagen's "id3 " chunk
with 20 text frames, a comment, 4 KiB of lyrics and a front cover of about
--cover-kib KiB (a noise JPEG made once with ffmpeg).

Usage: make_riff_library.py [dir] [--count N] [--audio-kib K] [--cover-kib K]
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

from mutagen.id3 import (APIC, COMM, TALB, TBPM, TCOM, TCON, TCOP, TDRC, TENC,
                         TEXT, TIT1, TIT2, TIT3, TKEY, TLAN, TPE1, TPE2, TPE3,
                         TPOS, TPUB, TRCK, TSRC, USLT)
from mutagen.wave import WAVE

TITLE = "Track 00000"

LYRICS = "\n".join(
    "Line %d of the words that go with this song, long enough to be real" % i
    for i in range(60))


def make_cover(path, kib):
    side = max(16, int(560 * (kib / 200.0) ** 0.5)) // 2 * 2
    subprocess.run(
        ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
         "nullsrc=s=%dx%d,geq=random(1)*255:128:128" % (side, side), "-frames:v", "1",
         "-q:v", "3", path], check=True)
    with open(path, "rb") as f:
        return f.read()


def chunk(name, body):
    return name + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def make_template(path, audio_kib, cover):
    fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
    fields = [(b"INAM", TITLE), (b"IART", "The Performers"),
              (b"IPRD", "An Album With A Reasonably Long Name"), (b"IPRT", "7"),
              (b"IGNR", "Electronic"), (b"ICRD", "2021-05-04"),
              (b"ICMT", "A comment on the track"), (b"ISFT", "Lavf59.27.100")]
    info = b"INFO" + b"".join(chunk(k, v.encode() + b"\0") for k, v in fields)
    rng = random.Random(1)
    audio = bytes(rng.getrandbits(8) for _ in range(audio_kib * 1024))
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"LIST", info) + chunk(b"data", audio)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)

    w = WAVE(path)
    w.add_tags()
    enc = 3
    for frame in [
            TIT2(encoding=enc, text=TITLE), TPE1(encoding=enc, text="The Performers"),
            TALB(encoding=enc, text="An Album With A Reasonably Long Name"),
            TRCK(encoding=enc, text="7/12"), TPOS(encoding=enc, text="1/2"),
            TCON(encoding=enc, text="Electronic"), TPE2(encoding=enc, text="Album Artist"),
            TCOM(encoding=enc, text="Somebody Composer"), TPE3(encoding=enc, text="A Conductor"),
            TEXT(encoding=enc, text="A Lyricist"), TPUB(encoding=enc, text="Label Records"),
            TCOP(encoding=enc, text="2021 Label Records"), TENC(encoding=enc, text="An Encoder"),
            TBPM(encoding=enc, text="120"), TKEY(encoding=enc, text="Am"),
            TLAN(encoding=enc, text="eng"), TSRC(encoding=enc, text="XXA012100001"),
            TIT1(encoding=enc, text="Grouping"), TIT3(encoding=enc, text="Subtitle (Remix)"),
            TDRC(encoding=enc, text="2021-05-04")]:
        w.tags.add(frame)
    w.tags.add(COMM(encoding=enc, lang="eng", desc="", text="A comment on the track"))
    w.tags.add(USLT(encoding=enc, lang="eng", desc="", text=LYRICS))
    w.tags.add(APIC(encoding=enc, mime="image/jpeg", type=3, desc="Cover", data=cover))
    w.save(padding=lambda info: 2048)
    with open(path, "rb") as f:
        return bytearray(f.read())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?",
                   default=os.path.join(tempfile.gettempdir(), "orvalo-riff-library"))
    p.add_argument("--count", type=int, default=2000)
    p.add_argument("--audio-kib", type=int, default=512)
    p.add_argument("--cover-kib", type=int, default=200)
    args = p.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        cover = make_cover(os.path.join(work, "cover.jpg"), args.cover_kib)
        template = make_template(os.path.join(work, "t.wav"), args.audio_kib, cover)
    finally:
        shutil.rmtree(work)

    titles = []
    i = template.find(TITLE.encode())
    while i >= 0:
        titles.append(i)
        i = template.find(TITLE.encode(), i + 1)
    cover_at = template.find(cover[len(cover) // 2:len(cover) // 2 + 64])
    if len(titles) < 2 or cover_at < 0:
        sys.exit("template strings not found")

    total = 0
    for n in range(args.count):
        title = ("Track %05d" % (n % 100000)).encode()
        for i in titles:
            template[i:i + len(title)] = title
        template[cover_at:cover_at + 8] = n.to_bytes(8, "little")
        with open(os.path.join(args.dir, "%05d.wav" % n), "wb") as f:
            f.write(template)
        total += len(template)
    print("%d files, %.1f MiB, in %s" % (args.count, total / 1048576.0, args.dir))


if __name__ == "__main__":
    main()
