// Analysis of real encoder output and real taggers' tags (tests/data/mp3, made by
// make_fixtures.sh), checked against expected values and against mutagen and ffprobe.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "Mp3TestBytes.h"
#include "mp3/Mp3Analyzer.h"

using namespace mp3test;

namespace {

// One fixture's expected analysis at TagReadLevel::Basic. For a row that is not Ok, the remaining
// fields are the values the info must still hold after the rejection: layer2.mp3 keeps mpegVersion
// 1, while junk4095.mp3 stays all zero.
struct StreamCase {
    const char* file;
    AnalyzeResult result;
    uint8_t mpegVersion;
    uint16_t bitrate;
    uint16_t sampleRate;
    uint8_t channelMode;
    uint8_t infoFrame320;
};

constexpr auto Ok = AnalyzeResult::Ok;
constexpr auto NotMpeg = AnalyzeResult::NotMpeg;

// StreamFactsOfEncoderOutput checks every row, including the rejected ones.
// StreamFactsEqualFfprobes indexes this array by position and skips rows whose result is not Ok,
// so the order of rows is also the index that prefixes each ffprobe line.
const StreamCase kStreams[] = {
    {"cbr128.mp3", Ok, 1, 128, 44100, 1, 0},
    {"cbr128_crc.mp3", Ok, 1, 128, 44100, 0, 0},
    {"vbr.mp3", Ok, 1, 999, 44100, 3, 0},
    {"vbr_mono_crc.mp3", Ok, 1, 999, 44100, 3, 0},
    {"info320.mp3", Ok, 1, 320, 44100, 1, 1},
    {"info192.mp3", Ok, 1, 192, 44100, 1, 0},
    {"mpeg2_mono.mp3", Ok, 2, 999, 22050, 3, 0},
    {"mpeg25.mp3", Ok, 3, 8, 8000, 3, 0},
    {"layer2.mp3", NotMpeg, 1, 0, 0, 0, 0},
    {"junk4094.mp3", Ok, 1, 128, 44100, 1, 0},
    {"junk4095.mp3", NotMpeg, 0, 0, 0, 0, 0},
    {"v23_unsync.mp3", Ok, 1, 128, 44100, 1, 0},
    {"cover_art.mp3", Ok, 1, 128, 44100, 1, 0},
};

// ffprobe's "N:key=value" lines (N the fixture's index) as a map per fixture.
std::map<size_t, std::map<std::string, std::string>> ParseProbes(const std::string& output) {
    // The map is keyed by fixture index, then by field name. For example, "3:sample_rate=44100"
    // becomes probes[3]["sample_rate"] = "44100".
    std::map<size_t, std::map<std::string, std::string>> probes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':'), eq = line.find('=');
        // Lines without both a ':' and an '=' are dropped, such as a blank line from a probe that
        // printed nothing. Any other line must start with a number, or std::stoul throws.
        if (colon == std::string::npos || eq == std::string::npos) continue;
        probes[std::stoul(line.substr(0, colon))][line.substr(colon + 1, eq - colon - 1)] = line.substr(eq + 1);
    }
    return probes;
}

// The path is expected to be set on the info even when the file is rejected.
TEST(Mp3Fixtures, StreamFactsOfEncoderOutput) {
    for (const auto& c : kStreams) {
        CMp3Info info;
        // EXPECT rather than ASSERT, so one wrong fixture does not hide the facts of the others.
        // The file name is streamed into each message to tell the rows apart.
        EXPECT_EQ(AnalyzeFile(info, FixturePath(c.file), TagReadLevel::Basic), c.result) << c.file;
        EXPECT_EQ(info.path, FixturePath(c.file));
        EXPECT_EQ(info.mpegVersion, c.mpegVersion) << c.file;
        EXPECT_EQ(info.bitrate, c.bitrate) << c.file;
        EXPECT_EQ(info.sampleRate, c.sampleRate) << c.file;
        EXPECT_EQ(info.channelMode, c.channelMode) << c.file;
        EXPECT_EQ(info.infoFrame320, c.infoFrame320) << c.file;
    }
}

// Expected tag facts for one fixture. A v2Version of 0 means the fixture has no ID3v2 tag, so
// hasV2 must be 0. The title and artist are the decoded ID3v2 texts.
struct TagCase {
    const char* file;
    uint8_t v2Version, v2Unsync, v2Encoding, hasV1;
    std::string title, artist;
};

