#!/usr/bin/env bash
# Writes the MP3 files of the length tests into the folder given as $1: each some seconds
# long, so that a length computed the wrong way (tags counted as audio, a VBR stream taken
# for CBR at its first frame's bitrate, a false frame sync in junk) is off by more than a
# second. Audio: sox, lame. Tags: mutagen (Debian's /usr/bin/python3) and hand-built bytes.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
# Silence, noise, silence: a VBR encoder gives 32 kbit/s frames first, then far larger ones.
sox -R -n -r 44100 -c 1 quiet.wav trim 0 3
sox -R -n -r 44100 -c 1 loud.wav synth 6 whitenoise vol 0.5
sox -R quiet.wav loud.wav quiet.wav signal.wav
lame --quiet -V 4 signal.wav vbr_xing.mp3           # Xing header with frame count
lame --quiet -V 4 -t signal.wav vbr_noheader.mp3    # no Xing/Info header at all
lame --quiet -b 128 -t signal.wav cbr.mp3           # CBR without header
rm -f quiet.wav loud.wav signal.wav

/usr/bin/python3 - <<'PY'
import struct
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2

def syncsafe(n): return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def id3(version, title, padding):
    body = b"TIT2" + (syncsafe if version == 4 else lambda n: n.to_bytes(4, "big"))(len(title) + 1) \
        + b"\0\0\0" + title.encode() + b"\0" * padding
    return b"ID3" + bytes([version, 0, 0]) + syncsafe(len(body)) + body
def v1(title):
    return b"TAG" + title.encode().ljust(30, b" ") + b" " * 94 + b"\xff"
def ape_items(items):
    return b"".join(struct.pack("<II", len(v), 0) + k.encode() + b"\0" + v for k, v in items)
def ape(items, header):
    data = ape_items(items)
    def block(is_header):
        f = (0xA0000000 if is_header else 0x80000000) if header else 0
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(data) + 32, len(items), f) + b"\0" * 8
    return (block(True) if header else b"") + data + block(False)

vbr = open("vbr_noheader.mp3", "rb").read()
cbr = open("cbr.mp3", "rb").read()
xing = open("vbr_xing.mp3", "rb").read()

# Xing header whose flags lack the frame count: the length must be measured.
at = xing.index(b"Xing")
flags = int.from_bytes(xing[at + 4:at + 8], "big") & ~1
open("xing_nocount.mp3", "wb").write(xing[:at + 4] + flags.to_bytes(4, "big") + xing[at + 8:])

# A Fraunhofer VBRI header in a silent first frame before the VBR stream: 36 bytes into an
# MPEG-1 frame, version 1, delay, quality, byte count, frame count, empty table.
def frames_of(data):
    br = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    pos, n = 0, 0
    while pos + 4 <= len(data) and data[pos] == 0xFF and (data[pos + 1] & 0xE0) == 0xE0:
        pos += 144000 * br[data[pos + 2] >> 4] // 44100 + ((data[pos + 2] >> 1) & 1)
        n += 1
    return n
count = frames_of(vbr)
head = bytes([0xFF, 0xFB, 0x90, vbr[3]])            # 128 kbit/s, 44100 Hz, the stream's mode
vbri = b"VBRI" + struct.pack(">HHHIIHHHH", 1, 576, 75, len(vbr) + 417, count + 1, 0, 1, 4, 1)
frame = bytearray(417)
frame[0:4] = head
frame[36:36 + len(vbri)] = vbri
open("vbri.mp3", "wb").write(bytes(frame) + vbr)

# APEv2 with header before an ID3v1 tag (mutagen puts it there), and one without header.
cover = bytes(range(256)) * 192                       # 48 KB: three seconds at 128 kbit/s
open("ape.mp3", "wb").write(cbr + v1("ape"))
t = APEv2()
t["Title"] = "ape"
t["Cover Art (Front)"] = b"cover.jpg\0" + cover
t.save("ape.mp3")
open("ape_noheader.mp3", "wb").write(cbr + ape([("Cover", cover)], header=False))

# Lyrics3v2 between the audio and the ID3v1 tag.
lyrics = b"[00:01]" + b"la " * 16000
fields = b"IND00002" + b"10" + b"LYR" + b"%05d" % 48000 + lyrics[:48000]
block = b"LYRICSBEGIN" + fields
open("lyrics3.mp3", "wb").write(cbr + block + b"%06d" % len(block) + b"LYRICS200" + v1("lyrics"))

# Junk with a false frame sync (32 kbit/s, no frame after it) before the stream.
junk = bytearray(b"\x11" * 1500)
junk[200:204] = b"\xff\xfb\x10\xc4"
open("junk_false_sync.mp3", "wb").write(bytes(junk) + cbr)

# A second ID3v2 tag right after the first, its padding holding what looks like a frame.
second = bytearray(id3(4, "second", 48000))
second[2000:2004] = b"\xff\xfb\x10\xc4"
open("two_id3v2.mp3", "wb").write(id3(3, "first", 100) + bytes(second) + cbr)
PY
