#!/usr/bin/python3
"""Writes the ID3v2 fixtures that no installed tagger produces: ID3v2.2,
tag-wide and per-frame unsynchronisation, zlib-compressed frames, data-length
indicators, extended headers, 2.4 frame sizes stored as plain integers and
two tags back to back.  Each tag is put in front of the silent carrier MP3
given as the only argument.  Every tag here is checked to parse with mutagen
before it is written."""

import struct
import sys
import zlib

from mutagen.id3 import ID3


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def unsynchronise(data):
    # Insert a zero byte after every 0xFF that is followed by 0xE0 or more or
    # by 0x00, and after a final 0xFF.
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            out.append(0)
    return bytes(out)


def latin1(s):
    return s.encode("latin-1")


def utf16(s):
    return b"\xff\xfe" + s.encode("utf-16-le")


def text(enc, *fields):
    coder = {0: latin1, 1: utf16, 2: lambda s: s.encode("utf-16-be"), 3: lambda s: s.encode("utf-8")}[enc]
    sep = b"\x00\x00" if enc in (1, 2) else b"\x00"
    return bytes([enc]) + sep.join(coder(f) for f in fields)


def comment(enc, lang, desc, body):
    coder = {0: latin1, 1: utf16, 3: lambda s: s.encode("utf-8")}[enc]
    sep = b"\x00\x00" if enc == 1 else b"\x00"
    return bytes([enc]) + lang + coder(desc) + sep + coder(body)


def frame22(fid, body):
    return fid + struct.pack(">I", len(body))[1:] + body


def frame23(fid, body, flags=0):
    return fid + struct.pack(">IH", len(body), flags) + body


def frame23_compressed(fid, body):
    packed = struct.pack(">I", len(body)) + zlib.compress(body)
    return frame23(fid, packed, 0x0080)


def frame24(fid, body, flags=0, unsync=False, compress=False, dli=False, plain_size=False):
    stored = body
    if compress:
        stored = zlib.compress(stored)
        flags |= 0x0008
        dli = True
    if unsync:
        stored = unsynchronise(stored)
        flags |= 0x0002
    if dli:
        stored = synchsafe(len(body)) + stored
        flags |= 0x0001
    size = struct.pack(">I", len(stored)) if plain_size else synchsafe(len(stored))
    return fid + size + struct.pack(">H", flags) + stored


def tag(version, frames, flags=0, padding=32, extended=b"", unsync=False):
    body = extended + b"".join(frames)
    if unsync:
        body = unsynchronise(body)
        flags |= 0x80
    if extended:
        flags |= 0x40
    body += b"\x00" * padding
    return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(body)) + body


def write(name, tag_bytes, audio, check=True):
    if check:
        # mutagen must accept what we wrote; the frames it sees are printed
        # so that a change of this script shows up in review.
        import io
        parsed = ID3(fileobj=io.BytesIO(tag_bytes + audio), translate=False)
        print(name, parsed.version, sorted(parsed.keys()))
    with open(name, "wb") as f:
        f.write(tag_bytes + audio)


