// The three engines for real, on generated MP3 files, with the WAV and null outputs.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "EngineTestMedia.h"
#include "playback/CreateEngine.h"
#include "playback/DecodebinEngine.h"
#include "playback/PlaybinEngine.h"
#include "playback/Mpg123Engine.h"

using namespace enginetest;

namespace {

const char* Name(EngineKind kind) {
    switch (kind) {
    case EngineKind::Playbin: return "Playbin";
    case EngineKind::Decodebin: return "Decodebin";
    case EngineKind::Mpg123: return "Mpg123";
    }
    return "?";
}

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

std::unique_ptr<PlaybackEngine> ReadyEngine(EngineKind kind) {
    auto engine = CreateEngine(static_cast<uint8_t>(kind));
    EXPECT_TRUE(engine->Init()) << Name(kind);
    return engine;
}

// Plays a file from a position to its end into a fresh WAV and returns what was heard.
Wav PlayToWav(EngineKind kind, const std::string& file, uint64_t fromMs) {
    std::string name = TestName();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string wavPath = UseWavOutput(name);
    auto engine = ReadyEngine(kind);
    const bool opened = engine->Open(Media(file));
    EXPECT_TRUE(opened) << file;
    EXPECT_TRUE(engine->PlayFrom(fromMs));
    EXPECT_TRUE(opened && WaitFor([&] { return engine->HasEnded() == EndOfFile::Reached; })) << "the file plays to its end";
    engine->Stop();
    engine->Close();
    engine->Free();
    engine.reset();
    Wav wav = ReadWav(wavPath);
    fs::remove(wavPath);
    return wav;
}

}  // namespace

TEST(CreateEngineTest, DllSettingChoosesTheEngine) {
    struct Case {
        uint8_t dll;
        const char* expected;
    };
    for (const Case& c : {Case{0, "Playbin"}, Case{1, "Decodebin"}, Case{2, "Mpg123"}, Case{3, "Playbin"}, Case{5, "Playbin"},
                          Case{255, "Playbin"}}) {
        auto engine = CreateEngine(c.dll);
        ASSERT_NE(engine, nullptr);
        const char* actual = dynamic_cast<DecodebinEngine*>(engine.get()) ? "Decodebin"
                             : dynamic_cast<Mpg123Engine*>(engine.get()) ? "Mpg123"
                             : dynamic_cast<PlaybinEngine*>(engine.get())   ? "Playbin"
                                                                        : "?";
        EXPECT_STREQ(actual, c.expected) << "dll " << int(c.dll);
    }
}

class EngineTest : public ::testing::TestWithParam<EngineKind> {};

INSTANTIATE_TEST_SUITE_P(All, EngineTest,
                         ::testing::Values(EngineKind::Playbin, EngineKind::Decodebin, EngineKind::Mpg123),
                         [](const auto& info) { return std::string(Name(info.param)); });

struct PlayCase {
    EngineKind engine;
    const char* file;
    uint64_t fromMs;
    double expectedSeconds;  // of audio written from the start position to the end
    double firstHz;          // tone just after the start position
    double lastHz;           // tone just before the end
};

void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << Name(c.engine) << " " << c.file << " from " << c.fromMs << " ms";
}

class EnginePlayFromTest : public ::testing::TestWithParam<PlayCase> {};

// Whole-file playback, the sub-second rule of the libmpg123 engine, and seeking near the
// end of a long file (playbin and decodebin honour milliseconds, libmpg123 whole seconds).
INSTANTIATE_TEST_SUITE_P(
    Table, EnginePlayFromTest,
    ::testing::Values(PlayCase{EngineKind::Playbin, "tone3.mp3", 0, 3.0, 440, 440},
                      PlayCase{EngineKind::Decodebin, "tone3.mp3", 0, 3.0, 440, 440},
                      PlayCase{EngineKind::Mpg123, "tone3.mp3", 0, 3.0, 440, 440},
                      PlayCase{EngineKind::Playbin, "tone3.mp3", 550, 2.45, 440, 440},
                      PlayCase{EngineKind::Decodebin, "tone3.mp3", 550, 2.45, 440, 440},
                      PlayCase{EngineKind::Mpg123, "tone3.mp3", 550, 3.0, 440, 440},
                      PlayCase{EngineKind::Playbin, "tone64.mp3", 61500, 2.5, 440, 880},
                      PlayCase{EngineKind::Decodebin, "tone64.mp3", 61500, 2.5, 440, 880},
                      PlayCase{EngineKind::Mpg123, "tone64.mp3", 61500, 3.0, 440, 880},
                      PlayCase{EngineKind::Playbin, "tone48k.mp3", 1500, 1.5, 440, 440},
                      PlayCase{EngineKind::Decodebin, "tone48k.mp3", 1500, 1.5, 440, 440},
                      PlayCase{EngineKind::Mpg123, "tone48k.mp3", 1500, 2.0, 440, 440},
                      PlayCase{EngineKind::Playbin, "tone22k.mp3", 0, 3.0, 440, 440},
                      PlayCase{EngineKind::Decodebin, "tone22k.mp3", 0, 3.0, 440, 440},
                      PlayCase{EngineKind::Mpg123, "tone22k.mp3", 0, 3.0, 440, 440}),
    [](const auto& info) {
        std::string file = info.param.file;
        file = file.substr(0, file.find('.'));
        return std::string(Name(info.param.engine)) + "_" + file + "_from" + std::to_string(info.param.fromMs);
    });

