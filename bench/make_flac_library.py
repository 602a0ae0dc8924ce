#!/usr/bin/python3
"""Builds a library of tagged native FLAC files for bench_flac_scan.

One template is encoded once by flac (--seconds of quiet noise, 44.1 kHz
16-bit stereo, with flac's seektable and 8 KiB of padding) and tagged by
mutagen as a tagger leaves a file: a Xiph comment of 20 text fields and 4 KiB
of lyrics, and a PICTURE block with a front cover of about --cover-kib KiB (a
noise JPEG made with ffmpeg).  It is then copied --count times (default
2,000), each copy with its own title and a few cover bytes patched in place
(same length, so every offset stays right).

Needs: flac, sox, ffmpeg and Debian's /usr/bin/python3 with python3-mutagen.

Usage: make_flac_library.py [dir] [--count N] [--seconds S] [--cover-kib K]
"""

import argparse
import os
import subprocess
import sys
import tempfile

from mutagen.flac import FLAC, Picture

TITLE = "Track 00000"

FIELDS = [("ARTIST", "The Performers"), ("ALBUM", "An Album With A Reasonably Long Name"),
          ("TRACKNUMBER", "7"), ("TRACKTOTAL", "12"), ("DISCNUMBER", "1"), ("GENRE", "Electronic"),
          ("DATE", "2021-05-04"), ("ALBUMARTIST", "Album Artist"), ("COMPOSER", "Somebody Composer"),
          ("CONDUCTOR", "A Conductor"), ("LYRICIST", "A Lyricist"), ("LABEL", "Label Records"),
          ("COPYRIGHT", "2021 Label Records"), ("ENCODEDBY", "An Encoder"), ("BPM", "120"),
          ("LANGUAGE", "eng"), ("ISRC", "XXA012100001"), ("GROUPING", "Grouping"),
          ("COMMENT", "A comment on the track")]

LYRICS = "\n".join(
    "Line %d of the words that go with this song, long enough to be real" % i
    for i in range(60))


def run(*args):
    subprocess.run(list(args), check=True)


def make_cover(path, kib):
    side = max(16, int(560 * (kib / 200.0) ** 0.5)) // 2 * 2
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
        "nullsrc=s=%dx%d,geq=random(1)*255:128:128" % (side, side), "-frames:v", "1",
        "-q:v", "3", path)
    with open(path, "rb") as f:
        return f.read()


def make_template(path, work, seconds, cover):
    wav = os.path.join(work, "t.wav")
    run("sox", "-n", "-r", "44100", "-b", "16", "-c", "2", wav, "synth", str(seconds),
        "pinknoise", "vol", "0.05")
    run("flac", "--silent", "--force", "-o", path, wav)
    f = FLAC(path)
    f["TITLE"] = TITLE
    for key, value in FIELDS:
        f[key] = value
    f["LYRICS"] = LYRICS
    p = Picture()
    p.type = 3
    p.mime = "image/jpeg"
    p.desc = "Cover"
    p.width = p.height = 560
    p.depth = 24
    p.data = cover
    f.add_picture(p)
    f.save()
    with open(path, "rb") as t:
        return bytearray(t.read())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?",
                   default=os.path.join(tempfile.gettempdir(), "orvalo-flac-library"))
    p.add_argument("--count", type=int, default=2000)
    p.add_argument("--seconds", type=float, default=3)
    p.add_argument("--cover-kib", type=int, default=200)
    args = p.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        cover = make_cover(os.path.join(work, "cover.jpg"), args.cover_kib)
        template = make_template(os.path.join(work, "t.flac"), work, args.seconds, cover)

    title_at = template.find(TITLE.encode())
    cover_at = template.find(cover[len(cover) // 2:len(cover) // 2 + 64])
    if title_at < 0 or cover_at < 0:
        sys.exit("template strings not found")

    total = 0
    for n in range(args.count):
        title = ("Track %05d" % (n % 100000)).encode()
        template[title_at:title_at + len(title)] = title
        template[cover_at:cover_at + 8] = n.to_bytes(8, "little")
        with open(os.path.join(args.dir, "%05d.flac" % n), "wb") as f:
            f.write(template)
        total += len(template)
    print("%d files, %.1f MiB, in %s" % (args.count, total / 1048576.0, args.dir))


if __name__ == "__main__":
    main()
