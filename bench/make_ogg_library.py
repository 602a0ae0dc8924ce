#!/usr/bin/python3
"""Builds a library of tagged Ogg Vorbis (or Opus) files for bench_ogg_scan.

One template is made with oggenc (opusenc with --opus) from 32 s of a tone
by ffmpeg and tagged once with mutagen: 20 text fields, 4 KiB of lyrics and
a front cover of about 200 KiB (a noise JPEG) in METADATA_BLOCK_PICTURE, so
the comment packet spans some 35 pages.  Then it is copied --count times
(default 2,000), each copy with its own title patched in place and the CRC
of that page made anew.

Needs: ffmpeg, vorbis-tools, opus-tools, python3-mutagen.

Usage: make_ogg_library.py [dir] [--count N] [--opus]
"""

import argparse
import base64
import os
import subprocess
import tempfile

from mutagen.flac import Picture
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis

TITLE = b"Track 00000"

FIELDS = ["ARTIST", "ALBUM", "ALBUMARTIST", "DATE", "GENRE", "TRACKNUMBER", "TRACKTOTAL",
          "DISCNUMBER", "COMPOSER", "CONDUCTOR", "PERFORMER", "COPYRIGHT", "LICENSE",
          "ORGANIZATION", "DESCRIPTION", "LOCATION", "CONTACT", "ISRC", "ENCODER"]

LYRICS = "\n".join("Line %d of the words that go with this song, long enough to be real" % i
                   for i in range(60))


def run(*args):
    subprocess.run(list(args), check=True)


def crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else r << 1
        table.append(r & 0xFFFFFFFF)
    return table


CRC_TABLE = crc_table()


def ogg_crc(data):
    crc = 0
    for b in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ CRC_TABLE[((crc >> 24) ^ b) & 0xFF]
    return crc


def page_around(data, pos):
    """The start and end of the page that holds byte pos."""
    start = data.rfind(b"OggS", 0, pos)
    while start >= 0:
        segments = data[start + 26]
        end = start + 27 + segments + sum(data[start + 27:start + 27 + segments])
        if start + 27 + segments <= pos < end:
            return start, end
        start = data.rfind(b"OggS", 0, start)
    raise SystemExit("no page holds the title")


def make_template(path, work, opus):
    wav = os.path.join(work, "tone.wav")
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=44100:duration=32", "-ac", "2", wav)
    if opus:
        run("opusenc", "--quiet", "--bitrate", "96", wav, path)
    else:
        run("oggenc", "--quiet", "-q", "4", "-o", path, wav)
    cover = os.path.join(work, "cover.jpg")
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
        "nullsrc=s=560x560,geq=random(1)*255:128:128", "-frames:v", "1", "-q:v", "3", cover)

    f = OggOpus(path) if opus else OggVorbis(path)
    f["TITLE"] = [TITLE.decode()]
    for i, key in enumerate(FIELDS):
        f[key] = ["Value of field %d, about as long as a real one" % i]
    f["LYRICS"] = [LYRICS]
    picture = Picture()
    picture.type = 3
    picture.mime = "image/jpeg"
    picture.desc = "Front cover"
    picture.width = picture.height = 560
    picture.depth = 24
    with open(cover, "rb") as c:
        picture.data = c.read()
    f["METADATA_BLOCK_PICTURE"] = [base64.b64encode(picture.write()).decode("ascii")]
    f.save()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?")
    p.add_argument("--count", type=int, default=2000)
    p.add_argument("--opus", action="store_true", help="Opus instead of Vorbis")
    args = p.parse_args()
    ext = ".opus" if args.opus else ".ogg"
    name = "orvalo-opus-library" if args.opus else "orvalo-ogg-library"
    out = args.dir or os.path.join(tempfile.gettempdir(), name)
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        template = os.path.join(work, "template" + ext)
        make_template(template, work, args.opus)
        with open(template, "rb") as t:
            data = bytearray(t.read())
    title = data.find(TITLE)
    start, end = page_around(data, title)
    for i in range(args.count):
        data[title:title + len(TITLE)] = b"Track %05d" % i
        data[start + 22:start + 26] = b"\0\0\0\0"
        data[start + 22:start + 26] = ogg_crc(data[start:end]).to_bytes(4, "little")
        with open(os.path.join(out, "%05d%s" % (i, ext)), "wb") as f:
            f.write(data)
    print("%d files in %s" % (args.count, out))


if __name__ == "__main__":
    main()
