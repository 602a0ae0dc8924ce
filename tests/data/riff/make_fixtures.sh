#!/bin/sh
# Regenerates the WAV, AIFF and AIFC fixtures of this folder: a tenth to a
# quarter of a second of a tone each, written and tagged by real tools.
# Needs: ffmpeg, sox and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }
py() { /usr/bin/python3 "$@"; }
# sox -D: no dither, so the samples are the same on every run; its AIFF
# comment chunk carries a timestamp all the same.
tone() { ff -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$2" -ac "$3" "$4"; }

tone 8000 0.25 1 "$tmp/m8k.wav"
tone 11025 0.2 1 "$tmp/m11k.wav"
tone 22050 0.1 1 "$tmp/m22k.wav"
tone 8000 0.1 3 "$tmp/c3.wav"
tone 44100 0.1 1 "$tmp/m44k.wav"

# --- WAV ----------------------------------------------------------------

# PCM of each width: 8-bit unsigned by sox, the others by ffmpeg.
sox -D "$tmp/m8k.wav" -b 8 -e unsigned-integer pcm8.wav
ff -i "$tmp/m11k.wav" -c:a pcm_s16le pcm16.wav
sox -D "$tmp/m22k.wav" -b 24 -e signed-integer pcm24.wav
ff -i "$tmp/m8k.wav" -c:a pcm_s32le pcm32.wav
# IEEE float: ffmpeg writes the extensible form with a "fact" chunk, sox
# the plain format 3.
ff -i "$tmp/m8k.wav" -c:a pcm_f32le float32.wav
sox -D "$tmp/m11k.wav" -e floating-point -b 32 float32-sox.wav
# More than two channels: ffmpeg writes WAVE_FORMAT_EXTENSIBLE.
ff -i "$tmp/c3.wav" -c:a pcm_s16le extensible.wav
# IMA ADPCM by sox, with its "fact" chunk.
sox -D "$tmp/m8k.wav" -e ima-adpcm ima-adpcm.wav

# An INFO list by ffmpeg.
ff -i "$tmp/m11k.wav" -c:a pcm_s16le -metadata title="INFO title" -metadata artist="INFO artist" \
  -metadata album="INFO album" -metadata comment="INFO comment" -metadata genre="Jazz" \
  -metadata date="2003-05-01" -metadata track=7 info.wav

# An "ID3 " chunk by mutagen.
cp pcm16.wav id3.wav
py - id3.wav <<'PY'
import sys
from mutagen.wave import WAVE
from mutagen.id3 import TIT2, TPE1, TALB, TDRC, TRCK, COMM
f = WAVE(sys.argv[1])
f.add_tags()
f.tags.add(TIT2(encoding=3, text="ID3 title"))
f.tags.add(TPE1(encoding=3, text="ID3 artist"))
f.tags.add(TALB(encoding=3, text="ID3 album"))
f.tags.add(TDRC(encoding=3, text="2011"))
f.tags.add(TRCK(encoding=3, text="4"))
f.tags.add(COMM(encoding=3, lang="eng", desc="", text="ID3 comment"))
f.save()
PY

# Both: ffmpeg's INFO list and then mutagen's "ID3 " chunk.
cp info.wav both.wav
py - both.wav <<'PY'
import sys
from mutagen.wave import WAVE
from mutagen.id3 import TIT2, TPE1
f = WAVE(sys.argv[1])
f.add_tags()
f.tags.add(TIT2(encoding=3, text="Both ID3 title"))
f.tags.add(TPE1(encoding=3, text="Both ID3 artist"))
f.save()
PY

# Chunks the library does not interpret: ffmpeg's "bext", then "cue ",
# "smpl", an odd-sized "iXML" (so a pad byte follows it), a "LIST" of type
# "adtl" and an INFO list, added behind the audio the way editors add them.
ff -i "$tmp/m8k.wav" -c:a pcm_u8 -write_bext 1 -metadata description="bext text" "$tmp/bext.wav"
py - "$tmp/bext.wav" chunks.wav <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
def chunk(name, body):
    out = name + struct.pack("<I", len(body)) + body
    return out + (b"\0" if len(body) % 2 else b"")
def info(fields):
    body = b"INFO"
    for k, v in fields:
        body += chunk(k, v + b"\0")
    return body
cue = struct.pack("<I", 1) + struct.pack("<II4sIII", 1, 0, b"data", 0, 0, 100)
smpl = struct.pack("<9I", 0, 0, 125000, 60, 0, 0, 0, 0, 0)
ixml = b"<BWFXML><NOTE>odd</NOTE></BWFXML>"
adtl = b"adtl" + chunk(b"labl", struct.pack("<I", 1) + b"Marker\0")
extra = chunk(b"cue ", cue) + chunk(b"smpl", smpl) + chunk(b"iXML", ixml) + \
        chunk(b"LIST", adtl) + chunk(b"LIST", info([(b"INAM", b"Chunks title"), (b"ISFT", b"odd")]))
data += extra
struct.pack_into("<I", data, 4, len(data) - 8)
open(sys.argv[2], "wb").write(data)
PY

# --- AIFF and AIFC ------------------------------------------------------

sox -D "$tmp/m8k.wav" -b 16 pcm16.aiff
ff -i "$tmp/m44k.wav" -c:a pcm_s24be pcm24-44100.aiff
ff -i "$tmp/m11k.wav" -c:a pcm_s8 pcm8-11025.aiff
# AIFC: little-endian PCM ("sowt"), 32-bit float ("fl32") and IMA ADPCM ("ima4").
ff -i "$tmp/m22k.wav" -c:a pcm_s16le sowt.aifc
ff -i "$tmp/m8k.wav" -c:a pcm_f32be fl32.aifc
ff -i "$tmp/m11k.wav" -c:a adpcm_ima_qt ima4.aifc
# Uncompressed AIFC by sox, whose "COMM" names its compression.
sox -D "$tmp/m8k.wav" -t aifc none.aifc

# An "ID3 " chunk by mutagen, and one by ffmpeg.
cp pcm16.aiff id3.aiff
py - id3.aiff <<'PY'
import sys
from mutagen.aiff import AIFF
from mutagen.id3 import TIT2, TPE1, TALB, TDRC, TRCK
f = AIFF(sys.argv[1])
f.add_tags()
f.tags.add(TIT2(encoding=3, text="AIFF title"))
f.tags.add(TPE1(encoding=3, text="AIFF artist"))
f.tags.add(TALB(encoding=3, text="AIFF album"))
f.tags.add(TDRC(encoding=3, text="2019"))
f.tags.add(TRCK(encoding=3, text="2"))
f.save()
PY
ff -i "$tmp/m8k.wav" -c:a pcm_s16le -write_id3v2 1 -id3v2_version 3 -metadata title="ffmpeg AIFC title" \
  -metadata artist="ffmpeg artist" id3-ffmpeg.aifc
