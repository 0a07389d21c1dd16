// Changing the title of a 20 MB MP3 file: the in-place path (the tag has room), the full
// rewrite path (temporary file, sync, rename), and mutagen's save of the same change; and
// a one-field edit (only the changed frame is rendered) against a whole-record write of a
// tag with every field and a 300 KB cover.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"

namespace {

constexpr size_t kAudioBytes = 20u << 20;

class BenchFile {
public:
    // A file with a v2.3 tag holding a title (and a cover of coverBytes) and `padding` zero
    // bytes, then 20 MB of audio.
    explicit BenchFile(size_t padding, size_t coverBytes = 0) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "redoz-bench-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        path_ = dir_ + "/song.mp3";
        const std::string title = std::string("\0", 1) + "Title";
        std::string frames = "TIT2" + std::string("\0\0\0", 3) + char(title.size()) + std::string(2, '\0') + title;
        if (coverBytes > 0) {
            const std::string body = std::string("\0image/jpeg\0\x03\0", 14) + std::string(coverBytes, '\x5A');
            const uint32_t n = uint32_t(body.size());
            frames += "APIC" + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + std::string(2, '\0') + body;
        }
        std::string tag = "ID3" + std::string("\x03\0\0", 3) + EncodeSyncsafe(uint32_t(frames.size() + padding)) +
                          frames + std::string(padding, '\0');
        std::mt19937 rng(1);
        std::string audio;
        audio.reserve(kAudioBytes);
        while (audio.size() < kAudioBytes) {
            audio += "\xFF\xFB\x90\x00";
            for (int i = 0; i < 413; ++i) audio += char(rng() & 0xFF);
        }
        std::ofstream(path_, std::ios::binary) << tag << audio;
    }
    ~BenchFile() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }

private:
    std::string dir_, path_;
};

void BM_TitleInPlace(benchmark::State& state) {
    BenchFile file(4096);
    CMp3Info info;
    AnalyzeFile(info, file.path(), TagReadLevel::Full);
    int n = 0;
    for (auto _ : state) {
        info.v2Title = (n++ % 2) ? "New title A" : "New title B";
        if (WriteId3v2(info, false, Id3v2WriteMode::V23, false) != Id3v2WriteResult::Ok) {
            state.SkipWithError("write failed");
        }
    }
}

void BM_TitleRewrite(benchmark::State& state) {
    BenchFile file(0);
    CMp3Info info;
    AnalyzeFile(info, file.path(), TagReadLevel::Full);
    for (auto _ : state) {
        // Each title is 20 bytes longer than the last: more than the 10 bytes of padding the
        // previous rewrite left, so every write takes the rewrite path.
        info.v2Title += std::string(20, 'x');
        if (WriteId3v2(info, false, Id3v2WriteMode::V23, false) != Id3v2WriteResult::Ok) {
            state.SkipWithError("write failed");
        }
    }
}

// mutagen loads the tag and saves a new title, timed inside one Python process so that the
// interpreter's start is not counted. mutagen does not sync the file; with state.range(0) 1
// or 2 an fsync follows each save, as our writer does, for a like-for-like figure. With 2 the
// tag has no padding, each title is 20 bytes longer than the last and mutagen is told to
// add no padding, so every save moves the audio, as BM_TitleRewrite does.
void BM_TitleMutagen(benchmark::State& state) {
    const bool rewrite = state.range(0) == 2;
    BenchFile file(rewrite ? 0 : 4096);
    const std::string sync = state.range(0) ? "    f = open(sys.argv[1], 'rb+'); os.fsync(f.fileno()); f.close()\n" : "";
    const std::string title = rewrite ? "'New title' + 'x' * (20 * (i + 1))" : "'New title %d' % (i % 2)";
    const std::string command =
        "/usr/bin/python3 -c \"\n"
        "import os, sys, time\n"
        "from mutagen.id3 import ID3, TIT2\n"
        "n = 20\n"
        "t0 = time.perf_counter()\n"
        "for i in range(n):\n"
        "    t = ID3(sys.argv[1])\n"
        "    t.add(TIT2(encoding=0, text=" + title + "))\n"
        "    t.save(v2_version=3" + std::string(rewrite ? ", padding=lambda info: 0" : "") + ")\n" + sync +
        "print((time.perf_counter() - t0) / n)\n"
        "\" '" + file.path() + "'";
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        double seconds = -1;
        if (!p || fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        if (p) pclose(p);
        if (seconds < 0) {
            state.SkipWithError("mutagen not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// The editor's "更新" after changing the year of a fully tagged file: the changed field
// only (state.range(0) == 0) or every field rendered anew (1), both in place.
void BM_YearEdit(benchmark::State& state) {
    BenchFile file(8192, 300 * 1024);
    CMp3Info info;
    AnalyzeFile(info, file.path(), TagReadLevel::Full);
    for (size_t f = 0; f < tagfields::kV2FieldCount; ++f) {
        info.*tagfields::Member(tagfields::V2Field(f)) = "Field text " + std::to_string(f);
    }
    info.v2Url = "http://example.com/";
    WriteId3v2(info, false, Id3v2WriteMode::V23Utf16, false);
    const tagfields::FieldMask changed =
        state.range(0) == 0 ? tagfields::Bit(tagfields::V2Field::Year) : tagfields::kAllV2Fields;
    int n = 0;
    for (auto _ : state) {
        info.v2Year = (n++ % 2) ? "2001" : "2002";
        if (WriteId3v2(info, false, Id3v2WriteMode::V23Utf16, false, changed) != Id3v2WriteResult::Ok) {
            state.SkipWithError("write failed");
        }
    }
}

}  // namespace

BENCHMARK(BM_YearEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TitleInPlace)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TitleRewrite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TitleMutagen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_MAIN();
