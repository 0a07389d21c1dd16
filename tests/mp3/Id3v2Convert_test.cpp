#include "mp3/Id3v2Convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "FixtureFiles.h"
#include "WriterTestFiles.h"
#include "mp3/Id3v2Frames.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/TextCodec.h"

using namespace std::string_literals;
using id3v2convert::ConvertTag;
using id3v2convert::Status;
using id3v2convert::Target;

namespace {

std::string Frame(uint8_t version, const std::string& id, const std::string& payload, uint8_t status = 0,
                  uint8_t format = 0) {
    std::string f = id;
    const size_t n = payload.size();
    if (version == 4) {
        unsigned char b[4];
        id3v2::EncodeSyncsafe(uint32_t(n), b);
        f.append(reinterpret_cast<char*>(b), 4);
    } else {
        f += char(n >> 24), f += char(n >> 16), f += char(n >> 8), f += char(n);
    }
    return f + char(status) + char(format) + payload;
}

std::string Tag(uint8_t version, const std::string& frames, size_t padding = 64) {
    std::string t = "ID3"s + char(version) + '\0' + '\0';
    unsigned char b[4];
    id3v2::EncodeSyncsafe(uint32_t(frames.size() + padding), b);
    t.append(reinterpret_cast<char*>(b), 4);
    return t + frames + std::string(padding, '\0');
}

// The frames of a tag as id → payload, in order.
std::vector<std::pair<std::string, std::string>> Frames(const std::string& tag) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto header = id3v2::ParseTagHeader(tag.substr(0, 10));
    const std::string body = tag.substr(10, header->bodySize);
    id3v2::MemorySource source(body);
    id3v2::WalkFrames(source, *header, [&](const id3v2::FrameRef& ref) {
        out.emplace_back(ref.header.id, body.substr(ref.bodyOffset, ref.header.size));
        return true;
    });
    return out;
}

