#!/usr/bin/env python3
"""Writes the legacy-text and conversion fixtures of this folder byte by byte.

Each file is four silent MPEG-1 Layer III frames with the tags of one case:
  v22_itunes.mp3    ID3v2.2 tag as old iTunes versions wrote it: cover (PIC), comments
                    (COM, one of them iTunNORM), lyrics, album artist, disc, compilation,
                    BPM, grouping, sort names, RVA, TDA, TXX, WXX, UFI, CNT, POP, and CP932
                    text in encoding 0
  v22_no_form.mp3   ID3v2.2 tag with a CRM frame, which has no ID3v2.3 form
  v1_only_cp932.mp3 ID3v1 tag only, CP932 text ("ロビンソン")
  v1_cut_cp932.mp3  ID3v1 title cut at byte 30 inside a CP932 character by another tagger
  v1_cut_utf8.mp3   ID3v1 title cut at byte 30 inside a UTF-8 character
  v1_ascii.mp3      ID3v1 tag with ASCII text only
  gbk_v23.mp3       ID3v2.3 encoding-0 frames and ID3v1 in GBK (simplified Chinese)
Run it from anywhere; it writes next to itself. Standard library only.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def audio():
    # MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417-byte frames of silence.
    frame = b"\xff\xfb\x90\x44" + bytes(417 - 4)
    return frame * 4


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def v22_frame(fid, body):
    assert len(fid) == 3
    return fid.encode("ascii") + struct.pack(">I", len(body))[1:] + body


def v23_frame(fid, body):
    return fid.encode("ascii") + struct.pack(">I", len(body)) + b"\x00\x00" + body


def tag(version, frames, padding=64):
    body = frames + bytes(padding)
    return b"ID3" + bytes([version, 0, 0]) + syncsafe(len(body)) + body


def id3v1(title=b"", artist=b"", album=b"", year=b"", comment=b"", track=0, genre=255):
    def field(s, n):
        return s[:n] + b" " * (n - len(s[:n]))
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
            field(comment, 28) + b"\x00" + bytes([track]) + bytes([genre]))


def cp932(s):
    return s.encode("cp932")


def utf16(s):
    return b"\xff\xfe" + s.encode("utf-16-le")


def text22(fid, s, encoding=0):
    if encoding == 0:
        return v22_frame(fid, b"\x00" + cp932(s))
    return v22_frame(fid, b"\x01" + utf16(s) + b"\x00\x00")


# A tiny PNG-like body: the bytes are kept, not decoded.
PICTURE = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) + b"\xff\x00\xff\xe0" * 8


def v22_itunes_frames():
    return b"".join([
        text22("TT2", "ロビンソン"),
        text22("TP1", "スピッツ"),
        text22("TAL", "ハチミツ"),
        text22("TP2", "スピッツ", encoding=1),
        text22("TYE", "1995"),
        text22("TDA", "0504"),
        text22("TRK", "3/11"),
        text22("TPA", "1/1"),
        text22("TCO", "(13)"),
        text22("TCP", "1"),
        text22("TBP", "132"),
        text22("TT1", "名曲集"),
        text22("TT3", "アルバム版"),
        text22("TS2", "スピッツ"),
        text22("TSA", "ハチミツ"),
        text22("TSC", "クサノマサムネ"),
        text22("TSP", "スピッツ"),
        text22("TST", "ロビンソン"),
        text22("TCM", "草野正宗"),
        text22("TEN", "iTunes v4.5"),
        v22_frame("COM", b"\x00eng\x00" + cp932("よく聴く曲")),
        v22_frame("COM", b"\x00engiTunNORM\x00 0000044E 00000430 00003A7E 00003A5F"),
        v22_frame("ULT", b"\x01jpn" + utf16("") + b"\x00\x00" + utf16("誰も触われない二人だけの国") + b"\x00\x00"),
        v22_frame("TXX", b"\x00" + cp932("気分") + b"\x00" + cp932("穏やか")),
        v22_frame("WXX", b"\x00home\x00http://example.com/spitz"),
        v22_frame("UFI", b"http://example.org/id\x00" + bytes(range(16))),
        v22_frame("CNT", b"\x00\x00\x01\x02"),
        v22_frame("POP", b"user@example.com\x00\xc4\x00\x00\x00\x07"),
        v22_frame("RVA", b"\x03\x10\x01\x00\x01\x00\x00\x00\x00\x00"),
        v22_frame("PIC", b"\x00PNG\x03" + cp932("表紙") + b"\x00" + PICTURE),
    ])


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    write("v22_itunes.mp3", tag(2, v22_itunes_frames()) + audio())
    write("v22_no_form.mp3",
          tag(2, text22("TT2", "Title") + v22_frame("CRM", b"owner\x00\x00\x04" + b"\x01\x02\x03\x04") +
              text22("TP1", "Artist")) + audio())
    write("v1_only_cp932.mp3", audio() + id3v1(cp932("ロビンソン"), cp932("スピッツ"), cp932("ハチミツ"), b"1995",
                                                track=3, genre=13))
    # Another tagger cut each field at byte 30, in the middle of a character.
    cut = cp932("A 世界に一つだけの花 シングル・ヴァージョン")[:30]
    assert len(cut) == 30
    write("v1_cut_cp932.mp3", audio() + id3v1(cut, cp932("SMAP"), cp932("世界に一つだけの花")))
    cut8 = "桜坂 (アコースティック・バージョン)".encode("utf-8")[:30]
    write("v1_cut_utf8.mp3", audio() + id3v1(cut8, "福山雅治".encode("utf-8")))
    write("v1_ascii.mp3", audio() + id3v1(b"Old Title", b"Old Artist", b"Old Album", b"2001"))
    gbk = lambda s: s.encode("gbk")
    write("gbk_v23.mp3",
          tag(3, v23_frame("TIT2", b"\x00" + gbk("月亮代表我的心")) + v23_frame("TPE1", b"\x00" + gbk("邓丽君")) +
              v23_frame("TALB", b"\x00" + gbk("岛国之情歌第四集"))) +
          audio() + id3v1(gbk("月亮代表我的心"), gbk("邓丽君")))


if __name__ == "__main__":
    main()
