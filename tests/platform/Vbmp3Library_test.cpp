// The decoding library: results before initialisation, the information record, and the
// play states with whole-second seeking.

#include "platform/media/Vbmp3Library.h"

#include <gtest/gtest.h>

#include "../playback/EngineTestMedia.h"

using namespace enginetest;

// Before vbmp3_init every call returns 0, including free, and the state reads stopped.
TEST(Vbmp3Library, NothingWorksBeforeInit) {
    Vbmp3Info info{};
    int32_t seconds = 7;
    EXPECT_EQ(vbmp3_open(Media("tone3.mp3").c_str(), &info), 0);
    EXPECT_EQ(vbmp3_play(), 0);
    EXPECT_EQ(vbmp3_stop(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Stopped);
    EXPECT_EQ(vbmp3_free(), 0);
}

TEST(Vbmp3Library, OpenFillsTheInformationRecordAndRefusesOtherFiles) {
    UseNullOutput();
    // Init must succeed here, and the matching vbmp3_free at the end must return nonzero.
    ASSERT_NE(vbmp3_init(), 0);
    struct Case {
        const char* file;
        int32_t rate, channels, bitrate, version, seconds;
    };
    // The 22.05 kHz file is MPEG-2, so it reports version 2. tone64 holds 62 s of 440 Hz plus 2 s
    // of 880 Hz, so its length is 64.
    for (const Case& c : {Case{"tone3.mp3", 44100, 1, 128, 1, 3}, Case{"tone48k.mp3", 48000, 2, 192, 1, 3},
                          Case{"tone22k.mp3", 22050, 1, 32, 2, 3}, Case{"tone64.mp3", 44100, 1, 64, 1, 64}}) {
        Vbmp3Info info{};
        ASSERT_NE(vbmp3_open(Media(c.file).c_str(), &info), 0) << c.file;
        EXPECT_EQ(info.sampleRate, c.rate) << c.file;
        EXPECT_EQ(info.channels, c.channels) << c.file;
        EXPECT_EQ(info.bitrateKbps, c.bitrate) << c.file;
        EXPECT_EQ(info.mpegVersion, c.version) << c.file;
        EXPECT_EQ(info.layer, 3) << c.file;
        EXPECT_EQ(info.lengthSeconds, c.seconds) << c.file;
    }
    for (const char* bad : {"text.mp3", "noise.mp3", "empty.mp3", "no such.mp3"}) {
        Vbmp3Info info{};
        EXPECT_EQ(vbmp3_open(Media(bad).c_str(), &info), 0) << bad;
        // A failed open leaves nothing loaded, so play returns 0 even after earlier good files.
        EXPECT_EQ(vbmp3_play(), 0) << "a failed open leaves no file: " << bad;
    }
    EXPECT_NE(vbmp3_free(), 0);
}

TEST(Vbmp3Library, PlayStatesAndWholeSecondSeeks) {
    UseNullOutput();
    ASSERT_NE(vbmp3_init(), 0);
    Vbmp3Info info{};
    ASSERT_NE(vbmp3_open(Media("tone64.mp3").c_str(), &info), 0);
    int32_t seconds = -1;
    // Pause and seek both fail until play has started.
    EXPECT_EQ(vbmp3_pause(), 0) << "nothing plays";
    EXPECT_EQ(vbmp3_seek(10), 0) << "nothing plays";
    ASSERT_NE(vbmp3_play(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Playing);
    // A seek must fall within 0 to 64 s: 65 and -1 are refused, and 40 succeeds with getState
    // reporting second 40.
    EXPECT_EQ(vbmp3_seek(65), 0) << "beyond the end";
    EXPECT_EQ(vbmp3_seek(-1), 0);
    ASSERT_NE(vbmp3_seek(40), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Playing);
    EXPECT_EQ(seconds, 40);
    ASSERT_NE(vbmp3_pause(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Paused);
    // A seek while paused moves the position to 50 but leaves the state paused.
    ASSERT_NE(vbmp3_seek(50), 0) << "a paused file moves too";
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Paused);
    EXPECT_EQ(seconds, 50);
    ASSERT_NE(vbmp3_restart(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Playing);
    // Restart continues from the paused position, so the reported second is at least 50.
    EXPECT_GE(seconds, 50);
    ASSERT_NE(vbmp3_stop(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Stopped);
    // Stop resets the position to 0, and after that restart has nothing to continue and returns 0.
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(vbmp3_restart(), 0) << "a stopped file does not continue";
    EXPECT_NE(vbmp3_close(), 0);
    EXPECT_EQ(vbmp3_play(), 0) << "closed";
    EXPECT_NE(vbmp3_free(), 0);
}
