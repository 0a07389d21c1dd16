// The decoding library: results before initialisation, the information record, and the
// play states with whole-second seeking.

#include "platform/media/Mpg123Library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../playback/EngineTestMedia.h"

using namespace enginetest;

TEST(Mpg123Library, NothingWorksBeforeInit) {
    Vbmp3Info info{};
    int32_t seconds = 7;
    EXPECT_EQ(vbmp3_open(Media("tone3.mp3").c_str(), &info), 0);
    EXPECT_EQ(vbmp3_play(), 0);
    EXPECT_EQ(vbmp3_stop(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Stopped);
    EXPECT_EQ(vbmp3_free(), 0);
}

TEST(Mpg123Library, OpenFillsTheInformationRecordAndRefusesOtherFiles) {
    UseNullOutput();
    ASSERT_NE(vbmp3_init(), 0);
    struct Case {
        const char* file;
        int32_t rate, channels, bitrate, version, seconds;
    };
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
        EXPECT_EQ(vbmp3_play(), 0) << "a failed open leaves no file: " << bad;
    }
    EXPECT_NE(vbmp3_free(), 0);
}

TEST(Mpg123Library, PlayStatesAndWholeSecondSeeks) {
    UseNullOutput();
    ASSERT_NE(vbmp3_init(), 0);
    Vbmp3Info info{};
    ASSERT_NE(vbmp3_open(Media("tone64.mp3").c_str(), &info), 0);
    int32_t seconds = -1;
    EXPECT_EQ(vbmp3_pause(), 0) << "nothing plays";
    EXPECT_EQ(vbmp3_seek(10), 0) << "nothing plays";
    ASSERT_NE(vbmp3_play(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Playing);
    EXPECT_EQ(vbmp3_seek(65), 0) << "beyond the end";
    EXPECT_EQ(vbmp3_seek(-1), 0);
    ASSERT_NE(vbmp3_seek(40), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Playing);
    EXPECT_EQ(seconds, 40);
    ASSERT_NE(vbmp3_pause(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Paused);
    ASSERT_NE(vbmp3_seek(50), 0) << "a paused file moves too";
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Paused);
    EXPECT_EQ(seconds, 50);
    ASSERT_NE(vbmp3_restart(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Playing);
    EXPECT_GE(seconds, 50);
    ASSERT_NE(vbmp3_stop(), 0);
    EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Stopped);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(vbmp3_restart(), 0) << "a stopped file does not continue";
    EXPECT_NE(vbmp3_close(), 0);
    EXPECT_EQ(vbmp3_play(), 0) << "closed";
    EXPECT_NE(vbmp3_free(), 0);
}

namespace {

// The null output decodes ahead of its clock; what it reports must not run ahead. Each
// reading is checked against the real time spent playing since the last play or seek,
// measured from before the call and with the pauses left out (from after vbmp3_pause
// returned to before vbmp3_restart): the library can only be later than that, never
// earlier, however loaded the machine.
class PlayingTime {
public:
    void Start(int32_t second) {
        base_ = second;
        since_ = std::chrono::steady_clock::now();
        paused_ = 0.0;
    }
    void Paused(std::chrono::steady_clock::time_point from) { paused_ += SecondsSince(from); }

    // The position now, after checking it against the playing time.
    int32_t Read(const char* when) {
        int32_t seconds = -1;
        vbmp3_getState(&seconds);
        const double playing = SecondsSince(since_) - paused_;  // measured after the reading
        EXPECT_LE(seconds, base_ + static_cast<int32_t>(playing))
            << when << ": " << playing << " s of playing since second " << base_;
        EXPECT_GE(seconds, base_) << when;
        return seconds;
    }

    // Reads until the position reaches a second.
    bool ReadUntil(int32_t second, const char* when) {
        return WaitFor([&] { return Read(when) >= second; });
    }

private:
    int32_t base_ = 0;
    std::chrono::steady_clock::time_point since_;
    double paused_ = 0.0;
};

// Opens the 64 s tone with the null output and starts it, the playing time counting.
void PlayToneWithNullOutput(PlayingTime& time) {
    UseNullOutput();
    ASSERT_NE(vbmp3_init(), 0);
    Vbmp3Info info{};
    ASSERT_NE(vbmp3_open(Media("tone64.mp3").c_str(), &info), 0);
    time.Start(0);
    ASSERT_NE(vbmp3_play(), 0);
}

}  // namespace

TEST(Mpg123Library, NullOutputPositionNeverRunsAheadAndHoldsThroughALongPause) {
    PlayingTime time;
    ASSERT_NO_FATAL_FAILURE(PlayToneWithNullOutput(time));
    ASSERT_TRUE(time.ReadUntil(2, "playing"));

    // Longer than one decoded step: the clock stands still, not the decoding alone.
    ASSERT_NE(vbmp3_pause(), 0);
    const auto pausedFrom = std::chrono::steady_clock::now();
    int32_t pausedAt = -1;
    vbmp3_getState(&pausedAt);
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int32_t seconds = -1;
        EXPECT_EQ(vbmp3_getState(&seconds), kVbmp3Paused);
        EXPECT_EQ(seconds, pausedAt) << "the position holds while paused";
    }
    time.Paused(pausedFrom);
    ASSERT_NE(vbmp3_restart(), 0);
    EXPECT_GE(time.Read("resumed"), pausedAt);
    ASSERT_TRUE(time.ReadUntil(pausedAt + 2, "after the pause")) << "resume continues";
    EXPECT_NE(vbmp3_free(), 0);
}

TEST(Mpg123Library, NullOutputSeeksTakeEffectAtOnceAndTheEndComesInRealTime) {
    PlayingTime time;
    ASSERT_NO_FATAL_FAILURE(PlayToneWithNullOutput(time));
    ASSERT_TRUE(time.ReadUntil(1, "playing"));
    // Forward beyond and back before what has been decoded, each in the middle of a step.
    for (int32_t second : {40, 5}) {
        time.Start(second);
        ASSERT_NE(vbmp3_seek(second), 0);
        time.Read("just after the seek");
        ASSERT_TRUE(time.ReadUntil(second + 1, "after the seek")) << "plays on from " << second;
    }
    // The file is 64 s long: from second 62 its end is two seconds of real time away,
    // although the decoder reaches it much sooner.
    time.Start(62);
    const auto seekedAt = std::chrono::steady_clock::now();
    ASSERT_NE(vbmp3_seek(62), 0);
    ASSERT_TRUE(WaitFor([&] {
        time.Read("towards the end");
        int32_t seconds = 0;
        return vbmp3_getState(&seconds) == kVbmp3Stopped;
    }));
    EXPECT_GT(SecondsSince(seekedAt), 1.9) << "the end is not reported before its time";
    int32_t seconds = -1;
    vbmp3_getState(&seconds);
    EXPECT_EQ(seconds, 64) << "the position stays at the end";
    EXPECT_NE(vbmp3_free(), 0);
}