const std::string kCp932Title = "\x93\xfa\x96\x7b\x82\xcc\x89\xcc"s;  // 日本の歌
std::string SyncsafeBytes(size_t n) {
    return {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
}

const std::string kPriv = "owner\0\x00\xff\x01"s;

TEST(Id3v2Convert, LegacyFramesToUtf16InV23KeepingOtherFramesAndSize) {
    const std::string old = Tag(3, Frame(3, "TIT2", "\0"s + kCp932Title) + Frame(3, "PRIV", kPriv) +
                                       Frame(3, "TSSE", "\0Lavf"s) +
                                       Frame(3, "COMM", "\0jpn\0"s + kCp932Title + "\0"s, 0x40));
    const auto conv = ConvertTag(old, Target::V23Utf16, text::LegacyCodepage::Auto);
    ASSERT_EQ(conv.status, Status::Ok);
    ASSERT_TRUE(conv.changed);
    EXPECT_EQ(conv.legacy, text::LegacyText::Cp932);
    EXPECT_EQ(conv.tag.size(), old.size());  // fits: padded to the old size, so it changes in place
    const std::string utf16 = "\xff\xfe" + text::Utf8ToUtf16("日本の歌", false);
    const decltype(Frames(conv.tag)) want = {
        {"TIT2", "\x01" + utf16},
        {"PRIV", kPriv},
        {"TSSE", "\0Lavf"s},  // plain ASCII needs nothing
        {"COMM", "\x01jpn\0\0"s + utf16 + "\0\0"s},
    };
    EXPECT_EQ(Frames(conv.tag), want);
    EXPECT_EQ(conv.tag[10 + 10 + want[0].second.size() + 10 + kPriv.size() + 10 + 5 + 8], '\x40');  // COMM status
    ASSERT_EQ(conv.frames.size(), 2u);
    EXPECT_EQ(conv.frames[0].newText, "日本の歌");
}

TEST(Id3v2Convert, NothingToDoLeavesTheTagAlone) {
    const std::string ascii = Tag(3, Frame(3, "TIT2", "\0Song"s) + Frame(3, "TPE1", "\x01\xff\xfe" "A\0"s));
    for (auto legacy : {text::LegacyCodepage::Auto, text::LegacyCodepage::Latin1}) {
        const auto conv = ConvertTag(ascii, Target::V23Utf16, legacy);
        EXPECT_EQ(conv.status, Status::Ok);
        EXPECT_FALSE(conv.changed);
        EXPECT_TRUE(conv.tag.empty());
    }
    const std::string utf8 = Tag(4, Frame(4, "TIT2", "\x03" "日本"s));
    EXPECT_FALSE(ConvertTag(utf8, Target::V24Utf8, text::LegacyCodepage::Auto).changed);
}

TEST(Id3v2Convert, WesternTextAndForcedCodePage) {
    const std::string old = Tag(4, Frame(4, "TALB", "\0Am\xe9lie"s));
    auto conv = ConvertTag(old, Target::V24Utf8, text::LegacyCodepage::Auto);
    EXPECT_EQ(Frames(conv.tag)[0].second, "\x03" "Amélie");
    // CP932 bytes: detected as such, or read as Windows-1252 when that is forced.
    const std::string sojp = Tag(4, Frame(4, "TALB", "\0\x83\x5c\x83\x93\x83\x4f"s));  // ソング
    conv = ConvertTag(sojp, Target::V24Utf8, text::LegacyCodepage::Auto);
    EXPECT_EQ(Frames(conv.tag)[0].second, "\x03" "ソング");
    conv = ConvertTag(sojp, Target::V24Utf8, text::LegacyCodepage::Latin1);
    EXPECT_EQ(Frames(conv.tag)[0].second, "\x03" "ƒ\\ƒ“ƒO");
}

TEST(Id3v2Convert, VersionChangeCarriesDates) {
    const std::string v23 = Tag(3, Frame(3, "TYER", "\0" "2001"s) + Frame(3, "TDAT", "\0" "0302"s) +
                                       Frame(3, "TIME", "\0" "1415"s) + Frame(3, "TORY", "\0" "1999"s) +
                                       Frame(3, "TXXX", "\0d\0v"s, 0x40));
    auto conv = ConvertTag(v23, Target::V24Utf8, text::LegacyCodepage::Auto);
    ASSERT_TRUE(conv.changed);
    EXPECT_EQ(conv.tag[3], 4);
    const decltype(Frames(conv.tag)) want4 = {
        {"TDRC", "\0" "2001-02-03T14:15"s}, {"TDOR", "\0" "1999"s}, {"TXXX", "\0d\0v"s}};
    EXPECT_EQ(Frames(conv.tag), want4);
    EXPECT_EQ(conv.tag[10 + 10 + 17 + 10 + 5 + 8], '\x20');  // file-alter bit moved to v2.4's place

    conv = ConvertTag(conv.tag, Target::V23Utf16, text::LegacyCodepage::Auto);
    const decltype(Frames(conv.tag)) want3 = {{"TYER", "\0" "2001"s}, {"TDAT", "\0" "0302"s}, {"TIME", "\0" "1415"s},
                                              {"TORY", "\0" "1999"s}, {"TXXX", "\0d\0v"s}};
    EXPECT_EQ(conv.tag[3], 3);
    EXPECT_EQ(Frames(conv.tag), want3);
}

TEST(Id3v2Convert, RefusesWhatItCannotKeep) {
    const std::string compressed = Tag(3, Frame(3, "TIT2", "\0"s + kCp932Title, 0, 0x80));
    EXPECT_EQ(ConvertTag(compressed, Target::V23Utf16, text::LegacyCodepage::Auto).status, Status::UnsupportedFlags);
    // A compressed v2.2 tag's frames cannot be read.
    EXPECT_EQ(ConvertTag("ID3\x02\0\x40\0\0\0\0"s, Target::V23Utf16, text::LegacyCodepage::Auto).status,
              Status::UnsupportedFlags);
    EXPECT_EQ(ConvertTag("ID3\x03\0\0\0\0\x7f\x7f"s, Target::V23Utf16, text::LegacyCodepage::Auto).status,
              Status::NotConvertible);  // claims more bytes than there are
}

TEST(Id3v2Convert, GrowingTagGetsPadding) {
    const std::string old = Tag(3, Frame(3, "TIT2", "\0"s + kCp932Title), 0);
    const auto conv = ConvertTag(old, Target::V23Utf16, text::LegacyCodepage::Auto);
    EXPECT_EQ(conv.tag.size(), 10 + 10 + 1 + 10 + 1024u);
}

// A tag whose size field reaches into the audio, or whose frames the walk cannot pass whole:
// the converted or edited frames end before the first byte after the padding that is not
// zero, and every byte from there on stays at its offset; when they do not fit, or the tag
// cannot be walked whole, nothing is written (the refusal says why).
// A v2.4 tag with a footer whose body ends in bytes that are not padding: the converted tag
// (which has no footer) keeps the region's size and those bytes at their offsets, the old
// footer becomes padding, and a second conversion finds nothing to do. Frames that would
// leave fewer than four bytes of padding before the kept bytes are refused: a reader would
// take the kept bytes for a frame, or read the last frame's size another way.
TEST(Id3v2Convert, KeptBytesOfATagWithAFooterStopAtItsBody) {
    for (const size_t zeros : {4, 6, 8}) {  // the CP932 title grows by 4 bytes in UTF-8
        const std::string body = Frame(4, "COMM", "\0eng\0"s + kCp932Title) + std::string(zeros, '\0') +
                                 "\xa2\x15"s + std::string(3, '\0');
        std::string old = "ID3\x04\0\x10"s + SyncsafeBytes(body.size()) + body;
        old += "3DI" + old.substr(3, 7);
        const size_t keptAt = old.find("\xa2\x15"s);
        const auto conv = ConvertTag(old, Target::V24Utf8, text::LegacyCodepage::Auto);
        if (zeros < 8) {  // fewer than four bytes of padding would be left
            EXPECT_EQ(conv.status, Status::TailNotPadding);
            EXPECT_FALSE(conv.changed);
            continue;
        }
        ASSERT_EQ(conv.status, Status::Ok);
        ASSERT_TRUE(conv.changed);
        ASSERT_EQ(conv.tag.size(), old.size());
        EXPECT_EQ(conv.tag.substr(keptAt, 5), old.substr(keptAt, 5));
        EXPECT_EQ(conv.tag.substr(old.size() - 10), std::string(10, '\0')) << "the old footer is padding now";
        const auto again = ConvertTag(conv.tag, Target::V24Utf8, text::LegacyCodepage::Auto);
        EXPECT_EQ(again.status, Status::Ok);
        EXPECT_FALSE(again.changed);
    }
}

TEST(Id3v2Convert, BytesAfterThePaddingKeepTheirOffsetsOrTheTagIsRefused) {
    const std::string frames = Frame(3, "TIT2", "\0"s + kCp932Title) + Frame(3, "TPE1", "\0Artist"s);
    const std::string audio = "\xFF\xFB\x90\x44"s + std::string(96, '\x55');
    // The tag region: header, body, then the audio its size reaches into.
    auto intoAudio = [&](const std::string& body, uint8_t flags = 0) {
        return "ID3\x03\0"s + char(flags) + SyncsafeBytes(body.size() + audio.size()) + body + audio;
    };
    const id3v2convert::FrameEdit addAlbumArtist{{}, {{"TPE2", "\0AA"s}}, 3};
    const struct {
        const char* name;
        std::string tag;
        Status status;  // of the conversion and of the frame edit alike
    } cases[] = {
        {"the audio after 40 bytes of padding", intoAudio(frames + std::string(40, '\0')), Status::Ok},
        {"the audio after 1 byte of padding", intoAudio(frames + std::string(1, '\0')), Status::TailNotPadding},
        {"the audio right after the frames", intoAudio(frames), Status::UnreadableTag},
        {"bytes that are no frame after the frames", Tag(3, frames + "\x01\x02"s, 30), Status::UnreadableTag},
        {"a frame larger than the tag", Tag(3, frames + Frame(3, "TALB", "\0album"s).substr(0, 12), 0),
         Status::UnreadableTag},
        {"unsynchronised as a whole", intoAudio(frames + std::string(40, '\0'), 0x80), Status::TailNotPadding},
    };
    const size_t keptAt = 10 + frames.size() + 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto conv = ConvertTag(c.tag, Target::V23Utf16, text::LegacyCodepage::Auto);
        const auto edit = id3v2convert::EditTag(c.tag, addAlbumArtist);
        EXPECT_EQ(conv.status, c.status);
        EXPECT_EQ(edit.status, c.status);
        if (c.status != Status::Ok) {
            EXPECT_FALSE(conv.changed);
            EXPECT_FALSE(edit.changed);
            continue;
        }
        for (const auto* made : {&conv, &edit}) {
            ASSERT_TRUE(made->changed);
            ASSERT_EQ(made->tag.size(), c.tag.size());
            EXPECT_EQ(made->tag.substr(keptAt), c.tag.substr(keptAt));
        }
        EXPECT_EQ(Frames(conv.tag)[0].second, "\x01\xff\xfe" + text::Utf8ToUtf16("日本の歌", false));
        EXPECT_EQ(Frames(edit.tag).back(), std::make_pair("TPE2"s, "\0AA"s));
    }
    // A v2.2 tag by the same rules: its frames grow by four bytes each in v2.3.
    const std::string frame22 = "TT2\0\0\x09\0"s + kCp932Title;
    auto v22IntoAudio = [&](size_t padding) {
        const std::string body = frame22 + std::string(padding, '\0');
        return "ID3\x02\0\0"s + SyncsafeBytes(body.size() + audio.size()) + body + audio;
    };
    EXPECT_EQ(ConvertTag(v22IntoAudio(5), Target::V23Utf16, text::LegacyCodepage::Auto).status, Status::TailNotPadding);
    EXPECT_EQ(ConvertTag(v22IntoAudio(0), Target::V23Utf16, text::LegacyCodepage::Auto).status, Status::UnreadableTag);
    const std::string v22 = v22IntoAudio(40);
    const auto conv22 = ConvertTag(v22, Target::V23Utf16, text::LegacyCodepage::Auto);
    ASSERT_EQ(conv22.status, Status::Ok);
    ASSERT_EQ(conv22.tag.size(), v22.size());
    EXPECT_EQ(conv22.tag.substr(10 + frame22.size() + 40), audio);
}

