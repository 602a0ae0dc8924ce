#!/bin/sh
# Regenerates the Ogg fixtures of this folder: about a second of a mono sine
# tone at a low rate, encoded and tagged by the real tools.
# Needs: ffmpeg, vorbis-tools (oggenc, vorbiscomment), opus-tools (opusenc),
# speex (speexenc), flac (flac, metaflac) and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
py() { /usr/bin/python3 "$@"; }

# One second at 8000 Hz for Vorbis, Speex and FLAC; Opus gets 16000 Hz input.
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -ac 1 "$tmp/mono8k.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=16000:duration=1" -ac 1 "$tmp/mono16k.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5" -ac 1 "$tmp/half8k.wav"
# An 8x8 PNG cover.
ff -f lavfi -i "color=c=red:s=8x8" -frames:v 1 "$tmp/cover.png"

# --- Vorbis -----------------------------------------------------------------

# oggenc with its own comments: 8000 Hz mono, 8000 samples.
oggenc -Q -q 0 -t "Vorbis Title" -a "Vorbis Artist" -l "Album" -d 2011 -N 7 \
  -G "Jazz" -c "DESCRIPTION=oggenc description" -o vorbis.ogg "$tmp/mono8k.wav"

# The same stream retagged by vorbiscomment (fields only, vendor kept).
cp vorbis.ogg vorbiscomment.ogg
vorbiscomment -w -t "TITLE=Replaced" -t "ARTIST=One" -t "ARTIST=Two" \
  -t "COMMENT=vorbiscomment comment" vorbiscomment.ogg

# mutagen: a METADATA_BLOCK_PICTURE front cover and a legacy COVERART field.
cp vorbis.ogg vorbis-pictures.ogg
py - vorbis-pictures.ogg "$tmp/cover.png" <<'PYEOF'
import sys, base64
from mutagen.oggvorbis import OggVorbis
from mutagen.flac import Picture
f = OggVorbis(sys.argv[1])
data = open(sys.argv[2], "rb").read()
p = Picture()
p.type = 3
p.mime = "image/png"
p.desc = "front"
p.width = 8
p.height = 8
p.depth = 24
p.data = data
f["METADATA_BLOCK_PICTURE"] = [base64.b64encode(p.write()).decode("ascii")]
f["COVERART"] = [base64.b64encode(data).decode("ascii")]
f["TITLE"] = ["Pictures"]
f.save()
PYEOF

# --- Opus -------------------------------------------------------------------

opusenc --quiet --bitrate 12 --title "Opus Title" --artist "Opus Artist" \
  --comment "TRACKNUMBER=3" --picture "3||opus cover||$tmp/cover.png" \
  "$tmp/mono16k.wav" opus.opus

# --- Speex ------------------------------------------------------------------

speexenc --quiet --title "Speex Title" --author "Speex Author" \
  --comment "DATE=2009" "$tmp/mono8k.wav" speex.spx

# --- Ogg FLAC ---------------------------------------------------------------

# Tags and a picture set by metaflac on a native file, then wrapped in Ogg by
# re-encoding, which carries the metadata over.
flac --silent -f -o "$tmp/native.flac" "$tmp/half8k.wav"
metaflac --set-tag="TITLE=FLAC Title" --set-tag="ARTIST=FLAC Artist" \
  --import-picture-from="3||flac cover||$tmp/cover.png" "$tmp/native.flac"
flac --silent -f --ogg -o flac.oga "$tmp/native.flac"

# --- several streams --------------------------------------------------------

# Two logical streams interleaved (Vorbis first, then Opus), by ffmpeg.
oggenc -Q -q 0 -t "Short" -o "$tmp/short.ogg" "$tmp/half8k.wav"
ff -i vorbis.ogg -i opus.opus -map 0:a -map 1:a -c copy multiplexed.ogg
# Two streams one after the other.
cat vorbis.ogg "$tmp/short.ogg" > chained.ogg