TEST_P(EnginePlayFromTest, WritesTheAudioFromThePositionToTheEnd) {
    const PlayCase& c = GetParam();
    const Wav wav = PlayToWav(c.engine, c.file, c.fromMs);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_NEAR(wav.Seconds(), c.expectedSeconds, 0.08);
    EXPECT_NEAR(ToneHz(wav, 0.05, 0.3), c.firstHz, 12);
    EXPECT_NEAR(ToneHz(wav, wav.Seconds() - 0.45, 0.3), c.lastHz, 12);
}

// A tag of hundreds of megabytes (its padding a hole in a sparse file) before the audio:
// the engines pass over it (the GStreamer engines get the file from the tag's end), and
// the song plays, measures and seeks as it does without the tag.
TEST_P(EngineTest, ALargeTagIsPassedOverAndTheSongSeeksAsWithoutIt) {
    const std::string tagged = std::string("tone64-behind-a-large-tag-") + Name(GetParam()) + ".mp3";
    {
        std::ifstream tone(Media("tone64.mp3"), std::ios::binary);
        std::ofstream out(MediaDir() / tagged, std::ios::binary);
        constexpr uint32_t kBody = 256'000'000;
        const char header[10] = {'I', 'D', '3', 3, 0, 0, char((kBody >> 21) & 0x7F), char((kBody >> 14) & 0x7F),
                                 char((kBody >> 7) & 0x7F), char(kBody & 0x7F)};
        out.write(header, sizeof header);
        out.seekp(kBody, std::ios::cur);  // padding
        out << tone.rdbuf();
    }
    const Wav wav = PlayToWav(GetParam(), tagged, 61500);
    fs::remove(MediaDir() / tagged);
    EXPECT_NEAR(wav.Seconds(), GetParam() == EngineKind::Mpg123 ? 3.0 : 2.5, 0.08);
    EXPECT_NEAR(ToneHz(wav, wav.Seconds() - 0.45, 0.3), 880, 12);
}

TEST_P(EngineTest, PathWithSpacesQuotesPercentHashAndJapanesePlays) {
    const Wav wav = PlayToWav(GetParam(), kOddName, 0);
    EXPECT_NEAR(wav.Seconds(), 3.0, 0.08);
    EXPECT_NEAR(ToneHz(wav, 1.0, 1.0), 440, 12);
}

// Repeating one song: a file that has played to its end plays again from a position.
TEST_P(EngineTest, PlaysAgainAfterTheEnd) {
    const std::string wavPath = UseWavOutput(std::string("replay-") + Name(GetParam()));
    auto engine = ReadyEngine(GetParam());
    ASSERT_TRUE(engine->Open(Media("tone3.mp3")));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(engine->PlayFrom(2000)) << "round " << round;
        ASSERT_TRUE(WaitFor([&] { return engine->HasEnded() == EndOfFile::Reached; })) << "round " << round;
    }
    engine->Close();
    engine->Free();
    engine.reset();
    EXPECT_NEAR(ReadWav(wavPath).Seconds(), 2 * 1.0, 0.08);
    fs::remove(wavPath);
}

TEST_P(EngineTest, DamagedOrMissingFileFailsOpenAndTheNextFileStillPlays) {
    UseNullOutput();
    auto engine = ReadyEngine(GetParam());
    for (const char* bad : {"text.mp3", "noise.mp3", "empty.mp3", "no such file.mp3"}) {
        EXPECT_FALSE(engine->Open(Media(bad))) << bad;
        engine->Stop();
        engine->Close();
    }
    ASSERT_TRUE(engine->Open(Media("tone3.mp3")));
    EXPECT_TRUE(engine->PlayFrom(2500));
    EXPECT_TRUE(engine->Pause());
    EXPECT_EQ(engine->GetPositionSeconds(), 2) << "whole seconds, rounded toward zero";
    engine->Stop();
    engine->Close();
    engine->Free();
}

