#!/usr/bin/python3
# Writes the fixtures of tags other programs write, byte by byte (standard library only):
# one small file per quirk, each with the same audio, a stream of silent MPEG-1 Layer III
# frames (32 kbit/s, 44.1 kHz, mono, 104 bytes each, 2.6 seconds). What every reader should
# see in them is the table in tests/mp3/ForeignTags_test.cpp.
import os

os.chdir(os.path.dirname(os.path.abspath(__file__)))

FRAME = b"\xff\xfb\x10\xc4" + bytes(100)   # side information and main data all zero: silence
AUDIO = FRAME * 100                         # 10,400 bytes: 2.6 s at 32 kbit/s


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def be32(n):
    return n.to_bytes(4, "big")


def frame(version, fid, body, status=0, fmt=0):
    size = syncsafe(len(body)) if version == 4 else be32(len(body))
    return fid.encode() + size + bytes([status, fmt]) + body


def tag(version, frames, flags=0, padding=0, declared=None):
    body = frames + bytes(padding)
    size = len(body) if declared is None else declared
    return b"ID3" + bytes([version, 0, flags]) + syncsafe(size) + body


def latin1(text):
    return b"\x00" + text.encode("latin-1")


def utf16(text):
    return b"\x01\xff\xfe" + text.encode("utf-16-le") + b"\x00\x00"


def utf8(text, bom=False):
    return b"\x03" + (b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8")


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# The extended-header flag set, but the frames start right after the tag header.
write("ext_flag_no_ext_header.mp3",
      tag(3, frame(3, "TIT2", latin1("Flagged title")) + frame(3, "TPE1", latin1("Flagged artist")) +
          frame(3, "TALB", latin1("Flagged album")), flags=0x40, padding=64) + AUDIO)

# Empty frames (a header with size 0) before the real ones, in UTF-16, as old Windows media
# players write them.
write("empty_frames_first.mp3",
      tag(3, frame(3, "TENC", b"") + frame(3, "WXXX", b"") + frame(3, "TCOP", b"") +
          frame(3, "TIT2", utf16("Title after empties")) + frame(3, "TPE1", utf16("Artist after empties")) +
          frame(3, "TALB", utf16("Album")), padding=64) + AUDIO)

# Two frames of one kind: two artists, each in its own TPE1 frame.
write("two_tpe1.mp3",
      tag(3, frame(3, "TIT2", latin1("Duet")) + frame(3, "TPE1", latin1("First Singer")) +
          frame(3, "TALB", latin1("Pairs")) + frame(3, "TPE1", latin1("Second Singer")), padding=64) + AUDIO)

# A UTF-8 byte-order mark at the start of UTF-8 frames (title and comment), none in the artist.
write("utf8_bom.mp3",
      tag(4, frame(4, "TIT2", utf8("BOM タイトル", bom=True)) + frame(4, "TPE1", utf8("No BOM")) +
          frame(4, "COMM", b"\x03eng\x00" + b"\xef\xbb\xbf" + "コメント".encode()), padding=64) + AUDIO)

# Junk before the audio holding a free-format sync pattern (MPEG-2, bitrate index 0, 16 kHz)
# with no second frame of that stream after it.
junk = bytearray(b"\x55" * 600)
junk[100:104] = b"\xff\xf3\x08\xc4"
write("free_format_junk.mp3", bytes(junk) + AUDIO)

# A tag whose size field reaches 1,000 bytes into the audio: its frames, 40 bytes of zero
# padding, then the first audio frames inside the declared tag.
frames = frame(3, "TIT2", latin1("Size into audio")) + frame(3, "TPE1", latin1("Long tag"))
write("tag_size_into_audio.mp3", tag(3, frames, padding=40, declared=len(frames) + 40 + 1000) + AUDIO)

# The same with a legacy (CP932, encoding 0) composer and 1 byte of padding: converting the
# composer to Unicode needs 2 bytes more than there is before the audio.
frames = (frame(3, "TIT2", latin1("Legacy into audio")) + frame(3, "TPE1", latin1("Long tag")) +
          frame(3, "TCOM", b"\x00" + "作曲者".encode("cp932")))
write("legacy_tag_into_audio.mp3", tag(3, frames, padding=1, declared=len(frames) + 1 + 1000) + AUDIO)

# A tag whose size reaches into the audio with no padding at all: the first audio frame
# starts right after the last tag frame.
frames = frame(3, "TIT2", latin1("Audio after frames")) + frame(3, "TPE1", latin1("No padding"))
write("frames_then_audio.mp3", tag(3, frames, declared=len(frames) + 1000) + AUDIO)
