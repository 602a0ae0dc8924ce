#!/usr/bin/python3
# Writes the Layer I fixtures of this folder.  No encoder at hand writes
# Layer I, so the frames are built here the way encoders lay them out: a
# 4-byte header, the CRC when protected, then the bit allocation of each
# subband (all zero: silence) and zero fill up to the frame length.  The
# frame length counts 4-byte slots, 12 × bitrate / sample rate of them,
# and a padding slot is added wherever the fraction has built up to a whole
# slot, so 44100 and 22050 Hz streams mix frames of two lengths.
# Needs only python3; ffprobe (ffmpeg) reads the results back.
import os

SAMPLE_RATES = {  # Hz: (version bits, sample-rate index)
    44100: (3, 0), 48000: (3, 1), 32000: (3, 2),
    22050: (2, 0), 24000: (2, 1), 16000: (2, 2),
}
BITRATE_INDEX = {  # kbit/s of Layer I: MPEG-1, MPEG-2
    3: {32: 1, 64: 2, 96: 3, 128: 4},
    2: {32: 1, 48: 2, 56: 3, 64: 4},
}


def crc16(data_bits):
    """CRC-16 (polynomial 0x8005, start 0xFFFF) over a string of '0'/'1'."""
    crc = 0xFFFF
    for b in data_bits:
        top = (crc >> 15) & 1
        crc = (crc << 1) & 0xFFFF
        if top ^ int(b):
            crc ^= 0x8005
    return crc


def stream(rate, kbps, frames, crc):
    version, rate_index = SAMPLE_RATES[rate]
    bitrate_index = BITRATE_INDEX[version][kbps]
    whole, rest = divmod(12 * kbps * 1000, rate)
    carried = 0
    out = bytearray()
    for _ in range(frames):
        carried += rest
        padded = carried >= rate
        if padded:
            carried -= rate
        length = (whole + (1 if padded else 0)) * 4
        b1 = 0xE0 | version << 3 | 3 << 1 | (0 if crc else 1)  # layer bits 11: Layer I
        b2 = bitrate_index << 4 | rate_index << 2 | (2 if padded else 0)
        b3 = 0xC0 | 0x04  # single channel, original
        header = bytes([0xFF, b1, b2, b3])
        allocation = bytes(16)  # 32 subbands × 4 bits, mono
        frame = bytearray(header)
        if crc:
            bits = ''.join(f'{x:08b}' for x in header[2:] + allocation)
            frame += crc16(bits).to_bytes(2, 'big')
        frame += allocation
        frame += bytes(length - len(frame))
        out += frame
    return bytes(out)


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    # (name, sample rate, kbit/s, frames): about a quarter of a second each.
    for rate, kbps, frames in ((32000, 64, 21), (44100, 64, 29), (48000, 64, 31),
                               (22050, 32, 15)):
        for crc in (False, True):
            name = f'layer1-{rate}{"-crc" if crc else ""}.mp1'
            with open(name, 'wb') as f:
                f.write(stream(rate, kbps, frames, crc))


main()
