#include "mp3/Id3v2Convert.h"

#include <gtest/gtest.h>

#include "mp3/Id3v2Frames.h"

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
    EXPECT_EQ(ConvertTag(Tag(2, ""), Target::V23Utf16, text::LegacyCodepage::Auto).status, Status::NotConvertible);
    EXPECT_EQ(ConvertTag("ID3\x03\0\0\0\0\x7f\x7f"s, Target::V23Utf16, text::LegacyCodepage::Auto).status,
              Status::NotConvertible);  // claims more bytes than there are
}

TEST(Id3v2Convert, GrowingTagGetsPadding) {
    const std::string old = Tag(3, Frame(3, "TIT2", "\0"s + kCp932Title), 0);
    const auto conv = ConvertTag(old, Target::V23Utf16, text::LegacyCodepage::Auto);
    EXPECT_EQ(conv.tag.size(), 10 + 10 + 1 + 10 + 1024u);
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