// Frames of size 0 (old Windows media players write TENC, WXXX and TCOP so, before the
// others) are kept as they were, in their places; no conversion adds one.
TEST(Id3v2Convert, EmptyFramesAreKeptAsTheyWere) {
    const std::string empties = Frame(3, "TENC", "") + Frame(3, "WXXX", "") + Frame(3, "TCOP", "");
    const std::string old = Tag(3, empties + Frame(3, "TIT2", "\0"s + kCp932Title) + Frame(3, "TYER", "\0" "2001"s));
    const std::string utf16 = "\x01\xff\xfe" + text::Utf8ToUtf16("日本の歌", false);
    const struct {
        Target target;
        std::vector<std::pair<std::string, std::string>> want;
    } cases[] = {
        {Target::V23Utf16, {{"TENC", ""}, {"WXXX", ""}, {"TCOP", ""}, {"TIT2", utf16}, {"TYER", "\0" "2001"s}}},
        {Target::V24Utf8, {{"TENC", ""}, {"WXXX", ""}, {"TCOP", ""}, {"TIT2", "\x03" "日本の歌"s}, {"TDRC", "\0" "2001"s}}},
    };
    for (const auto& c : cases) {
        const auto conv = ConvertTag(old, c.target, text::LegacyCodepage::Auto);
        ASSERT_EQ(conv.status, Status::Ok);
        ASSERT_TRUE(conv.changed);
        EXPECT_EQ(Frames(conv.tag), c.want);
        EXPECT_FALSE(ConvertTag(conv.tag, c.target, text::LegacyCodepage::Auto).changed);
    }
    const auto edit = id3v2convert::EditTag(old, {{"TYER"}, {{"TPE2", "\0AA"s}}, 3});
    ASSERT_EQ(edit.status, Status::Ok);
    const decltype(Frames(edit.tag)) want = {
        {"TENC", ""}, {"WXXX", ""}, {"TCOP", ""}, {"TIT2", "\0"s + kCp932Title}, {"TPE2", "\0AA"s}};
    EXPECT_EQ(Frames(edit.tag), want);
}

}  // namespace

