#!/usr/bin/python3
"""Builds a library of tagged MP4 (AAC) files for bench_mp4_scan.

One template is made with ffmpeg (32 s of AAC at 128 kbit/s, moov in front)
and tagged once with mutagen: 20 text items, lyrics, track and disc pairs,
a free-form MusicBrainz item and a front cover of about 200 KiB (a noise
JPEG); then it is copied --count times (default 2,000).

Usage: make_mp4_library.py [dir] [--count N]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from mutagen.mp4 import MP4, MP4Cover

TEXT_KEYS = ["\xa9nam", "\xa9ART", "\xa9alb", "aART", "\xa9day", "\xa9gen", "\xa9cmt", "\xa9wrt",
             "\xa9grp", "cprt", "\xa9too", "soal", "soaa", "soar", "sonm", "soco", "desc", "\xa9wrk",
             "\xa9mvn", "catg"]


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + list(args), check=True)


def make_template(path, work):
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=32", "-ac", "2",
           "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", path)
    cover = os.path.join(work, "cover.jpg")
    ffmpeg("-f", "lavfi", "-i", "nullsrc=s=560x560,geq=random(1)*255:128:128", "-frames:v", "1",
           "-q:v", "3", cover)
    f = MP4(path)
    for i, key in enumerate(TEXT_KEYS):
        f[key] = ["Value of item %d, about as long as a real one" % i]
    f["\xa9lyr"] = ["\n".join("Line %d of the words that go with this song, long enough to be real"
                              % i for i in range(60))]
    f["trkn"] = [(3, 12)]
    f["disk"] = [(1, 2)]
    f["----:com.apple.iTunes:MusicBrainz Track Id"] = [b"0d3a1b4c-5e6f-4a7b-8c9d-0e1f2a3b4c5d"]
    with open(cover, "rb") as c:
        f["covr"] = [MP4Cover(c.read(), MP4Cover.FORMAT_JPEG)]
    f.save()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?",
                   default=os.path.join(tempfile.gettempdir(), "orvalo-mp4-library"))
    p.add_argument("--count", type=int, default=2000)
    args = p.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        template = os.path.join(work, "template.m4a")
        make_template(template, work)
        for i in range(args.count):
            shutil.copyfile(template, os.path.join(args.dir, "%05d.m4a" % i))
    print("%d files in %s" % (args.count, args.dir))


if __name__ == "__main__":
    main()
