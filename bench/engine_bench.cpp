// CPU cost of playback: each engine plays a 320 kbit/s file in real time with the null
// output; beside them the media stacks' own command-line players decode the same file
// (mpg123 with its dummy output, gst-launch with a clock-synchronised fakesink).
// Counter cpu_ms_per_audio_s: CPU milliseconds (all threads) per second of audio.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/media/GstSupport.h"
#include "playback/CreateEngine.h"

namespace {

namespace fs = std::filesystem;
// Length in seconds of the generated file and the divisor of every counter; the sox command takes
// only its whole part, so a fractional value would make the file shorter than the divisor assumes.
constexpr double kAudioSeconds = 10.0;

// User plus system time from getrusage; with RUSAGE_SELF it covers every thread of this process,
// engine threads included, and with RUSAGE_CHILDREN only children already waited for, which
// std::system does before it returns.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Named after the process ID so that two runs at once get different folders; the folder and the
// file in it are removed at static destruction.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("redoz-engine-bench-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

const std::string& File320() {
    static TempDir tempDir;
    // Built on the first call only; if sox or lame fails the runtime_error leaves the static
    // uninitialised, so a later call tries again.
    static const std::string path = [] {
        const fs::path& dir = tempDir.path;
        const std::string wav = (dir / "music.wav").string(), mp3 = (dir / "music320.mp3").string();
        // sox synthesises 10 s of 16-bit stereo at 44.1 kHz and lame encodes it at 320 kbit/s; the
        // && runs lame only when sox succeeds, and the single quotes keep the temporary paths as
        // one argument each.
        const std::string make = "sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth " +
                                 std::to_string(static_cast<int>(kAudioSeconds)) +
                                 " pluck C3 pluck E3 pluck G3 remix 1,2 2,3 gain -6 2>/dev/null && "
                                 "lame --quiet -b 320 '" + wav + "' '" + mp3 + "'";
        if (std::system(make.c_str()) != 0) throw std::runtime_error("cannot make the benchmark file");
        fs::remove(wav);
        return mp3;
    }();
    return path;
}

// state.range(0) selects the engine handed to CreateEngine; the environment variable is set before
// the engine exists so that it picks the null output.
void BM_Engine(benchmark::State& state) {
    setenv("REDOZ3UDURUV_AUDIO", "null", 1);
    const std::string& file = File320();
    for (auto _ : state) {
        auto engine = CreateEngine(static_cast<uint8_t>(state.range(0)));
        if (engine->Init() != 0 || engine->Open(file) != 0) {
            state.SkipWithError("engine not ready");
            return;
        }
        // Taken after Init and Open, so only playback itself is counted, not start-up.
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        engine->PlayFrom(0);
        while (engine->HasEnded() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
        engine->Close();
        engine->Free();
        // For example 0.25 s of CPU over 10 s of audio gives 0.25 × 1000 / 10 = 25.
        state.counters["cpu_ms_per_audio_s"] = cpu * 1000.0 / kAudioSeconds;
    }
}

// Counts each player's whole process, start-up included, from std::system's shell down.
void BM_CommandLine(benchmark::State& state, const std::string& tool) {
    const std::string& file = File320();
    std::string command;
    if (tool == "mpg123")
        command = "mpg123 -q -o dummy '" + file + "'";
    else
        command = "gst-launch-1.0 -q playbin uri='" + media::FileUriForPath(file) +
                  "' audio-sink='fakesink sync=true' >/dev/null";
    for (auto _ : state) {
        // RUSAGE_CHILDREN accumulates over every earlier child, so only the difference across this
        // one call is used.
        const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        state.counters["cpu_ms_per_audio_s"] = (CpuSeconds(RUSAGE_CHILDREN) - cpuBefore) * 1000.0 / kAudioSeconds;
    }
}

}  // namespace

// Arguments 0, 1 and 2 pick the engine; one iteration suffices as each lasts the file's real-time
// length, and real time is used because the main thread mostly sleeps.
BENCHMARK(BM_Engine)->Name("Engine/MCI")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine)->Name("Engine/DirectShow")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine)->Name("Engine/VBMP3")->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandLine, mpg123_dummy, std::string("mpg123"))
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandLine, gst_launch_playbin_fakesink, std::string("gst"))
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