// With the null output a file takes its own length of real time; a pause holds the
// position and resuming continues from it. The time bounds are deliberately loose.
TEST_P(EngineTest, NullOutputPlaysInRealTimeAndPauseKeepsThePosition) {
    UseNullOutput();
    auto engine = ReadyEngine(GetParam());
    ASSERT_TRUE(engine->Open(Media("tone3.mp3")));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine->PlayFrom(0));
    ASSERT_TRUE(WaitFor([&] { return engine->GetPositionSeconds() >= 1; }));
    EXPECT_NE(engine->HasEnded(), EndOfFile::Reached);
    ASSERT_TRUE(engine->Pause());
    const int32_t pausedAt = engine->GetPositionSeconds().value_or(-1);
    EXPECT_GE(pausedAt, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(engine->GetPositionSeconds(), pausedAt) << "the position holds while paused";
    EXPECT_NE(engine->HasEnded(), EndOfFile::Reached);
    ASSERT_TRUE(engine->Resume());
    EXPECT_GE(engine->GetPositionSeconds(), pausedAt) << "resume continues, it does not restart";
    ASSERT_TRUE(WaitFor([&] { return engine->HasEnded() == EndOfFile::Reached; }));
    const double elapsed = SecondsSince(start);
    // Only a lower bound that load cannot break: the audio never runs faster than real
    // time, and the pause is not made up for afterwards.
    EXPECT_GT(elapsed, 3.3) << "3 s of audio plus a 0.6 s pause";
    EXPECT_LT(elapsed, 20.0);
    engine->Close();
    engine->Free();
}

// Playing from 0 once a song has played goes back to its start (repeat of one song,
// "previous" within a song's first seconds); only a file just opened stands there already.
TEST_P(EngineTest, PlayFromTheStartAfterPlayingGoesBackToTheStart) {
    UseNullOutput();
    auto engine = ReadyEngine(GetParam());
    ASSERT_TRUE(engine->Open(Media("tone3.mp3")));
    ASSERT_TRUE(engine->PlayFrom(0));
    ASSERT_TRUE(WaitFor([&] { return engine->GetPositionSeconds() >= 1; }));
    ASSERT_TRUE(engine->PlayFrom(0));
    EXPECT_EQ(engine->GetPositionSeconds(), 0) << "back at the start";
    engine->Stop();
    engine->Close();
    engine->Free();
}

TEST(EngineWithoutFileTest, ResultsMatchEachEnginesRules) {
    UseNullOutput();
    struct Case {
        EngineKind engine;
        std::optional<int32_t> position;
        EndOfFile ended;
        bool playFrom, stop;
    };
    // Playbin: no file is open. Decodebin: no graph; Stop without a graph is done.
    // Libmpg123: the library is stopped at second 0.
    for (const Case& c : {Case{EngineKind::Playbin, std::nullopt, EndOfFile::Unknown, false, false},
                          Case{EngineKind::Decodebin, std::nullopt, EndOfFile::Unknown, false, true},
                          Case{EngineKind::Mpg123, 0, EndOfFile::Reached, false, true}}) {
        auto engine = ReadyEngine(c.engine);
        EXPECT_EQ(engine->GetPositionSeconds(), c.position) << Name(c.engine);
        EXPECT_EQ(engine->HasEnded(), c.ended) << Name(c.engine);
        EXPECT_EQ(engine->PlayFrom(5000), c.playFrom) << Name(c.engine);
        EXPECT_EQ(engine->Stop(), c.stop) << Name(c.engine);
        engine->Free();
    }
}

// Without the media stack (no GStreamer plugins, no mpg123 output modules) every engine
// refuses in Init. Each case runs in a fresh process, since the stacks load only once.
TEST(EngineWithoutStackDeathTest, InitFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path empty = fs::temp_directory_path() / ("redoz-no-stack-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    for (EngineKind kind : {EngineKind::Playbin, EngineKind::Decodebin, EngineKind::Mpg123}) {
        EXPECT_EXIT(
            {
                setenv("GST_PLUGIN_SYSTEM_PATH_1_0", empty.c_str(), 1);
                setenv("GST_PLUGIN_PATH_1_0", empty.c_str(), 1);
                setenv("GST_REGISTRY_1_0", (empty / "registry.bin").c_str(), 1);
                setenv("MPG123_MODDIR", empty.c_str(), 1);
                setenv("REDOZ3UDURUV_AUDIO", "default", 1);
                std::_Exit(CreateEngine(static_cast<uint8_t>(kind))->Init() ? 0 : 1);
            },
            ::testing::ExitedWithCode(1), "")
            << Name(kind);
    }
    fs::remove_all(empty);
}

// The playbin engine hands on the low 32 bits of a position as a signed millisecond
// count: 2^32 + 1500 ms plays from 1.5 s, and 2^31 ms names a negative position.
TEST(PlaybinEngineTest, PositionTakesTheLow32BitsOfTheMilliseconds) {
    UseNullOutput();
    auto engine = ReadyEngine(EngineKind::Playbin);
    ASSERT_TRUE(engine->Open(Media("tone3.mp3")));
    EXPECT_FALSE(engine->PlayFrom(uint64_t{1} << 31));
    ASSERT_TRUE(engine->PlayFrom((uint64_t{1} << 32) + 1500));
    EXPECT_EQ(engine->GetPositionSeconds(), 1);
    engine->Stop();
    engine->Close();
    engine->Free();
}
