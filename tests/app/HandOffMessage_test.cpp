/*
 * Tests the hand-off message codec. Build frames paths, and optionally commands, as bytes, and
 * Parse reads one message from the front of a buffer. Parse reports Complete, Incomplete or Bad,
 * along with how many bytes it used. MakeAbsolute and SplitCommandLine prepare paths and commands
 * from a command line. The cases check byte-for-byte round trips of names a text framing would
 * break, waiting on every prefix, refusal of malformed input and random mutations.
 */
#include "app/HandOffMessage.h"

#include <gtest/gtest.h>

#include <random>

using handoff::ParseStatus;

namespace {

// Names a Linux file system holds that a text framing would break: the old separator, line
// ends, CP932 bytes (not UTF-8) with a trail byte 0x7C ("|"), a lone 0xFF.
const std::vector<std::string> kHardNames = {
    "/m/a|b.mp3",
    "/m/line\nbreak\r.mp3",
    "/m/\x83\x7C\x82\xA0.mp3",  // "ポあ" in CP932; 0x7C is the trail byte of ポ
    "/m/\xFF.mp3",
    "/m/曲.m3u",
};

}  // namespace

TEST(HandOffMessage, CarriesEveryPathByteForByte) {
    // The lists are empty, one empty path, the hard names, and one 5000-byte path.
    const std::vector<std::vector<std::string>> lists = {{}, {""}, kHardNames, {std::string(5000, 'x')}};
    for (const auto& paths : lists) {
        const std::string message = handoff::Build(paths);
        // Starts non-empty, so the check also shows that Parse replaces what the vector held.
        std::vector<std::string> got{"stale"};
        size_t used = 0;
        ASSERT_EQ(handoff::Parse(message, got, used), ParseStatus::Complete) << paths.size();
        EXPECT_EQ(got, paths);
        EXPECT_EQ(used, message.size());
        // A following message does not belong to this one.
        used = 0;
        // With a second message appended, used must still be the first message's length.
        ASSERT_EQ(handoff::Parse(message + handoff::Build({"/next"}), got, used), ParseStatus::Complete);
        EXPECT_EQ(used, message.size());
    }
}

TEST(HandOffMessage, WaitsForEveryByteAndRefusesWhatIsNotAMessage) {
    const std::string message = handoff::Build(kHardNames);
    // Every strict prefix, the empty one included, is Incomplete and yields no paths.
    for (size_t n = 0; n < message.size(); ++n) {
        std::vector<std::string> got;
        size_t used = 0;
        EXPECT_EQ(handoff::Parse(std::string_view(message).substr(0, n), got, used), ParseStatus::Incomplete) << n;
        EXPECT_TRUE(got.empty());
    }
    struct Case { const char* name; std::string bytes; };
    // Hand-built byte strings, each named for the one rule it breaks.
    const Case bad[] = {
        {"the old text framing", std::string("|/m/a.mp3\0", 10)},
        {"wrong magic, seen at its first byte", "X"},
        {"payload above the limit", std::string("RZH1\x04\x00\x00\x01", 8)},
        {"path longer than the payload", std::string("RZH1\0\0\0\x05\0\0\0\x09xy", 14)},
        {"length cut inside the payload", std::string("RZH1\0\0\0\x02\0\0", 10)},
    };
    for (const Case& c : bad) {
        std::vector<std::string> got;
        size_t used = 0;
        EXPECT_EQ(handoff::Parse(c.bytes, got, used), ParseStatus::Bad) << c.name;
        EXPECT_TRUE(got.empty()) << c.name;
    }
}

TEST(HandOffMessage, PathsAreMadeAbsoluteWithoutDecodingThem) {
    struct Case { const char* path; const char* cwd; const char* expected; };
    const Case cases[] = {
        {"/music/a.mp3", "/home/u", "/music/a.mp3"},
        {"b.mp3", "/home/u/dl", "/home/u/dl/b.mp3"},
        {"../list/曲.m3u", "/home/u/dl", "/home/u/list/曲.m3u"},
        {"./x//y/../\x82\xA0|.mp3", "/d\xFF", "/d\xFF/x/\x82\xA0|.mp3"},
        {"dir/", "/", "/dir"},
        {"", "/home", ""},
    };
    // Paths are joined and normalised as bytes: dot segments and doubled slashes collapse, a
    // trailing slash is dropped, and an empty path stays empty.
    for (const Case& c : cases) EXPECT_EQ(handoff::MakeAbsolute(c.path, c.cwd), c.expected) << c.path;
}

