// The media-control command interpreter: word splitting and quoting, error codes, and
// a device driven through its modes.

#include "platform/media/MciCommand.h"

#include <gtest/gtest.h>

#include "../playback/EngineTestMedia.h"

using namespace enginetest;
using Words = std::vector<std::string>;

TEST(MciSplitCommand, WordsQuotesAndEscapes) {
    struct Case {
        const char* command;
        std::optional<Words> words;
    };
    // Words split on runs of spaces and tabs. Inside quotes, a backslash escapes a quote or
    // another backslash, and any other backslash is kept. Text glued to either side of a quoted
    // part, or an unclosed quote, gives nullopt, and an empty command gives no words.
    const Case cases[] = {
        {"open \"a b.mp3\" type mpegvideo alias x", Words{"open", "a b.mp3", "type", "mpegvideo", "alias", "x"}},
        {"  play\tx   from 5 ", Words{"play", "x", "from", "5"}},
        {"open \"say \\\"hi\\\".mp3\"", Words{"open", "say \"hi\".mp3"}},
        {"open \"C:\\dir\\x.mp3\"", Words{"open", "C:\\dir\\x.mp3"}},  // lone backslashes stay
        {"open \"a\\\\\\\\b\"", Words{"open", "a\\\\b"}},
        {"open \"日本語 100% #1.mp3\" alias x", Words{"open", "日本語 100% #1.mp3", "alias", "x"}},
        {"open \"\"", Words{"open", ""}},
        {"", Words{}},
        {"open \"unclosed", std::nullopt},
        {"open \"a\"b", std::nullopt},
        {"open a\"b\"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(mci::SplitCommand(c.command), c.words) << c.command;
}

// QuoteForCommand must produce text that SplitCommand turns back into the same path. This covers
// quotes, a backslash before a quote, and a trailing backslash, which would otherwise escape the
// closing quote.
TEST(MciSplitCommand, QuotedPathComesBackUnchanged) {
    for (const char* path : {"/m/a b.mp3", "/m/\"q\".mp3", "/m/back\\slash\\\".mp3", "/m/100% #1 ?.mp3",
                             "/音楽/日本語 の 曲.mp3", "/m/trailing\\"}) {
        EXPECT_EQ(mci::SplitCommand("open " + mci::QuoteForCommand(path) + " alias x"),
                  (Words{"open", path, "alias", "x"}))
            << path;
    }
}

TEST(MciSendString, ErrorCodes) {
    UseNullOutput();
    const std::string missing = mci::QuoteForCommand(Media("no such.mp3"));
    const std::string tone = mci::QuoteForCommand(Media("tone3.mp3"));
    struct Case {
        std::string command;
        uint32_t error;
    };
    // A missing file gives kFileNotFound, while text, noise and empty files give kCannotPlayFile.
    // The sequencer type is refused, and an extra word or a missing alias name fails the whole
    // open.
    const Case cases[] = {
        {"", mci::kUnrecognizedCommand},
        {"fly pekmp3", mci::kUnrecognizedCommand},
        {"play", mci::kMissingParameter},
        {"play nosuch", mci::kInvalidDeviceName},
        {"status nosuch mode", mci::kInvalidDeviceName},
        {"close nosuch", mci::kInvalidDeviceName},
        {"open", mci::kMissingParameter},
        {"open \"unbalanced", mci::kUnbalancedQuotes},
        {"open " + missing + " type mpegvideo alias m", mci::kFileNotFound},
        {"open " + mci::QuoteForCommand(Media("text.mp3")) + " type mpegvideo alias m", mci::kCannotPlayFile},
        {"open " + mci::QuoteForCommand(Media("noise.mp3")) + " type mpegvideo alias m", mci::kCannotPlayFile},
        {"open " + mci::QuoteForCommand(Media("empty.mp3")) + " type mpegvideo alias m", mci::kCannotPlayFile},
        {"open " + tone + " type sequencer alias m", mci::kUnsupportedDeviceType},
        {"open " + tone + " type mpegvideo alias m wobble", mci::kUnrecognizedKeyword},
        {"open " + tone + " type mpegvideo alias", mci::kMissingParameter},
    };
    for (const Case& c : cases) {
        // The text starts non-empty, so the check below shows that every failing command clears
        // the answer.
        std::string text = "untouched";
        EXPECT_EQ(mci::MciSendString(c.command, &text, 32), c.error) << c.command;
        EXPECT_EQ(text, "") << c.command;
    }
    // Every open above named alias m and failed, so querying m shows that none of them registered
    // it.
    EXPECT_EQ(mci::MciSendString("status m mode"), mci::kInvalidDeviceName) << "no failed open leaves a device";
}

TEST(MciSendString, DeviceGoesThroughItsModes) {
    UseNullOutput();
    const std::string open = "open " + mci::QuoteForCommand(Media(kOddName)) + " type mpegvideo alias dev";
    ASSERT_EQ(mci::MciSendString(open), mci::kOk);
    // Opening the same alias again fails while the first device stays open.
    EXPECT_EQ(mci::MciSendString(open), mci::kAliasInUse);

    // answer turns an error into text, so a mode string and an error code can be compared in one
    // EXPECT.
    auto answer = [](const std::string& command, size_t capacity = 32) {
        std::string text;
        const uint32_t error = mci::MciSendString(command, &text, capacity);
        return error == mci::kOk ? text : "error " + std::to_string(error);
    };
    EXPECT_EQ(answer("status dev mode"), "stopped");
    EXPECT_EQ(answer("status dev mode", 7), "error " + std::to_string(mci::kParameterOverflow))
        << "\"stopped\" and its terminating zero need 8 bytes";
    // Before any set command, the length comes in milliseconds: about 3000 for the three-second
    // file.
    EXPECT_NEAR(std::stoi(answer("status dev length")), 3000, 60);
    EXPECT_EQ(mci::MciSendString("set dev time format milliseconds"), mci::kOk);
    // Both spellings of milliseconds are accepted, while frames is refused.
    EXPECT_EQ(mci::MciSendString("set dev time format ms"), mci::kOk);
    EXPECT_EQ(mci::MciSendString("set dev time format frames"), mci::kBadTimeFormat);
    // A from value past the 3000 ms length or below zero is out of range, and a missing value is a
    // missing parameter.
    EXPECT_EQ(mci::MciSendString("play dev from 99999"), mci::kOutOfRange);
    EXPECT_EQ(mci::MciSendString("play dev from -1"), mci::kOutOfRange);
    EXPECT_EQ(mci::MciSendString("play dev from"), mci::kMissingParameter);

    struct Step {
        const char* command;
        const char* mode;
    };
    // Each command is followed by a mode query. The last step shows that verbs and keywords are
    // matched regardless of case.
    for (const Step& s : {Step{"play dev from 1500", "playing"}, Step{"pause dev", "paused"},
                          Step{"resume dev", "playing"}, Step{"stop dev", "stopped"},
                          Step{"PLAY dev FROM 2500", "playing"}}) {
        EXPECT_EQ(mci::MciSendString(s.command), mci::kOk) << s.command;
        EXPECT_EQ(answer("status dev mode"), s.mode) << s.command;
    }
    // The position is read right after playing from 2500, so it is at least that.
    EXPECT_GE(std::stoi(answer("status dev position")), 2500);
    // Playing to the end returns the device to stopped, and the position is left near the 3000 ms
    // end.
    ASSERT_TRUE(WaitFor([&] { return answer("status dev mode") == "stopped"; })) << "stopped at the end";
    EXPECT_NEAR(std::stoi(answer("status dev position")), 3000, 60);

    EXPECT_EQ(mci::MciSendString("close dev"), mci::kOk);
    EXPECT_EQ(mci::MciSendString("status dev mode"), mci::kInvalidDeviceName);
    // Close frees the alias, so the same open succeeds again.
    ASSERT_EQ(mci::MciSendString(open), mci::kOk) << "the alias is free again";
    EXPECT_EQ(mci::MciSendString("close all"), mci::kOk);
    // close all closed that device too, so its alias is unknown.
    EXPECT_EQ(mci::MciSendString("close dev"), mci::kInvalidDeviceName);
}
