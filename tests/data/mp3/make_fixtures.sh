#!/usr/bin/env bash
# Regenerates the MP3 fixtures of the mp3 tests in this folder from synthesised tones.
# Audio: sox, lame, twolame. Tags: mutagen (Debian's /usr/bin/python3), ffmpeg, and
# hand-built byte layouts for the forms no tagger writes any more (v2.2, unsynchronised,
# big-endian UTF-16, sizes in the wrong form). Every file stays a few KB.
set -euo pipefail
cd "$(dirname "$0")"
PY=/usr/bin/python3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox -n -r 44100 -c 2 "$tmp/stereo.wav" synth 0.2 sine 440 vol 0.5
sox -n -r 44100 -c 1 "$tmp/mono.wav" synth 1.5 sine 440 vol 0.3

# Stream forms.
lame --quiet -t -b 128 "$tmp/stereo.wav" cbr128.mp3                     # MPEG-1 joint stereo, no Info
lame --quiet -t -b 128 -m s -p "$tmp/stereo.wav" cbr128_crc.mp3          # stereo, CRC
lame --quiet -V 9 --resample 44.1 "$tmp/mono.wav" vbr.mp3                # MPEG-1 mono Xing
lame --quiet -V 9 --resample 44.1 -p "$tmp/mono.wav" vbr_mono_crc.mp3    # Xing 23 bytes in
lame --quiet -b 320 "$tmp/stereo.wav" info320.mp3                        # "Info" at 320
lame --quiet -b 192 "$tmp/stereo.wav" info192.mp3                        # "Info" at 192
lame --quiet -V 9 --resample 22.05 "$tmp/mono.wav" mpeg2_mono.mp3        # MPEG-2 Xing after 9 bytes
lame --quiet -t -b 8 --resample 8 "$tmp/mono.wav" mpeg25.mp3             # MPEG-2.5 CBR
twolame --quiet -b 128 "$tmp/stereo.wav" layer2.mp3                 # Layer II
{ head -c 4094 /dev/zero; cat cbr128.mp3; } > junk4094.mp3
{ head -c 4095 /dev/zero; cat cbr128.mp3; } > junk4095.mp3

# Tags written by mutagen and ffmpeg (the oracle tests read these back with mutagen).
cp cbr128.mp3 mutagen_v24.mp3
mid3v2 -t "日本語のタイトル" -a "アーティスト" -A "Album ü" -y 2007 -g "Rock" -T "3/12" \
  -c "desc:$(printf 'long comment %.0s' {1..25}):eng" --TCOM "作曲者" --TOPE "Original" \
  --TCOP "(C) 2007" --TENC "encoder" --WXXX "home:http://example.com/a" mutagen_v24.mp3
cp cbr128.mp3 mutagen_v23.mp3
cp cbr128.mp3 cover_art.mp3
$PY - <<'EOF'
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TYER, TCON, COMM, TRCK, TCOM, WXXX, APIC
t = ID3()
t.add(TIT2(encoding=1, text="日本語 ÿ title"))
t.add(TPE1(encoding=0, text="Latin artist"))
t.add(TALB(encoding=1, text="アルバム" * 40))   # over 255 bytes
t.add(TYER(encoding=0, text="1999"))
t.add(TCON(encoding=0, text="(13)"))
t.add(COMM(encoding=1, lang="jpn", desc="d", text="コメント"))
t.add(TRCK(encoding=0, text="7"))
t.add(TCOM(encoding=1, text="作曲"))
t.add(WXXX(encoding=1, desc="home", url="http://example.org/"))
t.save("mutagen_v23.mp3", v2_version=3)
art = ID3()
art.add(TIT2(encoding=3, text="with cover"))
art.add(APIC(encoding=0, mime="image/png", type=3, desc="",
             data=bytes(range(256)) * 8 + b"\xff\xe0\xff\x00" * 64))