// Mutated messages: the parser never takes more than it was given, and whatever it takes
// is exactly the message its paths build.
TEST(HandOffMessage, MutatedMessagesParseToWhatTheyBuildOrAreRefused) {
    // A fixed seed makes every run mutate the same way, so a failure repeats.
    std::mt19937 random(12345);
    const std::string valids[] = {handoff::Build(kHardNames),
                                  handoff::Build(handoff::Message{kHardNames, {"next", "stop"}})};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = valids[round % 2];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = static_cast<char>(random()); break;
            case 1: bytes.erase(at, 1 + random() % 8); break;
            default: bytes.insert(at, 1 + random() % 4, static_cast<char>(random())); break;
            }
            // Keeps at least one byte, so the next random() % bytes.size() never divides by zero.
            if (bytes.empty()) bytes = "R";
        }
        handoff::Message parsed;
        size_t used = 0;
        if (handoff::Parse(bytes, parsed, used) == ParseStatus::Complete) {
            ASSERT_LE(used, bytes.size());
            // Rebuilding what was parsed must give exactly the consumed bytes.
            ASSERT_EQ(handoff::Build(parsed), bytes.substr(0, used));
        }
    }
}

// Commands travel beside the paths; a message without any keeps the paths-only form that an
// older listener reads, and "RZH2" without commands is refused (one form per message).
TEST(HandOffMessage, CommandsTravelBesidePathsInTheirOwnForm) {
    const handoff::Message cases[] = {
        {{}, {"next"}},
        {kHardNames, {"play-pause", "previous", "stop"}},
        {{"/m/--next"}, {"a-command-from-a-newer-sender"}},
    };
    for (const handoff::Message& m : cases) {
        const std::string bytes = handoff::Build(m);
        EXPECT_EQ(bytes.substr(0, 4), "RZH2");
        handoff::Message got;
        size_t used = 0;
        // The trailing bytes of a following paths-only message are not consumed.
        ASSERT_EQ(handoff::Parse(bytes + "RZH1", got, used), ParseStatus::Complete);
        EXPECT_EQ(got, m);
        EXPECT_EQ(used, bytes.size());
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_EQ(handoff::Parse(std::string_view(bytes).substr(0, n), got, used), ParseStatus::Incomplete) << n;
    }
    // Empty commands give the same RZH1 bytes as building from paths alone.
    EXPECT_EQ(handoff::Build(handoff::Message{kHardNames, {}}), handoff::Build(kHardNames));
    EXPECT_EQ(handoff::Build(kHardNames).substr(0, 4), "RZH1");

    struct Case { const char* name; std::string bytes; };
    // An RZH2 message with zero commands is refused, as are counts and lengths that overrun the
    // payload.
    const Case bad[] = {
        {"no commands", std::string("RZH2\0\0\0\x04\0\0\0\0", 12)},
        {"more commands than fit", std::string("RZH2\0\0\0\x08\0\0\0\x03\0\0\0\0", 16)},
        {"command longer than the payload", std::string("RZH2\0\0\0\x0a\0\0\0\x01\0\0\0\x09" "ne", 18)},
        {"count cut short", std::string("RZH2\0\0\0\x02\0\0", 10)},
    };
    for (const Case& c : bad) {
        handoff::Message got;
        size_t used = 0;
        EXPECT_EQ(handoff::Parse(c.bytes, got, used), ParseStatus::Bad) << c.name;
    }
}

TEST(HandOffMessage, CommandLineCommandsAreTakenOutInOrderUntilDoubleDash) {
    struct Case { std::vector<std::string> args, paths, commands; };
    const Case cases[] = {
        {{"--next"}, {}, {"next"}},
        {{"a.mp3", "--play-pause", "b.mp3", "--previous", "--stop"}, {"a.mp3", "b.mp3"},
         {"play-pause", "previous", "stop"}},
        // Not ours: stays a path (or a Qt option) as before.
        {{"--help", "-next", "--nextx", "a--next"}, {"--help", "-next", "--nextx", "a--next"}, {}},
        {{"--next", "--", "--stop", "--"}, {"--stop", "--"}, {"next"}},
    };
    for (const Case& c : cases) {
        // The first bare -- is dropped and ends command taking, so a later -- and --stop stay
        // paths. Dashed forms such as --help or --nextx are never commands.
        const handoff::Message m = handoff::SplitCommandLine(c.args);
        EXPECT_EQ(m.paths, c.paths) << c.args.front();
        EXPECT_EQ(m.commands, c.commands) << c.args.front();
    }
}
