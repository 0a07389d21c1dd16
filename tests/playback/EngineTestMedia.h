#pragma once
// Generated MP3 files and a WAV reader for the engine and media-layer tests. The files
// are made once per build tree with sox and lame (test packages of scripts/setup.sh)
// and shared by every test process.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

namespace fs = std::filesystem;

// tone3.mp3    3 s of 440 Hz
// tone48k.mp3  3 s of 440 Hz at 48 kHz stereo; tone22k.mp3 the same at 22.05 kHz mono
//              (MPEG-2): both are resampled to the one output format
// tone64.mp3   62 s of 440 Hz, then 2 s of 880 Hz (seeking near the end)
// odd name     tone3.mp3 under a name with spaces, quotes, %, #, a backslash and Japanese
// text.mp3     a text file; noise.mp3 random bytes; empty.mp3 nothing
inline const char* kOddName = "a \"b\" 100% #1 \\x 日本語.mp3";

inline void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture command failed: " + command);
}

inline fs::path MakeMedia() {
    // The name carries a version: change it whenever the set of files changes.
    const fs::path dir = fs::path(REDOZ_BINARY_DIR) / "engine-test-media-3";
    if (fs::exists(dir / "complete")) return dir;
    const fs::path work = fs::path(REDOZ_BINARY_DIR) / ("engine-test-media." + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string w = work.string();
    Run("sox -n -r 44100 -c 1 -b 16 '" + w + "/tone3.wav' synth 3 sine 440 gain -3");
    Run("lame --quiet -b 128 -m m '" + w + "/tone3.wav' '" + w + "/tone3.mp3'");
    Run("sox -n -r 44100 -c 1 -b 16 '" + w + "/tone64.wav' synth 62 sine 440 : synth 2 sine 880 gain -3");
    Run("lame --quiet -b 64 -m m '" + w + "/tone64.wav' '" + w + "/tone64.mp3'");
    Run("sox -n -r 48000 -c 2 -b 16 '" + w + "/tone48k.wav' synth 3 sine 440 gain -3");
    Run("lame --quiet -b 192 '" + w + "/tone48k.wav' '" + w + "/tone48k.mp3'");
    Run("sox -n -r 22050 -c 1 -b 16 '" + w + "/tone22k.wav' synth 3 sine 440 gain -3");
    Run("lame --quiet -b 32 -m m '" + w + "/tone22k.wav' '" + w + "/tone22k.mp3'");
    for (const char* wav : {"tone48k.wav", "tone22k.wav"}) fs::remove(work / wav);
    fs::remove(work / "tone3.wav");
    fs::remove(work / "tone64.wav");
    fs::copy_file(work / "tone3.mp3", work / kOddName);
    std::ofstream(work / "text.mp3") << "This is not an MP3 file.\n" << std::string(4000, 'x');
    std::ofstream noise(work / "noise.mp3", std::ios::binary);
    uint32_t seed = 12345;
    for (int i = 0; i < 32768; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.put(static_cast<char>(seed >> 24));
    }
    noise.close();
    std::ofstream(work / "empty.mp3").close();
    std::ofstream(work / "complete") << "ok\n";
    std::error_code ec;
    fs::rename(work, dir, ec);  // another test process may have won the race
    if (ec) fs::remove_all(work);
    return dir;
}

inline const fs::path& MediaDir() {
    static fs::path dir;
    static std::once_flag once;
    std::call_once(once, [] { dir = MakeMedia(); });
    return dir;
}

inline std::string Media(const std::string& name) { return (MediaDir() / name).string(); }

// A fresh WAV output for this test; the engines read the variable when they build
// their output.
inline std::string UseWavOutput(const std::string& testName) {
    const fs::path path = fs::temp_directory_path() /
                          ("redoz-engine-" + testName + "-" + std::to_string(::getpid()) + ".wav");
    fs::remove(path);
    setenv("REDOZ3UDURUV_AUDIO", ("wav:" + path.string()).c_str(), 1);
    return path.string();
}
inline void UseNullOutput() { setenv("REDOZ3UDURUV_AUDIO", "null", 1); }

struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    double Seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0.0; }
};

inline uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Reads the canonical 44-byte-header PCM WAV that the outputs write.
inline Wav ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    Wav wav;
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return wav;
    wav.channels = bytes[22] | bytes[23] << 8;
    wav.rate = static_cast<int>(Le32(&bytes[24]));
    const uint32_t dataBytes = Le32(&bytes[40]);
    EXPECT_EQ(dataBytes + 44, bytes.size()) << "header sizes match the file";
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        wav.samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return wav;
}

// Tone frequency of the first channel over [fromSeconds, fromSeconds + seconds), by
// counting upward zero crossings.
inline double ToneHz(const Wav& wav, double fromSeconds, double seconds) {
    const size_t first = static_cast<size_t>(fromSeconds * wav.rate);
    const size_t count = static_cast<size_t>(seconds * wav.rate);
    const size_t frames = wav.samples.size() / std::max(1, wav.channels);
    if (first + count > frames || count < 2) return 0.0;
    int crossings = 0;
    for (size_t i = first + 1; i < first + count; ++i) {
        const int16_t before = wav.samples[(i - 1) * wav.channels];
        const int16_t now = wav.samples[i * wav.channels];
        if (before < 0 && now >= 0) ++crossings;
    }
    return crossings / seconds;
}

// Polls until the condition holds or the (generous) limit runs out.
inline bool WaitFor(const std::function<bool()>& condition, double limitSeconds = 30.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace enginetest
