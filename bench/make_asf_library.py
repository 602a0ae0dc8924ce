#!/usr/bin/python3
"""Builds a library of tagged ASF (WMA) files for bench_asf_scan.

One template is made with ffmpeg (32 s of WMA v2 at 128 kbit/s) and tagged
once with mutagen: the content description, 20 text attributes, lyrics, a
DWORD track number and a WM/Picture front cover of about 200 KiB (a noise
JPEG, so it goes to the metadata library); then it is copied --count times
(default 2,000).

Usage: make_asf_library.py [dir] [--count N]
"""

import argparse
import os
import shutil
import struct
import subprocess
import tempfile

from mutagen.asf import ASF, ASFByteArrayAttribute, ASFDWordAttribute

TEXT_KEYS = ["WM/AlbumTitle", "WM/AlbumArtist", "WM/Composer", "WM/Writer", "WM/Conductor",
             "WM/Year", "WM/Genre", "WM/Publisher", "WM/EncodedBy", "WM/Mood", "WM/ISRC",
             "WM/AlbumSortOrder", "WM/ArtistSortOrder", "WM/TitleSortOrder", "WM/SubTitle",
             "WM/ContentGroupDescription", "WM/PartOfSet", "WM/Language", "WM/Producer",
             "MusicBrainz/Track Id"]


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + list(args), check=True)


def make_template(path, work):
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=32", "-ac", "2",
           "-c:a", "wmav2", "-b:a", "128k", path)
    cover = os.path.join(work, "cover.jpg")
    ffmpeg("-f", "lavfi", "-i", "nullsrc=s=560x560,geq=random(1)*255:128:128", "-frames:v", "1",
           "-q:v", "3", cover)
    f = ASF(path)
    f["Title"] = "The title of this song"
    f["Author"] = "The artist of this song"
    f["Description"] = "A comment about this song"
    for i, key in enumerate(TEXT_KEYS):
        f[key] = ["Value of item %d, about as long as a real one" % i]
    f["WM/Lyrics"] = ["\n".join("Line %d of the words that go with this song, long enough to be "
                                "real" % i for i in range(60))]
    f["WM/TrackNumber"] = [ASFDWordAttribute(3)]
    with open(cover, "rb") as c:
        data = c.read()
    payload = (struct.pack("<BI", 3, len(data)) + "image/jpeg".encode("utf-16-le") + b"\0\0"
               + b"\0\0" + data)
    f["WM/Picture"] = [ASFByteArrayAttribute(payload)]
    f.save()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?",
                   default=os.path.join(tempfile.gettempdir(), "orvalo-asf-library"))
    p.add_argument("--count", type=int, default=2000)
    args = p.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        template = os.path.join(work, "template.wma")
        make_template(template, work)
        for i in range(args.count):
            shutil.copyfile(template, os.path.join(args.dir, "%05d.wma" % i))
    print("%d files in %s" % (args.count, args.dir))


if __name__ == "__main__":
    main()
