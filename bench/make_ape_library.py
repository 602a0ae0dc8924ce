#!/usr/bin/python3
"""Builds a library of tagged WavPack, Musepack, TrueAudio and Monkey's Audio
files for the scan benchmark of these formats.

One template per format is made once from the same few seconds of stereo
audio (sox: pink noise at 44100 Hz, 16 bits) with the format's encoder:
wavpack, mpcenc (stream version 8), ffmpeg (-c:a tta) and jmac (Debian's
libjmac-java, version 3.99 files), and tagged by mutagen.  The WavPack,
Musepack and Monkey's Audio templates get an APEv2 tag at the end: 20 text
items, a comment, 4 KiB of lyrics and a "Cover Art (Front)" binary item
(a noise JPEG made with ffmpeg, --cover-kib KiB).  TrueAudio carries no APE
tag, so its template gets the same fields as a leading ID3v2.4 tag (20 text
frames, COMM, USLT and an APIC front cover).  The templates are then copied,
each copy with its own title and a few cover bytes patched in place (same
length, so every offset stays right).

Usage: make_ape_library.py [dir] [--count N] [--format all|wv|mpc|tta|ape]
                           [--seconds S] [--cover-kib K]
With --format all (the default) the formats take turns, a quarter each.
Needs: sox, wavpack, musepack-tools, ffmpeg, libjmac-java, python3-mutagen.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from mutagen.apev2 import APEv2, APEValue, BINARY
from mutagen.id3 import (APIC, COMM, TALB, TBPM, TCOM, TCON, TCOP, TDRC, TENC,
                         TEXT, TIT1, TIT2, TIT3, TKEY, TLAN, TPE1, TPE2, TPE3,
                         TPOS, TPUB, TRCK, TSRC, USLT)
from mutagen.trueaudio import TrueAudio

TITLE = "Track 00000"
FORMATS = ["wv", "mpc", "tta", "ape"]

LYRICS = "\n".join(
    "Line %d of the words that go with this song, long enough to be real" % i
    for i in range(60))

# (APE item key, ID3v2 frame) for the 20 text fields.
FIELDS = [
    ("Title", TIT2, TITLE), ("Artist", TPE1, "The Performers"),
    ("Album", TALB, "An Album With A Reasonably Long Name"), ("Track", TRCK, "7/12"),
    ("Disc", TPOS, "1/2"), ("Genre", TCON, "Electronic"),
    ("Album Artist", TPE2, "Album Artist"), ("Composer", TCOM, "Somebody Composer"),
    ("Conductor", TPE3, "A Conductor"), ("Lyricist", TEXT, "A Lyricist"),
    ("Label", TPUB, "Label Records"), ("Copyright", TCOP, "2021 Label Records"),
    ("EncodedBy", TENC, "An Encoder"), ("BPM", TBPM, "120"), ("Key", TKEY, "Am"),
    ("Language", TLAN, "eng"), ("ISRC", TSRC, "XXA012100001"),
    ("Grouping", TIT1, "Grouping"), ("Subtitle", TIT3, "Subtitle (Remix)"),
    ("Year", TDRC, "2021-05-04")]


def run(*args):
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL)


def make_cover(path, kib):
    side = max(16, int(560 * (kib / 200.0) ** 0.5)) // 2 * 2
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
        "nullsrc=s=%dx%d,geq=random(1)*255:128:128" % (side, side), "-frames:v", "1",
        "-q:v", "3", path)
    with open(path, "rb") as f:
        return f.read()


def encode(fmt, wav, out):
    if fmt == "wv":
        run("wavpack", "-q", "-y", wav, "-o", out)
    elif fmt == "mpc":
        run("mpcenc", "--silent", "--overwrite", wav, out)
    elif fmt == "tta":
        run("ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "tta", out)
    else:
        subprocess.run(["jmac", "c2", wav, out], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def tag(fmt, path, cover):
    if fmt == "tta":
        f = TrueAudio(path)
        f.add_tags()
        for _, frame, value in FIELDS:
            f.tags.add(frame(encoding=3, text=value))
        f.tags.add(COMM(encoding=3, lang="eng", desc="", text="A comment on the track"))
        f.tags.add(USLT(encoding=3, lang="eng", desc="", text=LYRICS))
        f.tags.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Cover", data=cover))
        f.save(padding=lambda info: 2048)
        return
    t = APEv2()
    for key, _, value in FIELDS:
        t[key] = value
    t["Comment"] = "A comment on the track"
    t["Lyrics"] = LYRICS
    t["Cover Art (Front)"] = APEValue(b"cover.jpg\0" + cover, BINARY)
    t.save(path)


def make_template(fmt, work, wav, cover):
    path = os.path.join(work, "t." + fmt)
    encode(fmt, wav, path)
    tag(fmt, path, cover)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    titles = []
    i = data.find(TITLE.encode())
    while i >= 0:
        titles.append(i)
        i = data.find(TITLE.encode(), i + 1)
    cover_at = data.find(cover[len(cover) // 2:len(cover) // 2 + 64])
    if not titles or cover_at < 0:
        sys.exit("%s template: strings not found" % fmt)
    return data, titles, cover_at


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?",
                   default=os.path.join(tempfile.gettempdir(), "orvalo-ape-library"))
    p.add_argument("--count", type=int, default=2000)
    p.add_argument("--format", default="all", choices=["all"] + FORMATS)
    p.add_argument("--seconds", type=float, default=8)
    p.add_argument("--cover-kib", type=int, default=200)
    args = p.parse_args()

    formats = FORMATS if args.format == "all" else [args.format]
    os.makedirs(args.dir, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        cover = make_cover(os.path.join(work, "cover.jpg"), args.cover_kib)
        wav = os.path.join(work, "audio.wav")
        run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
            str(args.seconds), "pinknoise", "vol", "0.3")
        templates = {fmt: make_template(fmt, work, wav, cover) for fmt in formats}
    finally:
        shutil.rmtree(work)

    total = 0
    for n in range(args.count):
        fmt = formats[n % len(formats)]
        data, titles, cover_at = templates[fmt]
        title = ("Track %05d" % (n % 100000)).encode()
        for i in titles:
            data[i:i + len(title)] = title
        data[cover_at:cover_at + 8] = n.to_bytes(8, "little")
        with open(os.path.join(args.dir, "%05d.%s" % (n, fmt)), "wb") as f:
            f.write(data)
        total += len(data)
    print("%d files (%s), %.1f MiB, in %s"
          % (args.count, " ".join(formats), total / 1048576.0, args.dir))


if __name__ == "__main__":
    main()