namespace {

TEST(Id3v2Convert, FrameEditReplacesRemovesAndKeepsTheRest) {
    const std::string old = Tag(4, Frame(4, "TIT2", "\0Song"s) + Frame(4, "APIC", "\0image/png\0\x03\0PNGDATA"s) +
                                       Frame(4, "PRIV", kPriv) + Frame(4, "TPE2", "\0Old"s));
    id3v2convert::FrameEdit edit;
    edit.remove = {"PRIV"};
    edit.set = {{"TPE2", id3v2convert::TextFramePayload(4, "歌手")}, {"USLT", id3v2convert::LyricsPayload(4, "a")}};
    const auto conv = id3v2convert::EditTag(old, edit);
    ASSERT_TRUE(conv.changed);
    const decltype(Frames(conv.tag)) want = {{"TIT2", "\0Song"s},
                                             {"APIC", "\0image/png\0\x03\0PNGDATA"s},
                                             {"TPE2", "\x03歌手"s},
                                             {"USLT", "\0jpn\0a"s}};
    EXPECT_EQ(Frames(conv.tag), want);
    EXPECT_EQ(conv.tag.size(), old.size());
    // The same edit again: nothing to do.
    EXPECT_FALSE(id3v2convert::EditTag(conv.tag, edit).changed);
    const auto picture = id3v2convert::FindPicture(want[1].second);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->mime, "image/png");
    EXPECT_EQ(picture->type, 3);
    EXPECT_EQ(picture->size, 7u);
    // A file without a tag gets one of the chosen version, holding only the new frames.
    edit.newVersion = 3;
    const auto fresh = id3v2convert::EditTag("", edit);
    ASSERT_TRUE(fresh.changed);
    EXPECT_EQ(fresh.tag[3], 3);
    EXPECT_EQ(Frames(fresh.tag).size(), 2u);
    EXPECT_FALSE(id3v2convert::EditTag("", id3v2convert::FrameEdit{{"PRIV"}, {}, 3}).changed);
}

}  // namespace

