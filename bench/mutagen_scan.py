#!/usr/bin/python3
"""The scan of bench_scan done with python3-mutagen, for comparison: every
file's tags and audio info, single-threaded.  Run it beside bench_scan in the
same session, so the ratio holds on a busy machine.

Usage: mutagen_scan.py [library-dir] [--cold] [--limit N] [--ext .wav]
"""

import argparse
import os
import sys
import tempfile
import time

import mutagen


def drop_caches():
    os.sync()
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir", nargs="?", default=os.path.join(tempfile.gettempdir(), "orvalo-library"))
    p.add_argument("--cold", action="store_true")
    p.add_argument("--limit", type=int, default=None)
    p.add_argument("--ext", default=".mp3", help="the files' extension (.mp3, .wav ...)")
    args = p.parse_args()

    files = sorted(os.path.join(args.dir, n) for n in os.listdir(args.dir) if n.endswith(args.ext))
    files = files[:args.limit]
    if not files:
        sys.exit("no %s files in %s" % (args.ext, args.dir))
    if args.cold and not drop_caches():
        print("cannot drop the page cache; the scan is only as cold as the files", file=sys.stderr)

    check = failed = 0
    start = time.perf_counter()
    for path in files:
        f = mutagen.File(path)
        if f is None or f.tags is None:
            failed += 1
            continue
        for key, value in f.tags.items():
            # Text as a reader would take it; binary frames by their size,
            # not by a printed copy of their bytes.
            if hasattr(value, "text"):
                check += len(key) + sum(len(str(t)) for t in value.text)
            elif hasattr(value, "data"):
                check += len(key) + len(value.data)
        info = f.info
        # Not every reader has every figure (WavPack has no bitrate, TrueAudio
        # no channel count).
        check += int(info.length * 1000) + sum(
            getattr(info, k, 0) or 0 for k in ("bitrate", "sample_rate", "channels"))
    elapsed = time.perf_counter() - start
    print("mutagen %s: %d files in %.3f s, %.0f files/s; %d failed (check %d)"
          % ("cold" if args.cold else "warm", len(files), elapsed, len(files) / elapsed, failed, check))


if __name__ == "__main__":
    main()