art.add(TPE1(encoding=3, text="after the picture"))
art.save("cover_art.mp3", v2_version=4)
EOF
for v in 3 4; do
  ffmpeg -v error -y -i cbr128.mp3 -c copy -id3v2_version $v -write_id3v1 1 \
    -metadata title="ffmpeg タイトル" -metadata artist="ff artist" -metadata album="ff album" \
    -metadata date=2011 -metadata track=5 -metadata genre=Jazz -metadata comment="ff comment" \
    -metadata composer="ff composer" -metadata copyright="ff copyright" \
    -metadata encoded_by="ff encoder" ffmpeg_v2$v.mp3
done

# Hand-built tags.
$PY - <<'EOF'
def syncsafe(n): return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def be32(n): return n.to_bytes(4, "big")

def frame(fid, body, size_bytes, status=0, fmt=0):
    return fid.encode() + size_bytes(len(body)) + bytes([status, fmt]) + body

def tag(version, body, flags=0, padding=0):
    body += b"\0" * padding
    return b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body

def unsync(data):
    # Standard unsynchronisation: a zero after every 0xFF that precedes 0x00, a byte of
    # 0xE0 and above, or the end.
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] == 0 or data[i + 1] >= 0xE0):
            out.append(0)
    return bytes(out)

def v1(title, artist, album, year, comment, track, genre):
    def field(s, n): return s.encode("cp932").ljust(n, b" ")[:n]
    c = field(comment, 28) + b"\0" + bytes([track])
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + c + bytes([genre])

audio = open("cbr128.mp3", "rb").read()
def write(name, head=b"", tail=b""):
    open(name, "wb").write(head + audio + tail)

u16le = lambda s: b"\xff\xfe" + s.encode("utf-16-le")
u16be = lambda s: b"\xfe\xff" + s.encode("utf-16-be")

# v2.2: three-character frames; the ID3v1 tag of the same file still reads.
write("v22.mp3", tag(2, b"TT2" + (7).to_bytes(3, "big") + b"\0v2 two", padding=20),
      v1("v1 title", "v1 artist", "", "2001", "", 0, 17))

# CP932 ID3v1.1 with a track number, no ID3v2 tag.
write("id3v1_cp932.mp3", tail=v1("日本語の曲名", "歌手", "アルバム", "1998", "コメント", 7, 13))

# UTF-16 in every byte order, in a v2.4 tag: BOM FE FF, BOM FF FE, encoding 2 (no BOM).
frames = (frame("TIT2", b"\x01" + u16be("大きい"), syncsafe) +
          frame("TPE1", b"\x01" + u16le("小さい"), syncsafe) +
          frame("TALB", b"\x02" + "ビッグ".encode("utf-16-be"), syncsafe) +
          frame("COMM", b"\x01eng" + u16be("d") + b"\0\0" + u16be("BEコメント"), syncsafe))
write("utf16_orders.mp3", tag(4, frames, padding=32))

# v2.3 unsynchronised as a whole: frame sizes count the bytes before unsynchronisation.
pic = b"\x00image/jpeg\x00\x03\x00" + b"\xff\xd8\xff\xe0" * 40 + b"\xff\x00\xff"
frames = (frame("APIC", pic, be32) +
          frame("TIT2", b"\x01" + u16le("ÿÿ unsync"), be32) +
          frame("TPE1", b"\x00artist", be32))
write("v23_unsync.mp3", tag(3, unsync(frames + b"\0" * 16), flags=0x80))

# v2.4 unsynchronised frame by frame: sizes count the stored bytes.
def f24u(fid, body): return frame(fid, unsync(body), syncsafe, fmt=0x02)
frames = (f24u("APIC", pic) + f24u("TIT2", b"\x01" + u16le("ÿÿ v24")) + f24u("TPE1", b"\x03" + "アーティスト".encode()))
write("v24_unsync.mp3", tag(4, frames, flags=0x80, padding=16))

# Sizes in the other version's form, as some taggers wrote them; 300-byte frames.
long_title = "T" * 299
frames = frame("TIT2", b"\0" + long_title.encode(), syncsafe) + frame("TPE1", b"\0after", syncsafe)
write("v23_syncsafe_sizes.mp3", tag(3, frames, padding=10))
frames = frame("TIT2", b"\0" + long_title.encode(), be32) + frame("TPE1", b"\0after", be32)
write("v24_plain_sizes.mp3", tag(4, frames, padding=10))
EOF
ls -l ./*.mp3