// Read at Full level. For every case, v2UnsupportedFlags must be 0, and hasV2 is derived from
// v2Version rather than listed.
TEST(Mp3Fixtures, TagsOfEveryForm) {
    const TagCase cases[] = {
        {"v22.mp3", 2, 0, 0, 1, "v2 two", ""},
        {"v23_unsync.mp3", 3, 1, 0, 0, "ÿÿ unsync", "artist"},
        {"v24_unsync.mp3", 4, 1, 2, 0, "ÿÿ v24", "アーティスト"},
        {"utf16_orders.mp3", 4, 0, 1, 0, "大きい", "小さい"},
        {"v23_syncsafe_sizes.mp3", 3, 0, 0, 0, std::string(299, 'T'), "after"},
        {"v24_plain_sizes.mp3", 4, 0, 0, 0, std::string(299, 'T'), "after"},
        {"cover_art.mp3", 4, 0, 2, 0, "with cover", "after the picture"},
        {"mutagen_v23.mp3", 3, 0, 1, 0, "日本語 ÿ title", "Latin artist"},
        {"id3v1_cp932.mp3", 0, 0, 0, 1, "", ""},
    };
    for (const auto& c : cases) {
        CMp3Info info;
        ASSERT_EQ(AnalyzeFile(info, FixturePath(c.file), TagReadLevel::Full), AnalyzeResult::Ok) << c.file;
        EXPECT_EQ(info.v2Version, c.v2Version) << c.file;
        EXPECT_EQ(info.hasV2, c.v2Version != 0 ? 1 : 0) << c.file;
        EXPECT_EQ(info.v2Unsync, c.v2Unsync) << c.file;
        EXPECT_EQ(info.v2UnsupportedFlags, 0) << c.file;
        EXPECT_EQ(info.v2Encoding, c.v2Encoding) << c.file;
        EXPECT_EQ(info.hasV1, c.hasV1) << c.file;
        EXPECT_EQ(info.v2Title, c.title) << c.file;
        EXPECT_EQ(info.v2Artist, c.artist) << c.file;
    }
    // The ID3v1-only fixture is read again at Basic level. Its v1 fields must come back as these
    // UTF-8 strings, with the track and genre as numbers, while the Full case above expects its v2
    // title and artist to be empty.
    CMp3Info v1;
    ASSERT_EQ(AnalyzeFile(v1, FixturePath("id3v1_cp932.mp3"), TagReadLevel::Basic), AnalyzeResult::Ok);
    EXPECT_EQ(v1.v1Title, "日本語の曲名");
    EXPECT_EQ(v1.v1Artist, "歌手");
    EXPECT_EQ(v1.v1Album, "アルバム");
    EXPECT_EQ(v1.v1Year, "1998");
    EXPECT_EQ(v1.v1Comment, "コメント");
    EXPECT_EQ(v1.v1Track, 7);
    EXPECT_EQ(v1.v1Genre, 13);
}

// A path that does not exist and a directory (the mp3 fixture folder itself) must both give
// OpenFailed rather than NotMpeg.
TEST(Mp3Fixtures, FilesThatCannotBeOpened) {
    for (const std::string& path : {FixturePath("no such file.mp3"), std::string(REDOZ_TESTDATA_DIR) + "/mp3"}) {
        CMp3Info info;
        EXPECT_EQ(AnalyzeFile(info, path, TagReadLevel::Full), AnalyzeResult::OpenFailed) << path;
    }
}

// "field<TAB>value" lines per file, "--" after each (see mutagen_oracle.py).
std::vector<std::map<std::string, std::string>> MutagenReading(const std::vector<std::string>& files) {
    // Each fixture path is passed as one argument by wrapping it in single quotes, which keeps
    // names with spaces whole.
    std::string command = "/usr/bin/python3 " + FixturePath("mutagen_oracle.py");
    for (const auto& f : files) command += " '" + FixturePath(f) + "'";
    int exitCode = -1;
    std::istringstream out(RunCommand(command, &exitCode));
    // EXPECT, because gtest's ASSERT returns from the function and so can only be used where the
    // return type is void.
    EXPECT_EQ(exitCode, 0) << command;
    // The result starts with one empty map, and each "--" opens the next. The "--" after the last
    // file therefore leaves one empty map at the end, which pop_back removes, giving one map per
    // file.
    std::vector<std::map<std::string, std::string>> result(1);
    for (std::string line; std::getline(out, line);) {
        if (line == "--") {
            result.emplace_back();
            continue;
        }
        const size_t tab = line.find('\t');
        std::string value = line.substr(tab + 1);
        // Undoes the oracle's escaping. A backslash and 'n' become a newline, and a backslash and
        // any other character become one backslash. The ++i steps past the character just written,
        // so "\\n" ends as a literal backslash followed by 'n', not a newline.
        for (size_t i = 0; (i = value.find('\\', i)) != std::string::npos; ++i) {
            value.replace(i, 2, value[i + 1] == 'n' ? "\n" : "\\");
        }
        result.back()[line.substr(0, tab)] = value;
    }
    result.pop_back();
    return result;
}