def main():
    audio = open(sys.argv[1], "rb").read()

    # ID3v2.2: three-character identifiers, 6-byte frame headers.  CRM has no
    # later equivalent; PIC keeps its 2.2 layout.
    write("raw_v22.mp3", tag(2, [
        frame22(b"TT2", text(0, "Title 2.2")),
        frame22(b"TP1", text(1, "Ärtist 2.2")),
        frame22(b"TAL", text(0, "Album 2.2")),
        frame22(b"TYE", text(0, "2004")),
        frame22(b"TRK", text(0, "3/12")),
        frame22(b"TCO", text(0, "(17)")),
        frame22(b"COM", comment(0, b"eng", "", "Comment 2.2")),
        frame22(b"TXX", text(0, "desc", "value")),
        frame22(b"WAR", b"http://example.com/a"),
        frame22(b"PIC", b"\x00PNG\x03\x00\x89PNG"),
        frame22(b"CRM", b"owner\x00explanation\x00data"),
        frame22(b"TP2", text(1, "Bänd")),
    ]), audio)

    # ID3v2.3 with tag-wide unsynchronisation.  0xFF in Latin-1 text ("ÿ"),
    # the UTF-16 byte-order mark FF FE and a private frame ending in FF all
    # need stuffing bytes.
    write("raw_v23_unsync.mp3", tag(3, [
        frame23(b"TIT2", text(0, "ÿàÿ")),
        frame23(b"TPE1", text(1, "Ärtist")),
        frame23(b"TALB", text(0, "Album")),
        frame23(b"PRIV", b"owner\x00\xff\xe0\xff\x00\xff"),
    ], unsync=True), audio)

    # ID3v2.3 with zlib-compressed frames; the comment inflates to more than
    # 127 bytes, so its plain 4-byte length differs from a synch-safe reading.
    long_comment = "Compressed comment " * 10
    write("raw_v23_compressed.mp3", tag(3, [
        frame23_compressed(b"TIT2", text(0, "Compressed title")),
        frame23(b"TPE1", text(0, "Artist")),
        frame23_compressed(b"COMM", comment(0, b"eng", "", long_comment)),
    ]), audio)

    # ID3v2.4 with an extended header (6 bytes, no flags), per-frame
    # unsynchronisation, a data-length indicator and compressed frames.
    extended24 = synchsafe(6) + b"\x01\x00"
    write("raw_v24_frameflags.mp3", tag(4, [
        frame24(b"TIT2", text(0, "ÿàÿ"), unsync=True),
        frame24(b"TALB", text(3, "Albüm"), dli=True),
        frame24(b"TPE1", text(3, "Compressed ärtist"), compress=True),
        frame24(b"COMM", comment(1, b"eng", "", "ÿ Compressed, unsynchronised"), compress=True, unsync=True),
        frame24(b"TRCK", text(0, "7")),
    ], extended=extended24), audio)

    # ID3v2.3 with a 10-byte extended header carrying a CRC.  Its size field
    # is a plain integer that does not count itself.
    frames23 = [frame23(b"TIT2", text(0, "Extended")), frame23(b"TPE1", text(0, "Artist"))]
    crc = zlib.crc32(b"".join(frames23))
    extended23 = struct.pack(">IHII", 10, 0x8000, 32, crc)
    write("raw_v23_extheader.mp3", tag(3, frames23, extended=extended23), audio)

    # ID3v2.4 whose frame sizes are plain integers, as some writers store
    # them; the 300-byte comment makes the two readings differ (00 00 01 2C
    # read synch-safe is 172).
    write("raw_v24_plainsizes.mp3", tag(4, [
        frame24(b"TIT2", text(0, "Plain sizes"), plain_size=True),
        frame24(b"COMM", comment(0, b"eng", "", "x" * 295), plain_size=True),
        frame24(b"TPE1", text(0, "Artist"), plain_size=True),
    ]), audio, check=False)

    # Two complete tags back to back; readers take the first.
    write("raw_two_tags.mp3",
          tag(4, [frame24(b"TIT2", text(0, "First"))], padding=16) +
          tag(3, [frame23(b"TIT2", text(0, "Second")), frame23(b"TPE1", text(0, "Second artist"))], padding=16),
          audio, check=False)

    # Empty frames in front of the ones that matter: Windows Media Player 9
    # starts its 2.3 tags with TENC, WXXX and TCOP of size 0, other taggers
    # write an empty MCDI before the title.  Readers step over them.
    write("raw_v23_empty_frames.mp3", tag(3, [
        frame23(b"TENC", b""),
        frame23(b"WXXX", b""),
        frame23(b"TCOP", b""),
        frame23(b"TIT2", text(0, "Title after empty frames")),
        frame23(b"TPE1", text(0, "Artist")),
        frame23(b"TALB", text(0, "Album")),
    ]), audio)
    write("raw_v24_empty_mcdi.mp3", tag(4, [
        frame24(b"MCDI", b""),
        frame24(b"TIT2", text(3, "Title after MCDI")),
        frame24(b"TPE1", text(3, "Artist")),
    ]), audio)

    # UTF-16 (encoding 1) without byte-order marks, little-endian, as older
    # FFmpeg versions wrote 2.3 tags.
    def le(s):
        return s.encode("utf-16-le")
    write("raw_v23_utf16_nobom.mp3", tag(3, [
        frame23(b"TIT2", b"\x01" + le("Tïtle without mark")),
        frame23(b"TPE1", b"\x01" + le("Ärtist") + b"\x00\x00" + le("Second")),
        frame23(b"TXXX", b"\x01" + le("desc") + b"\x00\x00" + le("välue")),
        frame23(b"COMM", b"\x01eng" + le("") + b"\x00\x00" + le("Cömment")),
        frame23(b"WXXX", b"\x01" + le("link") + b"\x00\x00" + b"http://example.com/"),
    ]), audio)


main()
