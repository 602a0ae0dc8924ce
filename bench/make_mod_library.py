#!/usr/bin/python3
"""Builds a library of tracker modules for the module scan benchmark.

No encoder writes these formats, so the library is made of copies of the
committed fixtures of the four kinds (tests/data/mod: a "M.K." MOD, an S3M
and an XM with samples, an IT with a song message), the kinds taking turns,
each copy with its own title written into the title field.

Usage: make_mod_library.py [dir] [--count N]
Standard library only.
"""

import argparse
import os
import tempfile

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "mod")

# (fixture, extension, offset and size of the title field)
KINDS = [("mk.mod", "mod", 0, 20), ("samples.s3m", "s3m", 0, 28),
         ("message.it", "it", 4, 26), ("samples.xm", "xm", 17, 20)]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?",
                   default=os.path.join(tempfile.gettempdir(), "orvalo-mod-library"))
    p.add_argument("--count", type=int, default=2000)
    args = p.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    templates = []
    for name, ext, offset, size in KINDS:
        with open(os.path.join(FIXTURES, name), "rb") as f:
            templates.append((bytearray(f.read()), ext, offset, size))

    total = 0
    for n in range(args.count):
        data, ext, offset, size = templates[n % len(templates)]
        # Zero-terminated, as trackers leave their names.
        title = ("Module %05d" % (n % 100000)).encode("latin-1")[:size - 1]
        data[offset:offset + size] = title + b"\0" * (size - len(title))
        with open(os.path.join(args.dir, "%05d.%s" % (n, ext)), "wb") as f:
            f.write(data)
        total += len(data)
    print("%d modules, %.1f KiB, in %s" % (args.count, total / 1024.0, args.dir))


if __name__ == "__main__":
    main()
