#!/usr/bin/python3
"""Writes an MP3 file whose ID3v2.3 tag declares a huge APIC frame, for the memory
figures of the reader and the player (nothing of it is committed).

usage: make_huge_tag.py OUT [PICTURE_MB] [--unsync] [--padding BYTES]

The picture's bytes are left as a hole (a sparse file), so the file costs no disk space
whatever its size: TIT2 "Huge cover", an APIC frame of PICTURE_MB million bytes (image/jpeg, front
cover), TPE1 "After the cover", then 40 frames of MPEG-1 Layer III at 128 kbit/s.
With --unsync the tag is marked unsynchronised (its bytes need no change: the hole is
all zeros). With --padding the tag ends in that many zero bytes of padding.
"""
import struct
import sys


def frame(frame_id, body):
    return frame_id + struct.pack(">I", len(body)) + b"\0\0" + body


def main():
    out = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 and not sys.argv[2].startswith("-") else 256
    unsync = "--unsync" in sys.argv
    padding = int(sys.argv[sys.argv.index("--padding") + 1]) if "--padding" in sys.argv else 0
    picture = megabytes * 1000 * 1000  # a tag size is 28 bits: 256 MiB would not fit
    apic_head = b"\0image/jpeg\0\x03\0"
    before = frame(b"TIT2", b"\0Huge cover")
    apic_header = b"APIC" + struct.pack(">I", len(apic_head) + picture) + b"\0\0" + apic_head
    after = frame(b"TPE1", b"\0After the cover") + b"\0" * padding
    body_size = len(before) + len(apic_header) + picture + len(after)
    size = bytes((body_size >> s) & 0x7F for s in (21, 14, 7, 0))
    header = b"ID3\3\0" + bytes([0x80 if unsync else 0]) + size
    mpeg = (b"\xff\xfb\x90\x44" + b"\0" * 413) * 40  # 417 bytes a frame
    with open(out, "wb") as f:
        f.write(header + before + apic_header)
        f.seek(picture, 1)  # the picture: a hole
        f.write(after + mpeg)


if __name__ == "__main__":
    main()
