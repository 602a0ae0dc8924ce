#!/bin/sh
# Rebuilds the ID3v2 fixtures of this folder.  Every file is a tiny silent
# MP3 (0.3 s, 32 kb/s, about 1.5 KiB) with one tag in front, written by the
# tagger named in its file name.  Tags that no installed tagger writes
# (ID3v2.2, unsynchronisation, compression, extended headers, plain 2.4
# sizes, back-to-back tags) come from make_raw_tags.py.
#
# Needs: lame, id3v2, eyeD3, ffmpeg and /usr/bin/python3 with mutagen.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The carrier: 0.3 s of digital silence, no tag.
head -c 13230 /dev/zero > "$tmp/silence.raw"
lame --quiet -r -s 22.05 -m m --bitwidth 16 -b 32 -t "$tmp/silence.raw" carrier.mp3 2>/dev/null

UTITLE='Ünïcødé ☃'

# id3v2 (id3lib): version 2.3, Latin-1, numeric genre "(17)", TYER/TDAT/TIME.
cp carrier.mp3 id3v2tool_v23.mp3
id3v2 -2 -t "Title" -a "Artist" -A "Album" -y 2004 -T 3/12 -g 17 -c "A comment" \
  --TDAT 1206 --TIME 1030 --TPOS 1/2 --TXXX "mydesc:myval" \
  --WOAR "http://example.com/a" id3v2tool_v23.mp3 >/dev/null

# lame: version 2.3 in Latin-1 and in UTF-16 with byte-order mark.
lame --quiet -r -s 22.05 -m m --bitwidth 16 -b 32 -t --id3v2-only --id3v2-latin1 \
  --tt "Café" --ta "Artist" --tl "Album" --ty 2004 --tn 3/12 --tg Rock \
  --tc "Latin comment" "$tmp/silence.raw" lame_v23_latin1.mp3 2>/dev/null
lame --quiet -r -s 22.05 -m m --bitwidth 16 -b 32 -t --id3v2-only --id3v2-utf16 \
  --tt "Grüße ☃" --ta "Ärtist" --tl "Album" --ty 2004 --tn 3/12 --tg Rock \
  --tc "Çomment" "$tmp/silence.raw" lame_v23_utf16.mp3 2>/dev/null

# eyeD3: version 2.4 in UTF-8, UTF-16BE and Latin-1, version 2.3 in UTF-16.
eyed3() {
  out=$1; shift
  cp carrier.mp3 "$out"
  eyeD3 -Q --no-config "$@" -a "Ärtist" -A "Albüm" -n 3 -N 12 -d 1 -D 2 -G Rock \
    --recording-date 2004-06-12T10:30 -c "Çomment" \
    --user-text-frame "MusicBrainz Album Id:abc" \
    --url-frame "WOAR:http://example.com/a" "$out" >/dev/null 2>&1
}
eyed3 eyed3_v24_utf8.mp3 --to-v2.4 --encoding utf8 -t "$UTITLE"
eyed3 eyed3_v24_utf16be.mp3 --to-v2.4 --encoding utf16-be -t "$UTITLE"
eyed3 eyed3_v24_latin1.mp3 --to-v2.4 --encoding latin1 -t "Tïtle"
eyed3 eyed3_v23_utf16.mp3 --to-v2.3 --encoding utf16 -t "$UTITLE"

# ffmpeg: version 2.3 (UTF-16 where needed) and 2.4 (UTF-8).
for v in 3 4; do
  ffmpeg -hide_banner -loglevel error -i carrier.mp3 -c copy -map_metadata -1 \
    -metadata title="$UTITLE" -metadata artist="Plain Artist" \
    -metadata album="Albüm" -metadata album_artist="Various" \
    -metadata date=2004 -metadata track=3/12 -metadata disc=1/2 \
    -metadata genre=Rock -metadata composer="Cömposer" \
    -metadata "CUSTOM KEY=custom value" \
    -id3v2_version $v -write_id3v1 0 -write_xing 0 -y ffmpeg_v2$v.mp3
done

# mutagen: involved people (TIPL/TMCL in 2.4, IPLS in 2.3).
/usr/bin/python3 - <<'EOF'
import shutil
from mutagen.id3 import ID3, TIT2, TPE1, TIPL, TMCL, TDRC
for version in (3, 4):
    name = "mutagen_v2%d_people.mp3" % version
    shutil.copy("carrier.mp3", name)
    tag = ID3()
    tag.add(TIT2(encoding=3, text=["People"]))
    tag.add(TPE1(encoding=3, text=["Band"]))
    tag.add(TDRC(encoding=3, text=["2004-06-12"]))
    tag.add(TIPL(encoding=3, people=[["PRODUCER", "P1"], ["ENGINEER", "E1"]]))
    tag.add(TMCL(encoding=3, people=[["guitar", "G1"], ["drums", "D1"]]))
    if version == 3:
        tag.update_to_v23()
    tag.save(name, v2_version=version, v1=0, padding=lambda info: 64)
EOF

/usr/bin/python3 make_raw_tags.py carrier.mp3

rm -f carrier.mp3
