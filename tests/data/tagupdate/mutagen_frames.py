#!/usr/bin/env python3
# Prints mutagen's view of every ID3v2 frame of a file, one line each, sorted: frame key,
# encoding and values (raw: no v2.3/v2.4 translation, ID3v1 not merged). Two files' outputs
# differ exactly in the frames whose content differs.
import sys
from mutagen.id3 import ID3

tag = ID3(sys.argv[1], translate=False, load_v1=False)
lines = []
for key, frame in tag.items():
    lines.append("%s\t%r" % (key, frame))
print("v2.%d" % tag.version[1])
for line in sorted(lines):
    print(line)
