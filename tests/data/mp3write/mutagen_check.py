#!/usr/bin/python3
"""Reads a file's ID3v2 tag with mutagen and compares it with expected values.

usage: mutagen_check.py FILE [KEY=VALUE]...
KEY is "version" (3 or 4), a text frame id (TIT2, TYER, ...), COMM (the text of every
COMM frame), COMMDESC (their descriptions), WXXX (the URL) or count:ID (how many such
frames). Text in encoding 0 is CP932 as far as this program is concerned; mutagen reads
it as ISO-8859-1, so it is turned back into bytes and decoded as CP932 here.
Prints one line per mismatch and exits 1 when there was any.
"""
import sys
from mutagen.id3 import ID3

def text(frame, value):
    if frame.encoding == 0:
        return value.encode("latin1").decode("cp932", errors="replace")
    return value

def main():
    tag = ID3(sys.argv[1], translate=False, v2_version=3)
    bad = []
    for arg in sys.argv[2:]:
        key, _, want = arg.partition("=")
        if key == "version":
            got = str(tag.version[1])
        elif key.startswith("count:"):
            got = str(len(tag.getall(key[6:])))
        elif key in ("COMM", "COMMDESC"):
            frames = tag.getall("COMM")
            got = "|".join(text(f, "\0".join(f.text) if key == "COMM" else f.desc) for f in frames)
        elif key == "WXXX":
            got = "|".join(f.url for f in tag.getall("WXXX"))
        else:
            frames = tag.getall(key)
            got = "|".join(text(f, "\0".join(str(t) for t in f.text)) for f in frames)
        if got != want:
            bad.append("%s: got %r want %r" % (key, got, want))
    for line in bad:
        print(line)
    sys.exit(1 if bad else 0)

main()