// The maps are compared whole. A key here with no matching line from the oracle, or an extra line
// from it, makes the files differ, so a field added here needs the oracle to print it as well.
TEST(Mp3Fixtures, TextsEqualMutagensReading) {
    const std::vector<std::string> files = {"mutagen_v23.mp3", "mutagen_v24.mp3", "ffmpeg_v23.mp3",
                                            "ffmpeg_v24.mp3",  "cover_art.mp3",   "utf16_orders.mp3",
                                            "v23_unsync.mp3",  "v24_unsync.mp3",  "v24_plain_sizes.mp3"};
    const auto oracle = MutagenReading(files);
    // Guards the oracle[i] indexing below. A missing or extra "--" from the script stops the test
    // here.
    ASSERT_EQ(oracle.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        CMp3Info info;
        ASSERT_EQ(AnalyzeFile(info, FixturePath(files[i]), TagReadLevel::Full), AnalyzeResult::Ok);
        const std::map<std::string, std::string> ours = {
            {"v2Version", std::to_string(info.v2Version)}, {"v2TagSize", std::to_string(info.v2TagSize)},
            {"v2Title", info.v2Title},       {"v2Artist", info.v2Artist},     {"v2Album", info.v2Album},
            {"v2Year", info.v2Year},         {"v2Genre", info.v2Genre},       {"v2Comment", info.v2Comment},
            {"v2Track", info.v2Track},       {"v2Composer", info.v2Composer}, {"v2OrigArtist", info.v2OrigArtist},
            {"v2Copyright", info.v2Copyright}, {"v2Url", info.v2Url},         {"v2EncodedBy", info.v2EncodedBy},
        };
        EXPECT_EQ(ours, oracle[i]) << files[i];
    }
}

TEST(Mp3Fixtures, StreamFactsEqualFfprobes) {
    // One ffprobe per file, all started at once; each output line is prefixed "index:".
    std::string command;
    for (size_t i = 0; i < std::size(kStreams); ++i) {
        if (kStreams[i].result != AnalyzeResult::Ok) continue;
        command += "(ffprobe -v quiet -select_streams a:0 -show_entries "
                   "stream=sample_rate,channels,bit_rate:format=duration -of default=nw=1 '" +
                   FixturePath(kStreams[i].file) + "' | sed 's/^/" + std::to_string(i) + ":/') & ";
    }
    // The trailing wait makes the shell wait for every background probe before it exits. Each
    // subshell's sed prefix lets ParseProbes regroup the interleaved lines by fixture index.
    auto probes = ParseProbes(RunCommand(command + "wait"));
    for (size_t i = 0; i < std::size(kStreams); ++i) {
        const StreamCase& c = kStreams[i];
        if (c.result != AnalyzeResult::Ok) continue;
        // operator[] creates an empty map for an index that printed nothing. Such a fixture then
        // fails the ASSERT below instead of throwing.
        auto& probe = probes[i];
        ASSERT_TRUE(probe.count("sample_rate") && probe.count("duration")) << c.file;
        CMp3Info info;
        ASSERT_EQ(AnalyzeFile(info, FixturePath(c.file), TagReadLevel::None), AnalyzeResult::Ok);
        const int sampleRate = std::stoi(probe["sample_rate"]);
        EXPECT_EQ(info.sampleRate, sampleRate) << c.file;
        // The MPEG version is derived from ffprobe's sample rate. For example, 44100 gives 1,
        // 22050 gives 2 and 8000 gives 3, as in the kStreams rows.
        EXPECT_EQ(info.mpegVersion, sampleRate >= 32000 ? 1 : sampleRate >= 16000 ? 2 : 3) << c.file;
        // Both sides are bools, so channelMode 3 must occur exactly when ffprobe reports a single
        // channel.
        EXPECT_EQ(info.channelMode == 3, probe["channels"] == "1") << c.file;
        // Bitrates are compared only where the analysis reports a fixed rate. For example, 128
        // must match ffprobe's 128000 bit/s.
        if (info.bitrate != CMp3Info::kVbrBitrate) {
            EXPECT_EQ(info.bitrate * 1000, std::stoi(probe["bit_rate"])) << c.file;
        }
        EXPECT_NEAR(info.lengthSeconds, std::stod(probe["duration"]), 1.0) << c.file;
    }
}

