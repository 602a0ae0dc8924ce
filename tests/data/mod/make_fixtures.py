#!/usr/bin/python3
# Builds the tracker-module fixtures of this folder: small but complete MOD,
# S3M, IT and XM files (header, order list, a pattern or two, short 8-bit
# samples).  No encoder for these formats exists, so the bytes are laid out
# here by hand; each result plays in openmpt123 (package openmpt123).
# Standard library only; run it from any directory.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def pad(text, size):
    b = text.encode('latin-1')[:size]
    return b + b'\0' * (size - len(b))


def square(n, level=40):
    return bytes(((level if (i // 8) % 2 == 0 else 256 - level) & 0xFF) for i in range(n))


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


# ---- MOD -------------------------------------------------------------------

def mod(ident, channels, names, title='orvalo mod', instruments=31):
    out = pad(title, 20)
    sample = square(64)
    for i in range(instruments):
        name = names[i] if i < len(names) else ''
        length = len(sample) // 2 if i < 2 else 0
        out += pad(name, 22) + struct.pack('>HBBHH', length, 0, 64, 0, 1)
    orders = [0, 1] + [0] * 126
    out += bytes([2, 127]) + bytes(orders)
    if ident is not None:
        out += ident
    for p in range(2):
        rows = bytearray(64 * channels * 4)
        for row in range(0, 64, 16):
            at = (row * channels) * 4
            smp = 1 + (p % 2)
            period = 428 if p == 0 else 320
            rows[at:at + 4] = bytes([(smp & 0xF0) | (period >> 8), period & 0xFF,
                                     (smp & 0x0F) << 4, 0])
        out += bytes(rows)
    out += sample + sample
    return out


mod_names = ['first instrument', 'second', '', 'a comment line']
write('mk.mod', mod(b'M.K.', 4, mod_names, 'four channel song'))
write('8chn.mod', mod(b'8CHN', 8, mod_names, 'eight channels'))
write('16ch.mod', mod(b'16CH', 16, ['sixteen'], 'sixteen channels'))
write('nst15.mod', mod(None, 4, ['old', 'fifteen'], 'an old song', 15))


# ---- S3M -------------------------------------------------------------------

def s3m_pattern(with_note):
    data = bytearray()
    for row in range(64):
        if with_note and row % 16 == 0:
            data += bytes([0x20 | 0, 0x40, 1])  # channel 0: note C-4, instrument 1
        data += b'\0'
    return struct.pack('<H', len(data) + 2) + bytes(data)


def s3m(title, sample_names):
    orders = bytes([0, 1, 0xFF, 0xFF])
    nsmp = len(sample_names)
    npat = 2
    head = pad(title, 28) + bytes([0x1A, 0x10, 0, 0])
    head += struct.pack('<HHHHHH', len(orders), nsmp, npat, 0, 0x1320, 2)
    head += b'SCRM' + bytes([64, 6, 125, 0xB0, 0, 0]) + b'\0' * 8 + b'\0' * 2
    head += bytes([0, 8, 1, 9] + [0xFF] * 28)
    assert len(head) == 0x60
    table_end = 0x60 + len(orders) + 2 * nsmp + 2 * npat
    pos = (table_end + 15) // 16 * 16
    sample_at = []
    body = b''
    for _ in sample_names:
        sample_at.append(pos + len(body))
        body += b'\0' * 80
    patterns = []
    for p in range(npat):
        while (pos + len(body)) % 16:
            body += b'\0'
        patterns.append(pos + len(body))
        body += s3m_pattern(nsmp > 0)
    data_at = []
    wave = bytes((b + 128) & 0xFF for b in square(64))  # unsigned samples
    for _ in sample_names:
        while (pos + len(body)) % 16:
            body += b'\0'
        data_at.append(pos + len(body))
        body += wave
    body = bytearray(body)
    for i, name in enumerate(sample_names):
        at = sample_at[i] - pos
        seg = data_at[i] // 16
        hdr = bytes([1]) + pad('smp%d.raw' % i, 12) + bytes([seg >> 16]) + struct.pack('<H', seg & 0xFFFF)
        hdr += struct.pack('<III', len(wave), 0, 0) + bytes([64, 0, 0, 0]) + struct.pack('<I', 8363)
        hdr += b'\0' * 12 + pad(name, 28) + b'SCRS'
        assert len(hdr) == 80
        body[at:at + 80] = hdr
    table = orders + b''.join(struct.pack('<H', a // 16) for a in sample_at)
    table += b''.join(struct.pack('<H', a // 16) for a in patterns)
    out = head + table
    out += b'\0' * (pos - len(out))
    return out + bytes(body)


write('samples.s3m', s3m('Scream song', ['sample one', 'sample two']))
write('nosamples.s3m', s3m('silent song', []))


# ---- IT --------------------------------------------------------------------

def it(title, ins_names, smp_names, message=None):
    orders = bytes([0, 1, 0xFF, 0xFF])
    nins, nsmp, npat = len(ins_names), len(smp_names), 2
    special = 1 if message is not None else 0
    flags = 1 | 4 if nins else 1
    head = b'IMPM' + pad(title, 26) + struct.pack('<BB', 4, 16)
    head += struct.pack('<HHHHHHHH', len(orders), nins, nsmp, npat, 0x0214, 0x0214, flags, special)
    head += bytes([128, 48, 6, 125, 128, 0])
    msg = b''
    if message is not None:
        msg = message.encode('latin-1') + b'\0'
    tables = 0xC0 + len(orders) + 4 * (nins + nsmp + npat)
    msg_at = tables
    head += struct.pack('<HI', len(msg), msg_at if msg else 0) + b'\0' * 4
    head += bytes([32] * 4 + [100] + [32] * 59)     # panning; channel 4 is surround
    head += bytes([64] * 3 + [0] + [64] * 60)       # volume; channel 3 is muted
    assert len(head) == 0xC0
    pos = tables + len(msg)
    body = b''
    ins_at, smp_at, pat_at = [], [], []
    for i, name in enumerate(ins_names):
        ins_at.append(pos + len(body))
        ins = b'IMPI' + pad('ins%d.iti' % i, 12) + b'\0' + bytes([0, 0, 0]) + struct.pack('<H', 256)
        ins += bytes([0, 60, 128, 32 | 128, 0, 0]) + struct.pack('<H', 0x0214) + bytes([1, 0])
        ins += pad(name, 26) + bytes([0, 0, 0, 0]) + struct.pack('<H', 0)
        ins += b''.join(bytes([n, min(i + 1, nsmp)]) for n in range(120))
        ins += b'\0' * (554 - len(ins))
        assert len(ins) == 554
        body += ins
    wave = square(64)
    for i, name in enumerate(smp_names):
        smp_at.append(pos + len(body))
        body += b'\0' * 0x50
    for p in range(npat):
        pat_at.append(pos + len(body))
        rows = bytearray()
        for row in range(64):
            if row % 16 == 0 and nsmp:
                rows += bytes([0x81, 0x03, 60 + p * 5, 1])
            rows += b'\0'
        body += struct.pack('<HHI', len(rows), 64, 0) + bytes(rows)
    data_at = []
    for _ in smp_names:
        data_at.append(pos + len(body))
        body += wave
    body = bytearray(body)
    for i, name in enumerate(smp_names):
        at = smp_at[i] - pos
        hdr = b'IMPS' + pad('smp%d.its' % i, 12) + b'\0' + bytes([64, 1, 64]) + pad(name, 26)
        hdr += bytes([1, 32]) + struct.pack('<IIIIIII', len(wave), 0, 0, 8363, 0, 0, data_at[i])
        hdr += bytes([0, 0, 0, 0])
        assert len(hdr) == 0x50
        body[at:at + 0x50] = hdr
    table = orders + b''.join(struct.pack('<I', a) for a in ins_at + smp_at + pat_at)
    return head + table + msg + bytes(body)


write('message.it', it('Impulse song', ['lead', 'bass'], ['lead wave', 'bass wave'],
                       'first line\rsecond line'))
write('nomessage.it', it('Quiet song', [], ['only sample']))


# ---- XM --------------------------------------------------------------------

def xm_pattern(channels, note):
    data = bytearray()
    for row in range(64):
        for ch in range(channels):
            if note and ch == 0 and row % 16 == 0:
                data += bytes([0x83, 49, 1])  # note C-4, instrument 1
            else:
                data += b'\x80'
    return struct.pack('<IBHH', 9, 0, 64, len(data)) + bytes(data)


def xm_instrument(name, samples):
    if not samples:
        return struct.pack('<I', 29) + pad(name, 22) + struct.pack('<BH', 0, 0)
    head = pad(name, 22) + struct.pack('<BHI', 0, len(samples), 40)
    head += b'\0' * 96 + b'\0' * 96 + b'\0' * 14 + struct.pack('<H', 256) + b'\0' * 22
    head = struct.pack('<I', len(head) + 4) + head
    assert len(head) == 263
    headers, data = b'', b''
    for sname in samples:
        wave = square(64)
        delta, last = bytearray(), 0
        for b in wave:
            delta.append((b - last) & 0xFF)
            last = b
        headers += struct.pack('<IIIBbBBbB', len(delta), 0, 0, 64, 0, 0, 128, 0, 0) + pad(sname, 22)
        data += bytes(delta)
    return head + headers + data


def xm(title, instruments, tracker='FastTracker v2.00'):
    channels = 4
    order = bytes([0, 1]) + b'\0' * 254
    head = b'Extended Module: ' + pad(title, 20) + b'\x1a' + pad(tracker, 20)
    head += struct.pack('<HI', 0x0104, 276)
    head += struct.pack('<HHHHHHHH', 2, 0, channels, 2, len(instruments), 1, 6, 125) + order
    has_sample = any(s for _, s in instruments)
    out = head + xm_pattern(channels, has_sample) + xm_pattern(channels, False)
    for name, samples in instruments:
        out += xm_instrument(name, samples)
    return out


write('samples.xm', xm('Extended song', [('piano', ['piano C4', 'piano C5']), ('empty one', []),
                                         ('drum', ['kick'])]))
write('nosamples.xm', xm('Names only', [('a', []), ('b', [])], 'OpenMPT 1.30'))
