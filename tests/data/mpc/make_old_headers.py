#!/usr/bin/env python3
# Stream versions 4 to 7 of Musepack, which no installed encoder writes:
# their headers, built field by field, followed by stand-in frame bytes (the
# library reads headers only).  Expected values, from the header fields:
#   sv7.mpc     1000 frames, 44100 Hz, no gapless flag: 1000 * 1152 - 576 =
#               1151424 samples, 26109 ms; track gain -650 -> 18258, track
#               peak 32767 -> 23119, album gain -500 -> 17874, album peak
#               16384 -> 21578.
#   sv7-gapless.mpc  10 frames at 48000 Hz; the gapless word (read at byte
#               5, over the frame count and the flags' low byte) has bit 31
#               set and 96 in bits 30..20: 10 * 1152 - 96 = 11424 samples,
#               238 ms.
#   sv5.mpc     version 5, bitrate field 128, 200 frames (32-bit count):
#               229824 samples, 5211 ms, bitrate 128 as stored.
#   sv4.mpc     version 4, bitrate field 0, 100 frames (16-bit count at 6):
#               114624 samples, 2599 ms, bitrate from the file size.
import struct

def frames(n):
    return bytes((i * 37 + 11) & 0xff for i in range(n))

def sv7(total, gapless_last, rate_index, track_peak, track_gain, album_peak, album_gain, body):
    h = bytearray(56)
    h[0:3] = b"MP+"
    h[3] = 0x17  # version 7, high nibble minor
    h[4:8] = struct.pack("<I", total)
    flags = rate_index << 16
    if gapless_last is not None:
        # The frame count stays below 2^24, so bits 30..20 of the word at 5
        # are the low 7 bits of byte 8 (shifted by 4) and bit 31 its top.
        assert total < 1 << 24 and gapless_last % 16 == 0 and gapless_last < 2048
        flags |= 0x80 | gapless_last >> 4
    h[8:12] = struct.pack("<I", flags)
    h[12:20] = struct.pack("<HhHh", track_peak, track_gain, album_peak, album_gain)
    return bytes(h) + frames(body)

def old(version, bitrate, total, body):
    word = bitrate << 23 | version << 11
    h = bytearray(struct.pack("<I", word))
    if version >= 5:
        h += struct.pack("<I", total)
    else:
        h += struct.pack("<HH", 0, total)
    return bytes(h) + frames(body)

open("sv7.mpc", "wb").write(sv7(1000, None, 0, 32767, -650, 16384, -500, 600))
open("sv7-gapless.mpc", "wb").write(sv7(10, 96, 1, 0, 0, 0, 0, 400))
open("sv5.mpc", "wb").write(old(5, 128, 200, 500))
open("sv4.mpc", "wb").write(old(4, 0, 100, 500))