// Files of some seconds, made at test time by make_length_fixtures.sh: trailing tags,
// VBR without a frame count, VBRI, a false sync in junk, two ID3v2 tags. The length is
// compared with what ffprobe's demuxer plays (its packet count, 1152 samples each) and with
// mutagen's length. mutagen and ffprobe's quick duration agree except where they count
// APEv2/Lyrics3v2 blocks as audio or take a VBR stream without a frame count for CBR at
// its first frame's bitrate (mutagen: 4.99 s, ffprobe 19.8 s for a stream of 12.0 s).
struct LengthFixture {
    const char* file;
    bool quickEstimatesRight;  // mutagen's length and ffprobe's duration are the played length
};

const LengthFixture kLengthFixtures[] = {
    {"cbr.mp3", true},           {"vbr_xing.mp3", true},          {"vbri.mp3", true},
    {"junk_false_sync.mp3", true}, {"two_id3v2.mp3", true},        {"ape.mp3", false},
    {"ape_noheader.mp3", false}, {"lyrics3.mp3", false},          {"vbr_noheader.mp3", false},
    {"xing_nocount.mp3", false},
};

TEST(Mp3Fixtures, LengthsEqualWhatDecodersPlay) {
    // The folder name includes the process id, so concurrent runs do not share it. RemoveDir's
    // destructor runs rm -rf on every way out of the test, including an ASSERT that returns early.
    const std::string dir = testing::TempDir() + "/lengths." + std::to_string(getpid());
    struct RemoveDir {
        std::string path;
        ~RemoveDir() { RunCommand("rm -rf '" + path + "'"); }
    } removeDir{dir};
    int exitCode = -1;
    // Only the exit status is used; 2>&1 keeps the script's messages out of the test output.
    RunCommand("bash '" + FixturePath("make_length_fixtures.sh") + "' '" + dir + "' 2>&1", &exitCode);
    ASSERT_EQ(exitCode, 0) << "make_length_fixtures.sh needs sox, lame and python3-mutagen";

    // command gathers one background ffprobe per fixture. -count_packets supplies nb_read_packets,
    // the demuxer's count of packets. files gathers the quoted paths for a single mutagen run.
    std::string command, files;
    for (size_t i = 0; i < std::size(kLengthFixtures); ++i) {
        const std::string path = dir + "/" + kLengthFixtures[i].file;
        command += "(ffprobe -v quiet -count_packets -select_streams a:0 -show_entries "
                   "stream=sample_rate,bit_rate,nb_read_packets:format=duration -of default=nw=1 '" +
                   path + "' | sed 's/^/" + std::to_string(i) + ":/') & ";
        files += " '" + path + "'";
    }
    auto probes = ParseProbes(RunCommand(command + "wait"));
    // One "length bitrate sample_rate" line per file.
    std::istringstream mutagen(RunCommand("/usr/bin/python3 -c 'import sys\n"
                                          "from mutagen.mp3 import MP3\n"
                                          "for p in sys.argv[1:]:\n"
                                          "    i = MP3(p).info\n"
                                          "    print(i.length, i.bitrate, i.sample_rate)'" + files, &exitCode));
    ASSERT_EQ(exitCode, 0);

    for (size_t i = 0; i < std::size(kLengthFixtures); ++i) {
        const LengthFixture& c = kLengthFixtures[i];
        double mutagenLength = 0;
        int mutagenBitrate = 0, mutagenRate = 0;
        // mutagen prints its lines in argv order, which is the order of kLengthFixtures, so the
        // stream is read in step with index i. A short or unparsable line stops the test.
        ASSERT_TRUE(mutagen >> mutagenLength >> mutagenBitrate >> mutagenRate) << c.file;
        auto& probe = probes[i];
        ASSERT_TRUE(probe.count("nb_read_packets") && probe.count("sample_rate")) << c.file;
        CMp3Info info;
        ASSERT_EQ(AnalyzeFile(info, dir + "/" + c.file, TagReadLevel::None), AnalyzeResult::Ok) << c.file;
        const int sampleRate = std::stoi(probe["sample_rate"]);
        // Each packet counts as 1152 samples. For example, 500 packets at 44100 Hz give 576000 /
        // 44100 ≈ 13.06 s.
        const double played = std::stod(probe["nb_read_packets"]) * 1152 / sampleRate;
        EXPECT_EQ(info.sampleRate, sampleRate) << c.file;
        EXPECT_EQ(info.sampleRate, mutagenRate) << c.file;
        // Whole seconds, truncated: within one second of the played length.
        EXPECT_NEAR(info.lengthSeconds + 0.5, played, 1.0) << c.file;
        // Only rows marked true also hold mutagen's length and ffprobe's quick duration to within
        // a second of the analysis.
        if (c.quickEstimatesRight) {
            EXPECT_NEAR(info.lengthSeconds + 0.5, mutagenLength, 1.0) << c.file;
            EXPECT_NEAR(info.lengthSeconds + 0.5, std::stod(probe["duration"]), 1.0) << c.file;
        } else {
            // The two oracles' errors are summed, so one oracle being off is enough. For example,
            // a mutagen length of 4.99 s against 12.0 s played already exceeds the limit. This
            // fails only once both oracles come within about a second combined.
            EXPECT_GT(std::abs(mutagenLength - played) + std::abs(std::stod(probe["duration"]) - played), 1.0)
                << c.file << ": the oracles now agree with the played length; mark it so";
        }
        // For a fixed-rate stream, the kbit/s value must equal ffprobe's and mutagen's bit/s
        // divided by 1000.
        if (info.bitrate != CMp3Info::kVbrBitrate) {
            EXPECT_EQ(info.bitrate * 1000, std::stoi(probe["bit_rate"])) << c.file;
            EXPECT_EQ(info.bitrate * 1000, mutagenBitrate) << c.file;
        }
    }
}

