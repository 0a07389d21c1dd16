#!/usr/bin/python3
# Prints what mutagen reads from the ID3v2 tag of each file, one "field<TAB>value" line per
# CMp3Info field and a "--" line after each file. Values escape backslash and line breaks.
import sys
from mutagen.id3 import ID3, ID3NoHeaderError

TEXT = {"v2Title": "TIT2", "v2Artist": "TPE1", "v2Album": "TALB", "v2Genre": "TCON",
        "v2Track": "TRCK", "v2Composer": "TCOM", "v2OrigArtist": "TOPE",
        "v2Copyright": "TCOP", "v2EncodedBy": "TENC"}

def first(frames, attr="text"):
    if not frames:
        return ""
    value = getattr(frames[-1], attr)
    return str(value[0]) if isinstance(value, list) else str(value)

def out(name, value):
    value = str(value).replace("\\", "\\\\").replace("\n", "\\n")
    print(f"{name}\t{value}")

for path in sys.argv[1:]:
    try:
        tag = ID3(path, translate=False, load_v1=False)
    except ID3NoHeaderError:
        print("--")
        continue
    out("v2Version", tag.version[1])
    out("v2TagSize", tag.size)
    for field, fid in TEXT.items():
        out(field, first(tag.getall(fid)))
    out("v2Year", first(tag.getall("TDRC")) or first(tag.getall("TYER")))
    out("v2Comment", first(tag.getall("COMM")))
    out("v2Url", first(tag.getall("WXXX"), "url"))
    print("--")
