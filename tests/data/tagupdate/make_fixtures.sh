#!/usr/bin/env bash
# Regenerates the tag-update fixtures: the same short MP3 tagged by the other programs our
# users' libraries come from (mutagen, eyeD3, id3v2/id3lib, kid3-cli, ffmpeg) and by hand
# as a Japanese Windows tagger writes (CP932 under encoding 0). Every file is a few KB.
# The tag-update tests edit one field of each and compare every other frame byte for byte.
set -euo pipefail
cd "$(dirname "$0")"
PY=/usr/bin/python3
audio=../mp3/cbr128.mp3
export LANG=C.UTF-8

# mutagen, v2.4: several values in one frame, an iTunes-style set of COMM frames, a cover,
# lyrics and a user text frame.
cp $audio mutagen_itunes.mp3
$PY - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, TCON, COMM, APIC, USLT, TXXX, TALB, TRCK, WXXX
t = ID3()
t.add(TIT2(encoding=3, text="タイトル"))
t.add(TPE1(encoding=3, text=["歌手A", "歌手B"]))
t.add(TCON(encoding=3, text=["Rock", "J-Pop"]))
t.add(TALB(encoding=1, text="Album"))
t.add(TRCK(encoding=0, text="3/12"))
t.add(COMM(encoding=0, lang="eng", desc="iTunNORM", text=" 00000A1B 00000B2C 00003F4D 00004E5F"))
t.add(COMM(encoding=3, lang="jpn", desc="", text="ユーザーのコメント"))
t.add(COMM(encoding=0, lang="eng", desc="iTunSMPB", text=" 00000000 00000210 000007E4 0000000000014ADC"))
t.add(COMM(encoding=0, lang="eng", desc="iTunPGAP", text="0"))
t.add(WXXX(encoding=0, desc="", url="http://example.com/user"))
t.add(WXXX(encoding=0, desc="shop", url="http://example.com/shop"))
t.add(USLT(encoding=1, lang="jpn", desc="", text="歌詞の一行目\n二行目"))
t.add(TXXX(encoding=3, desc="REPLAYGAIN_TRACK_GAIN", text="-6.5 dB"))
t.add(APIC(encoding=0, mime="image/png", type=3, desc="", data=b"\x89PNG\r\n\x1a\n" + bytes(range(256))))
t.save("mutagen_itunes.mp3", v2_version=4)
PY

# mutagen, v2.3 with Latin-1 text under encoding 0 (what Western taggers write).
cp $audio mutagen_latin1.mp3
$PY - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCOM, COMM, TYER
t = ID3()
t.add(TIT2(encoding=0, text="Déjà vu"))
t.add(TPE1(encoding=0, text="Beyoncé"))
t.add(TALB(encoding=0, text="Mañana"))
t.add(TCOM(encoding=0, text="Björk"))
t.add(COMM(encoding=0, lang="eng", desc="", text="Ça va, Motörhead"))
t.add(TYER(encoding=0, text="2003"))
t.save("mutagen_latin1.mp3", v2_version=3)
PY

# eyeD3, v2.3 in Latin-1, with an ID3v1 tag.
cp $audio eyed3_latin1.mp3
eyeD3 -Q --to-v2.3 --encoding latin1 -a "Sigur Rós" -t "Hoppípolla" -A "Takk..." -Y 2005 \
  -c "eyeD3 comment" --text-frame "TCOM:Jónsi" eyed3_latin1.mp3 >/dev/null
eyeD3 -Q --to-v1.1 -a "Sigur Ros" -t "Hoppipolla" -A "Takk" -n 2 eyed3_latin1.mp3 >/dev/null 2>&1 || true

# id3v2 (id3lib): v2.3 and v1.1 at once, Latin-1.
cp $audio id3lib.mp3
id3v2 -a "Motörhead" -t "Ace of Spades" -A "Ace of Spades" -y 1980 -T 1 -c "id3lib comment" -g 9 id3lib.mp3

# kid3-cli: v2.4 tag (its default), UTF-8.
cp $audio kid3.mp3
kid3-cli -c "set title 'キッド'" -c "set artist 'Kid Artist'" -c "set album 'アルバム'" \
  -c "set comment 'kid3 comment'" -c "set date 2011" kid3.mp3

# ffmpeg: v2.3 (its default for MP3), with a TSSE frame of its own.
ffmpeg -v error -y -i $audio -c copy -id3v2_version 3 -metadata title="FFmpeg タイトル" \
  -metadata artist="Ärtist" -metadata comment="ffmpeg comment" ffmpeg.mp3

# A Japanese Windows tagger: v2.3, CP932 bytes under encoding 0, and an ID3v1 tag in CP932.
cp $audio cp932.mp3
$PY - <<'PY'
import struct
def frame(fid, body):
    return fid.encode() + struct.pack(">I", len(body)) + b"\0\0" + body
def text(fid, s):
    return frame(fid, b"\0" + s.encode("cp932"))
frames = (text("TIT2", "日本語のタイトル") + text("TPE1", "ｱｰﾃｨｽﾄ 半角") + text("TALB", "アルバム名")
          + text("TYER", "1999") + frame("COMM", b"\0jpn\0" + "コメントです".encode("cp932")))
body = frames + b"\0" * 64
size = len(body)
syncsafe = bytes([(size >> 21) & 0x7f, (size >> 14) & 0x7f, (size >> 7) & 0x7f, size & 0x7f])
audio = open("../mp3/cbr128.mp3", "rb").read()
def v1(s, n):
    b = s.encode("cp932")[:n]
    return b + b"\0" * (n - len(b))
tag1 = b"TAG" + v1("日本語のタイトル", 30) + v1("アーティスト", 30) + v1("アルバム", 30) + b"1999" \
       + v1("コメント", 28) + b"\0" + bytes([5]) + bytes([12])
open("cp932.mp3", "wb").write(b"ID3\x03\x00\x00" + syncsafe + body + audio + tag1)
PY