TEST(Mp3Fixtures, TagToolInfoPrintsOneJsonObjectPerFile) {
    const std::string tool = std::string(REDOZ_BINARY_DIR) + "/tools/redoz3uduruv-tag";
    int exitCode = -1;
    // Two readable fixtures and one missing path are given in a single call. Standard output is
    // kept for the JSON check, and the exit status is checked separately.
    const std::string out = RunCommand(tool + " info --level basic --v1genre '" + FixturePath("cbr128.mp3") + "' '" +
                                    FixturePath("id3v1_cp932.mp3") + "' /nonexistent.mp3",
                                &exitCode);
    EXPECT_EQ(exitCode, 1);  // one file was not Ok
    const std::string jsonFile = testing::TempDir() + "/info." + std::to_string(getpid()) + ".jsonl";
    // The temporary ofstream is flushed and closed at the end of this statement, before python3
    // reads the file. Remove deletes the file when the test leaves scope.
    std::ofstream(jsonFile) << out;
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } removeJson{jsonFile};
    // Every line is JSON with every field; print the fields that differ by file.
    const std::string summary = RunCommand(
        "/usr/bin/python3 -c 'import json,sys\n"
        "keys = [\"path\",\"result\",\"lengthSeconds\",\"fileSize\",\"v2Version\",\"v2TagSize\",\"mpegVersion\","
        "\"bitrate\",\"sampleRate\",\"channelMode\",\"copyrightBit\",\"originalBit\",\"infoFrame320\",\"v2Unsync\","
        "\"v2UnsupportedFlags\",\"v2Encoding\",\"v1Title\",\"v1Artist\",\"v1Album\",\"v1Year\",\"v1Comment\","
        "\"v1Track\",\"v1Genre\",\"v2Title\",\"v2Artist\",\"v2Album\",\"v2Year\",\"v2Genre\",\"v2Comment\","
        "\"v2Track\",\"v2Composer\",\"v2OrigArtist\",\"v2Copyright\",\"v2Url\",\"v2EncodedBy\",\"hasV1\",\"hasV2\","
        "\"v2AlbumArtist\",\"v2Disc\",\"v2Lyrics\",\"pictures\",\"coverMime\",\"coverType\",\"coverSize\"]\n"
        "for line in open(sys.argv[1]):\n"
        "    o = json.loads(line)\n"
        "    assert list(o) == keys, list(o)\n"
        "    print(o[\"result\"], o[\"bitrate\"], o[\"v1Genre\"], o[\"v1Title\"])' " + jsonFile);
    // One line per input, in input order. The fields are result, bitrate, v1Genre and v1Title, and
    // an empty title leaves a trailing space. The missing file's line differs in result and has
    // bitrate 0.
    EXPECT_EQ(summary, "0 128 255 \n0 128 13 日本語の曲名\n1 0 255 \n");

    // An unknown --level value exits with 2, which is distinct from the 1 given when a file is not
    // Ok. The last call, with one readable file and default options, exits with 0.
    RunCommand(tool + " info --level loud x.mp3 2>/dev/null", &exitCode);
    EXPECT_EQ(exitCode, 2);
    RunCommand(tool + " info '" + FixturePath("vbr.mp3") + "' >/dev/null", &exitCode);
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
