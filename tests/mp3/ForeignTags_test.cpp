// Tags and streams as other programs write them (tests/data/mp3, made by
// make_foreign_fixtures.py): what every reader should see in each, checked against our
// analysis and against mutagen.

#include <gtest/gtest.h>

#include <sstream>

#include "Mp3TestBytes.h"
#include "mp3/Mp3Analyzer.h"

using namespace mp3test;

namespace {

struct ForeignCase {
    const char* file;
    const char* quirk;
    std::string title, artist, album, comment;
    uint16_t sampleRate;
    uint32_t lengthSeconds;
    bool mutagenShowsBom;  // mutagen keeps the UTF-8 byte-order mark in front of the title and comment
};

// Several values of one field (in one frame or in frames of one kind) read joined with " / ".
const ForeignCase kForeign[] = {
    {"ext_flag_no_ext_header.mp3", "extended-header flag without an extended header", "Flagged title",
     "Flagged artist", "Flagged album", "", 44100, 2, false},
    {"empty_frames_first.mp3", "frames of size 0 before the real ones", "Title after empties",
     "Artist after empties", "Album", "", 44100, 2, false},
    {"two_tpe1.mp3", "two TPE1 frames", "Duet", "First Singer / Second Singer", "Pairs", "", 44100, 2, false},
    {"utf8_bom.mp3", "UTF-8 byte-order mark", "BOM タイトル", "No BOM", "", "コメント", 44100, 2, true},
    {"free_format_junk.mp3", "free-format sync pattern in junk before the audio", "", "", "", "", 44100, 2,
     false},
    {"tag_size_into_audio.mp3", "tag size reaching into the audio", "Size into audio", "Long tag", "", "", 44100,
     2, false},
    {"legacy_tag_into_audio.mp3", "tag size reaching into the audio, 1 byte of padding, a CP932 composer",
     "Legacy into audio", "Long tag", "", "", 44100, 2, false},
    {"frames_then_audio.mp3", "tag size reaching into the audio, no padding", "Audio after frames", "No padding", "",
     "", 44100, 2, false},
};

TEST(ForeignTags, OurReadingIsWhatEveryReaderSees) {
    for (const auto& c : kForeign) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.quirk);
        CMp3Info info;
        ASSERT_EQ(AnalyzeFile(info, FixturePath(c.file), TagReadLevel::Full), AnalyzeResult::Ok);
        EXPECT_EQ(info.v2Title, c.title);
        EXPECT_EQ(info.v2Artist, c.artist);
        EXPECT_EQ(info.v2Album, c.album);
        EXPECT_EQ(info.v2Comment, c.comment);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_EQ(info.lengthSeconds, c.lengthSeconds);
        EXPECT_EQ(info.bitrate, 32);
        EXPECT_EQ(info.v2UnsupportedFlags, 0);
    }
}

// mutagen as the oracle of the table: every value of a field joined with " / ", first first;
// its length and sampling rate.
TEST(ForeignTags, MutagenSeesTheSame) {
    std::string command =
        "/usr/bin/python3 -c 'import sys\n"
        "from mutagen.mp3 import MP3\n"
        "for p in sys.argv[1:]:\n"
        "    f = MP3(p, translate=False)\n"
        "    t = f.tags or {}\n"
        "    def texts(i):\n"
        "        return \" / \".join(str(v) for fr in t.values() if fr.FrameID == i for v in fr.text if str(v))\n"
        "    print(repr([texts(\"TIT2\"), texts(\"TPE1\"), texts(\"TALB\"), texts(\"COMM\"),\n"
        "                f.info.sample_rate, int(f.info.length)]))'";
    for (const auto& c : kForeign) command += " '" + FixturePath(c.file) + "'";
    int exitCode = -1;
    std::istringstream out(RunCommand(command, &exitCode));
    ASSERT_EQ(exitCode, 0) << command;
    for (const auto& c : kForeign) {
        std::string line;
        ASSERT_TRUE(std::getline(out, line)) << c.file;
        const std::string bom = c.mutagenShowsBom ? "\\ufeff" : "";
        auto quoted = [](const std::string& s) { return "'" + s + "'"; };
        const std::string expected = "[" + quoted(bom + c.title) + ", " + quoted(c.artist) + ", " + quoted(c.album) +
                                     ", " + quoted(bom + c.comment) + ", " + std::to_string(c.sampleRate) + ", " +
                                     std::to_string(c.lengthSeconds) + "]";
        EXPECT_EQ(line, expected) << c.file << ": " << c.quirk;
    }
}

}  // namespace