namespace {

std::string V22Frame(const std::string& id, const std::string& payload) {
    const size_t n = payload.size();
    return id + char(n >> 16) + char(n >> 8) + char(n) + payload;
}

TEST(Id3v2Convert, V22FramesBecomeTheirV23FormsFrameByFrame) {
    const std::string picture = "\x89PNG\r\n\x1a\n\xff\x00\xff\xe0"s;
    const std::string rva = "\x03\x10\x01\x00\x01\x00\x00\x00\x00\x00"s;
    const std::string frames =
        V22Frame("TT2", "\0"s + kCp932Title) + V22Frame("TP2", "\0Band"s) + V22Frame("TPA", "\0" "1/2"s) +
        V22Frame("TCP", "\0" "1"s) + V22Frame("TBP", "\0" "120"s) + V22Frame("TT1", "\0Group"s) +
        V22Frame("TT3", "\0Sub"s) + V22Frame("TS2", "\0A"s) + V22Frame("TSA", "\0B"s) + V22Frame("TSC", "\0C"s) +
        V22Frame("TSP", "\0D"s) + V22Frame("TST", "\0E"s) + V22Frame("TDA", "\0" "0504"s) +
        V22Frame("TIM", "\0" "1230"s) + V22Frame("TOR", "\0" "1990"s) + V22Frame("RVA", rva) +
        V22Frame("COM", "\0engiTunNORM\0 0000044E"s) + V22Frame("COM", "\0jpn\0"s + kCp932Title) +
        V22Frame("ULT", "\0eng\0la la"s) + V22Frame("TXX", "\0mood\0calm"s) +
        V22Frame("WXX", "\0home\0http://example.com/"s) + V22Frame("UFI", "owner\0\x01\x02"s) +
        V22Frame("CNT", "\0\0\0\x05"s) + V22Frame("POP", "a@b\0\xc4\0\0\0\x07"s) +
        V22Frame("PIC", "\0PNG\x03" "cover\0"s + picture);
    const std::string old = "ID3\x02\0\0"s + SyncsafeBytes(frames.size() + 32) + frames + std::string(32, '\0');
    const auto conv = ConvertTag(old, Target::V23Utf16, text::LegacyCodepage::Auto);
    ASSERT_EQ(conv.status, Status::Ok);
    ASSERT_TRUE(conv.changed);
    EXPECT_EQ(conv.tag[3], '\x03');
    const std::string utf16 = "\xff\xfe" + text::Utf8ToUtf16("日本の歌", false);
    const decltype(Frames(conv.tag)) want = {
        {"TIT2", "\x01" + utf16}, {"TPE2", "\0Band"s}, {"TPOS", "\0" "1/2"s}, {"TCMP", "\0" "1"s},
        {"TBPM", "\0" "120"s}, {"TIT1", "\0Group"s}, {"TIT3", "\0Sub"s}, {"TSO2", "\0A"s}, {"TSOA", "\0B"s},
        {"TSOC", "\0C"s}, {"TSOP", "\0D"s}, {"TSOT", "\0E"s}, {"TDAT", "\0" "0504"s}, {"TIME", "\0" "1230"s},
        {"TORY", "\0" "1990"s}, {"RVAD", rva},
        {"COMM", "\0engiTunNORM\0 0000044E"s},  // descriptions kept
        {"COMM", "\x01jpn\0\0"s + utf16},
        {"USLT", "\0eng\0la la"s}, {"TXXX", "\0mood\0calm"s}, {"WXXX", "\0home\0http://example.com/"s},
        {"UFID", "owner\0\x01\x02"s}, {"PCNT", "\0\0\0\x05"s}, {"POPM", "a@b\0\xc4\0\0\0\x07"s},
        {"APIC", "\0image/png\0\x03" "cover\0"s + picture},  // image format as MIME type, type and description kept
    };
    EXPECT_EQ(Frames(conv.tag), want);  // nothing added, nothing lost
    // The dry run names each frame with its old and new identifier.
    ASSERT_EQ(conv.frames.size(), want.size());
    EXPECT_EQ(conv.frames[0].id, "TT2");
    EXPECT_EQ(conv.frames[0].newId, "TIT2");
    EXPECT_EQ(conv.frames[0].newText, "日本の歌");
    EXPECT_EQ(conv.frames.back().id, "PIC");
    EXPECT_EQ(conv.frames.back().newText, "picture image/png type 3, " + std::to_string(picture.size()) + " bytes");

    // To v2.4 the dates merge as they do from v2.3.
    const auto v24 = ConvertTag("ID3\x02\0\0"s + SyncsafeBytes(26) + V22Frame("TYE", "\0" "1995"s) +
                                    V22Frame("TDA", "\0" "0504"s) + std::string(6, '\0'),
                                Target::V24Utf8, text::LegacyCodepage::Auto);
    ASSERT_EQ(v24.status, Status::Ok);
    const decltype(Frames(v24.tag)) dated = {{"TDRC", "\0" "1995-04-05"s}};
    EXPECT_EQ(Frames(v24.tag), dated);
}

// Empty v2.2 frames (size 0) before the real ones are walked over and kept, in their v2.3
// form, as empty frames are in v2.3 tags; the frames after them are converted.
TEST(Id3v2Convert, V22EmptyFramesAreKeptAndTheRestConverted) {
    const std::string frames = V22Frame("TEN", "") + V22Frame("PIC", "") + V22Frame("TT2", "\0Song"s) +
                               V22Frame("TP1", "\0Artist"s);
    const std::string old = "ID3\x02\0\0"s + SyncsafeBytes(frames.size() + 16) + frames + std::string(16, '\0');
    const auto conv = ConvertTag(old, Target::V23Utf16, text::LegacyCodepage::Auto);
    ASSERT_EQ(conv.status, Status::Ok);
    const decltype(Frames(conv.tag)) want = {{"TENC", ""}, {"APIC", ""}, {"TIT2", "\0Song"s}, {"TPE1", "\0Artist"s}};
    EXPECT_EQ(Frames(conv.tag), want);
    CMp3Info info;
    const std::string file = old + writertest::MakeStream(4);
    ASSERT_EQ(AnalyzeSource(info, id3v2::MemorySource(file), TagReadLevel::Full), AnalyzeResult::Ok);
    EXPECT_EQ(info.v2Title, "Song");
    EXPECT_EQ(info.v2Artist, "Artist");
}

TEST(Id3v2Convert, V22FrameWithoutV23FormStopsTheConversionUnlessDropped) {
    const std::string frames = V22Frame("TT2", "\0Song"s) + V22Frame("CRM", "owner\0\0\x04\x01\x02\x03\x04"s) +
                               V22Frame("TP1", "\0Artist"s);
    const std::string old = "ID3\x02\0\0"s + SyncsafeBytes(frames.size()) + frames;
    const auto refused = ConvertTag(old, Target::V23Utf16, text::LegacyCodepage::Auto);
    EXPECT_EQ(refused.status, Status::FramesWithoutForm);
    EXPECT_FALSE(refused.changed);
    EXPECT_EQ(refused.framesWithoutForm, std::vector<std::string>{"CRM"});
    const auto dropped = ConvertTag(old, Target::V23Utf16, text::LegacyCodepage::Auto, true);
    ASSERT_EQ(dropped.status, Status::Ok);
    EXPECT_EQ(dropped.framesWithoutForm, std::vector<std::string>{"CRM"});
    const decltype(Frames(dropped.tag)) want = {{"TIT2", "\0Song"s}, {"TPE1", "\0Artist"s}};
    EXPECT_EQ(Frames(dropped.tag), want);
}

// ---- Every fixture: convert keeps every frame, and a second convert changes nothing. ----

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The strings of an encoded run (encoding byte given), split at its terminators and decoded.
std::vector<std::string> Strings(std::string_view data, uint8_t enc, text::LegacyText legacy) {
    std::vector<std::string> out;
    const bool wide = enc == 1 || enc == 2;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = start;
        while (end < data.size() && !(wide ? end + 1 < data.size() && data[end] == 0 && data[end + 1] == 0 : data[end] == 0)) {
            end += wide ? 2 : 1;
        }
        std::string_view piece = data.substr(start, std::min(end, data.size()) - start);
        if (wide) {
            bool big = enc == 2;
            if (piece.size() >= 2 && uint8_t(piece[0]) == 0xFF && uint8_t(piece[1]) == 0xFE) big = false, piece.remove_prefix(2);
            else if (piece.size() >= 2 && uint8_t(piece[0]) == 0xFE && uint8_t(piece[1]) == 0xFF) big = true, piece.remove_prefix(2);
            out.push_back(text::Utf16ToUtf8(piece, big));
        } else {
            out.push_back(enc == 0 ? text::DecodeLegacy(piece, legacy) : std::string(piece));
        }
        start = end + (wide ? 2 : 1);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += p + "|";
    return out;
}

// What a frame says, independent of its version and text encoding: texts decoded, a picture's
// type, description and data, every other frame's bytes.
std::string Content(const std::string& id, std::string_view p, text::LegacyText legacy) {
    if (p.empty()) return "";
    const auto enc = uint8_t(p[0]);
    if (id == "COMM" || id == "COM" || id == "USLT" || id == "ULT") {
        return std::string(p.substr(1, 3)) + Join(Strings(p.substr(4), enc, legacy));
    }
    if (id == "WXXX" || id == "WXX") {
        const auto parts = Strings(p.substr(1), enc, legacy);
        return parts.empty() ? "" : parts[0] + "|url";  // the URL's bytes are compared below
    }
    if (id == "APIC" || id == "PIC") {
        std::string mime;
        size_t at = 1;
        if (id == "PIC") {
            const std::string_view format = p.substr(1, 3);
            mime = format == "JPG" ? "image/jpeg" : format == "PNG" ? "image/png" : std::string(format);
            at = 4;
        } else {
            const size_t end = p.find('\0', 1);
            mime = std::string(p.substr(1, end - 1));
            at = end + 1;
        }
        const auto type = uint8_t(p[at]);
        std::string_view rest = p.substr(at + 1);
        const bool wide = enc == 1 || enc == 2;
        size_t end = 0;
        while (wide ? !(rest[end] == 0 && rest[end + 1] == 0) : rest[end] != 0) end += wide ? 2 : 1;
        const auto description = Strings(rest.substr(0, end), enc, legacy);
        return mime + "|" + std::to_string(type) + "|" + Join(description) + std::string(rest.substr(end + (wide ? 2 : 1)));
    }
    if (id[0] == 'T') return Join(Strings(p.substr(1), enc, legacy));
    return std::string(p);
}

struct TagFrames {
    uint8_t version = 0;
    std::vector<std::pair<std::string, std::string>> frames;  // identifier, payload
};

TagFrames ReadTag(const std::string& tag) {
    TagFrames t;
    const auto header = id3v2::ParseTagHeader(tag.substr(0, 10));
    t.version = header->version;
    std::string body = tag.substr(10, header->bodySize);
    if (header->version <= 3 && header->unsync()) body = id3v2::UndoUnsync(body);
    id3v2::MemorySource source(body);
    auto visit = [&](const id3v2::FrameRef& ref) {
        const std::string stored = body.substr(ref.bodyOffset, ref.header.size);
        const auto payload = header->version == 2 ? std::optional<std::string>(stored)
                                                  : id3v2::FramePayload(*header, ref.header, stored);
        if (payload) t.frames.emplace_back(ref.header.id, *payload);
        return true;
    };
    if (header->version == 2) {
        id3v2::WalkFramesV22(source, visit);
    } else {
        id3v2::WalkFrames(source, *header, visit);
    }
    return t;
}

// Frames whose identifiers or contents a version change merges, splits or renames.
bool VersionedFrame(const std::string& id) {
    for (const char* v : {"TYER", "TDAT", "TIME", "TDRC", "TORY", "TDOR", "IPLS", "TIPL"}) {
        if (id == v) return true;
    }
    return false;
}

// Every fixture (tests/data/**/*.mp3, the tags other programs write included), converted
// on disk to its own version and to the other one: either refused with the file byte for
// byte, or every frame kept (empty frames too, in their places), the audio and the bytes the
// old tag's padding held at their offsets; a second convert changes nothing.
TEST(Id3v2Convert, EveryFixtureKeepsEveryFrameAndASecondConvertChangesNothing) {
    size_t converted = 0, changed = 0;
    std::map<std::string, std::vector<std::string>> refused;  // reason → fixtures
    for (const std::string& fixture : fixturefiles::AllMp3Fixtures()) {
        const std::string file = ReadFile(fixturefiles::FixtureFile(fixture));
        const auto header = file.size() >= 10 ? id3v2::ParseTagHeader(std::string_view(file).substr(0, 10)) : std::nullopt;
        if (!header || header->totalSize() > file.size()) continue;
        const std::string oldTag = file.substr(0, header->totalSize());
        const auto oldBytes = fixturefiles::ParseTagBytes(file);
        const size_t keptFrom = oldBytes ? oldBytes->tail.find_first_not_of('\0') : std::string::npos;
        // Without --to a v2.4 tag stays v2.4, the others become v2.3.
        const Target natural = header->version == 4 ? Target::V24Utf8 : Target::V23Utf16;
        for (const Target target : {natural, natural == Target::V24Utf8 ? Target::V23Utf16 : Target::V24Utf8}) {
            const std::string name = fixture + (target == Target::V24Utf8 ? " to v2.4" : " to v2.3");
            SCOPED_TRACE(name);
            writertest::TempDir dir;
            const std::string path = dir.file("convert.mp3");
            writertest::WriteAll(path, file);
            const auto conv = id3v2convert::ConvertFile(path, target, text::LegacyCodepage::Auto, false, nullptr, true);
            const std::string after = writertest::ReadAll(path);
            if (conv.status != Status::Ok) {
                EXPECT_TRUE(conv.status == Status::UnsupportedFlags || conv.status == Status::UnreadableTag ||
                            conv.status == Status::TailNotPadding)
                    << int(conv.status);
                EXPECT_FALSE(conv.changed);
                EXPECT_TRUE(after == file);  // refused whole, the file is not touched
                refused[conv.status == Status::UnreadableTag    ? "UnreadableTag"
                        : conv.status == Status::TailNotPadding ? "TailNotPadding"
                                                                : "UnsupportedFlags"]
                    .push_back(name);
                continue;
            }
            const auto newHeader = id3v2::ParseTagHeader(std::string_view(after).substr(0, 10));
            ASSERT_TRUE(newHeader);
            ASSERT_LE(newHeader->totalSize(), after.size());
            const std::string newTag = after.substr(0, newHeader->totalSize());
            EXPECT_EQ(newTag == oldTag, !conv.changed);
            // The audio and everything after the old tag region: unchanged.
            EXPECT_TRUE(after.substr(newTag.size()) == file.substr(oldTag.size()));
            // Bytes after the last frame the walk passes that are not zero (the audio, when the
            // size reaches into it): at their offsets.
            if (oldBytes && keptFrom < oldBytes->tail.size()) {
                const size_t at = id3v2::kHeaderSize + oldBytes->tailOffset + keptFrom;
                EXPECT_EQ(newTag.size(), oldTag.size());
                EXPECT_TRUE(after.substr(at, oldTag.size() - at) == oldTag.substr(at));
            }
            const TagFrames before = ReadTag(oldTag), got = ReadTag(newTag);
            const bool sameVersion = target == natural;
            std::vector<std::pair<std::string, std::string>> wantFrames, gotFrames;
            for (const auto& [id, payload] : before.frames) {
                if (std::find(conv.framesWithoutForm.begin(), conv.framesWithoutForm.end(), id) != conv.framesWithoutForm.end()) continue;
                if (!sameVersion && (before.version == 2 || VersionedFrame(id))) continue;
                wantFrames.emplace_back(id, Content(id, payload, conv.legacy));
            }
            for (const auto& [id, payload] : got.frames) {
                if (!sameVersion && (before.version == 2 || VersionedFrame(id))) continue;
                gotFrames.emplace_back(id, Content(id, payload, conv.legacy));
            }
            EXPECT_EQ(gotFrames.size(), wantFrames.size());
            for (size_t i = 0; i < std::min(wantFrames.size(), gotFrames.size()); ++i) {
                if (before.version != 2) {
                    EXPECT_EQ(gotFrames[i].first, wantFrames[i].first);
                }
                EXPECT_EQ(gotFrames[i].second, wantFrames[i].second) << wantFrames[i].first;
            }
            EXPECT_EQ(got.version, target == Target::V24Utf8 ? 4 : 3);
            const auto again = id3v2convert::ConvertFile(path, target, text::LegacyCodepage::Auto, false);
            EXPECT_EQ(again.status, Status::Ok);
            EXPECT_FALSE(again.changed);
            EXPECT_TRUE(writertest::ReadAll(path) == after);
            ++converted;
            changed += conv.changed;
        }
    }
    EXPECT_GE(converted, 30u);
    std::cout << "converted " << converted << " (" << changed << " changed), refused " << refused.size() << " reasons\n";
    for (const auto& [reason, names] : refused) {
        std::string list;
        for (const auto& n : names) list += " " + n;
        std::cout << "refused, " << reason << ": " << names.size() << ":" << list << "\n";
    }
}

}  // namespace
