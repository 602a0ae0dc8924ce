#!/usr/bin/env python3
# Monkey's Audio headers built field by field (no encoder for the format is
# installed), followed by stand-in frame bytes: the library reads headers
# only.  Expected values, from the fields:
#   v3990.ape  new layout: 16-bit stereo 44100 Hz, 73728 blocks per
#       frame, 3 frames, 1000 in the last: 2 * 73728 + 1000 = 148456
#       samples, 3366 ms.
#   v3950.ape  old layout, 16-bit mono 22050 Hz, 2 frames of 294912, 500 in
#       the last: 295412 samples, 13397 ms; bits from the kept WAV header.
#   v3850-4000.ape  old layout, compression 4000: 73728 per frame, 2 frames,
#       100 in the last: 73828 samples at 8000 Hz, 9229 ms.
#   v3850-3000.ape  compression 3000: 9216 per frame: 9316 samples, 1165 ms.
import struct
import sys

def frames(n):
    return bytes((i * 53 + 7) & 0xff for i in range(n))

def new(version, bits, channels, rate, per_frame, final, total, body):
    descriptor = b"MAC " + struct.pack("<HH", version, 0) + struct.pack("<I", 52)
    # Header bytes, seek table bytes, WAV header bytes, frame data bytes
    # (low, high), terminating bytes, MD5.
    seek = 4 * total
    descriptor += struct.pack("<IIIIII", 24, seek, 0, body, 0, 0) + bytes(16)
    assert len(descriptor) == 52
    header = struct.pack("<HHIIIHHI", 2000, 0, per_frame, final, total, bits, channels, rate)
    start = len(descriptor) + len(header) + seek
    table = b"".join(struct.pack("<I", start + i * (body // total)) for i in range(total))
    return descriptor + header + table + frames(body)

def wav_header(bits, channels, rate):
    return (b"RIFF" + struct.pack("<I", 0) + b"WAVEfmt " + struct.pack("<I", 16)
            + struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8,
                          channels * bits // 8, bits))

def old(version, level, bits, channels, rate, total, final, body):
    header = b"MAC " + struct.pack("<H", version)
    header += struct.pack("<HHHIIIII", level, 0, channels, rate, 44, 0, total, final)
    # 16 bytes the reader skips (8 filler bytes, then "RIFF" and its size),
    # then "WAVEfmt " and the format chunk.
    return header + bytes(8) + wav_header(bits, channels, rate) + frames(body)

out = {
    "v3990.ape": new(3990, 16, 2, 44100, 73728, 1000, 3, 700),
    "v3950.ape": old(3950, 2000, 16, 1, 22050, 2, 500, 500),
    "v3850-4000.ape": old(3850, 4000, 8, 1, 8000, 2, 100, 300),
    "v3850-3000.ape": old(3850, 3000, 8, 1, 8000, 2, 100, 300),
}
for name, data in out.items():
    open(name, "wb").write(data)
