// AnalyzeFile at level Basic over 999 files in the page cache, beside the floor measured
// in the same rounds: open each file, read its first 4 KiB and its last 128 bytes, close it.
// All programs take turns within one benchmark (BM_SideBySide), so that a busy moment of a
// shared machine weighs on each of them alike.
// Each file carries an ID3v2.3 tag with the frames the song list shows (some with a small
// picture), about ten seconds of real MPEG audio built from the test fixtures, and an ID3v1
// tag. Two files in three start with a LAME "Info" frame (192 kbit/s), as most encoders
// write them; the others are 128 kbit/s without one, whose length the analysis can only
// trust after looking at frames at the start and in the middle of the audio. With TagLib at hand
// (REDOZ_HAVE_TAGLIB), TagLib reads the same files beside them: the tag fields the list
// shows and the audio properties (its fast mode), as a tag reader of the same job.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mp3/Mp3Analyzer.h"

#ifdef REDOZ_HAVE_TAGLIB
#include <taglib/audioproperties.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string Be32(uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }

std::string Frame(const std::string& id, const std::string& body) {
    return id + Be32(uint32_t(body.size())) + std::string(2, '\0') + body;
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\x01\xff\xfe";
    for (char c : ascii) out += c, out += '\0';
    return out;
}

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(REDOZ_TESTDATA_DIR) + "/mp3/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole copies of a stream of whole frames, so frame follows frame across the joins.
std::string Repeat(const std::string& frames, size_t atLeast) {
    std::string out;
    while (out.size() < atLeast) out += frames;
    return out;
}

class Library {
public:
    static constexpr int kFiles = 999;
    static constexpr size_t kAudioBytes = 160 * 1024;

    Library() {
        char pattern[] = "/tmp/analyze_bench.XXXXXX";
        dir_ = mkdtemp(pattern);
        const std::string plain = Repeat(Fixture("cbr128.mp3"), kAudioBytes);
        const std::string info = Fixture("info192.mp3");
        const size_t infoFrame = 626;  // the first frame of info192.mp3, which holds "Info"
        const std::string withInfo = info.substr(0, infoFrame) + Repeat(info.substr(infoFrame), kAudioBytes);
        for (int i = 0; i < kFiles; ++i) {
            const std::string n = std::to_string(i);
            std::string frames = Frame("TIT2", Utf16("Song number " + n)) + Frame("TPE1", std::string(1, '\0') + "Artist " + n) +
                                 Frame("TALB", std::string(1, '\0') + "Album") + Frame("TYER", std::string(1, '\0') + "2007") +
                                 Frame("TRCK", std::string(1, '\0') + n) +
                                 Frame("COMM", std::string(1, '\0') + "eng" + std::string(1, '\0') + "comment " + n);
            if (i % 10 == 0) frames += Frame("APIC", std::string(1, '\0') + "image/jpeg" + std::string(3, '\0') + std::string(20000, 'x'));
            frames.append(256, '\0');
            const uint32_t size = uint32_t(frames.size());
            std::string tag = "ID3\x03\x00\x00"s;
            tag += char((size >> 21) & 0x7F), tag += char((size >> 14) & 0x7F), tag += char((size >> 7) & 0x7F),
                tag += char(size & 0x7F);
            std::string v1 = "TAG" + ("v1 title " + n).append(30 - 9 - n.size(), ' ') + std::string(94, ' ');
            v1.push_back('\x0d');
            const std::string path = dir_ + "/" + n + ".mp3";
            const std::string& audio = i % 3 == 0 ? plain : withInfo;
            std::ofstream(path, std::ios::binary) << tag << frames << audio << v1;
            paths_.push_back(path);
            // The bytes the analysis reads by its design: the first 4 KiB and the last 256
            // bytes, 8 KiB from the start of the audio's page where the tag outgrows the
            // first read, and, for audio without an Info frame, 17 frames from the middle of
            // the audio on, from the start of its page.
            const size_t audioStart = tag.size() + frames.size();
            const size_t fileSize = audioStart + audio.size() + v1.size();
            std::vector<Extent> reads = {{0, 4096}, {fileSize - 256, 256}};
            if (audioStart + 1300 > 4096) reads.push_back({audioStart & ~size_t(4095), 8192});
            if (i % 3 == 0) {
                const size_t middle = audioStart + audio.size() / 2;
                const size_t page = middle & ~size_t(4095);
                reads.push_back({page, std::max<size_t>(8192, middle - page + 17 * 418 + 4)});
            }
            reads_.push_back(std::move(reads));
        }
    }
    ~Library() { fs::remove_all(dir_); }
    const std::vector<std::string>& paths() const { return paths_; }
    struct Extent {
        size_t offset, length;
    };
    const std::vector<std::vector<Extent>>& reads() const { return reads_; }

private:
    std::string dir_;
    std::vector<std::string> paths_;
    std::vector<std::vector<Extent>> reads_;
};

const Library& Files() {
    static const Library library;
    return library;
}

// One pass of each program over the 999 files; false when a file could not be read.
bool AnalyzeAll() {
    // As the song list reads a folder: one batch, one look at the undo journals.
    AnalysisBatch batch;
    bool ok = true;
    for (const auto& p : Files().paths()) {
        CMp3Info info;
        ok = AnalyzeFile(info, p, TagReadLevel::Basic) == AnalyzeResult::Ok && ok;
        benchmark::DoNotOptimize(info);
    }
    return ok;
}

bool FloorOpenRead4KiBAndTail() {
    char head[4096], tail[128];
    for (const auto& p : Files().paths()) {
        const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(read(fd, head, sizeof head));
        const off_t end = lseek(fd, 0, SEEK_END);
        benchmark::DoNotOptimize(pread(fd, tail, sizeof tail, end - off_t(sizeof tail)));
        close(fd);
    }
    return true;
}

// The same files opened and read where the analysis reads them, nothing decoded, one
// plain system call per read (the analysis puts its first two reads and the close into
// one io_uring call where it can).
bool FloorSameReadsAsAnalysis() {
    const auto& paths = Files().paths();
    const auto& reads = Files().reads();
    static char buffer[32768];
    for (size_t i = 0; i < paths.size(); ++i) {
        const int fd = open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        benchmark::DoNotOptimize(fstat(fd, &st));
        for (const auto& e : reads[i]) benchmark::DoNotOptimize(pread(fd, buffer, e.length, off_t(e.offset)));
        close(fd);
    }
    return true;
}

#ifdef REDOZ_HAVE_TAGLIB
bool TagLibReadTagsAndProperties() {
    bool ok = true;
    for (const auto& p : Files().paths()) {
        TagLib::MPEG::File file(p.c_str(), true, TagLib::AudioProperties::Fast);
        if (!file.isValid() || !file.tag()) {
            ok = false;
            continue;
        }
        const TagLib::Tag* tag = file.tag();
        benchmark::DoNotOptimize(tag->title().to8Bit(true));
        benchmark::DoNotOptimize(tag->artist().to8Bit(true));
        benchmark::DoNotOptimize(tag->album().to8Bit(true));
        benchmark::DoNotOptimize(tag->comment().to8Bit(true));
        benchmark::DoNotOptimize(tag->year() + tag->track());
        if (file.audioProperties()) benchmark::DoNotOptimize(file.audioProperties()->lengthInMilliseconds());
    }
    return ok;
}
#endif

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The programs side by side: each round runs every one of them over all 999 files, one
// after the other, so that a busy moment of the shared machine falls on all of them
// alike rather than on whichever ran then. Each counter is one program's median CPU time
// per pass over the rounds of the repetition, in ms.
void BM_SideBySide(benchmark::State& state) {
    struct Program {
        const char* counter;
        bool (*run)();
    };
    const std::vector<Program> programs = {
        {"floor", FloorOpenRead4KiBAndTail},
        {"same_reads", FloorSameReadsAsAnalysis},
        {"ours", AnalyzeAll},
#ifdef REDOZ_HAVE_TAGLIB
        {"taglib", TagLibReadTagsAndProperties},
#endif
    };
    constexpr int kRounds = 9;
    for (auto _ : state) {
        std::vector<std::vector<double>> times(programs.size());
        for (int round = 0; round < kRounds; ++round) {
            for (size_t k = 0; k < programs.size(); ++k) {
                const double start = ThreadCpuMs();
                if (!programs[k].run()) state.SkipWithError(programs[k].counter);
                times[k].push_back(ThreadCpuMs() - start);
            }
        }
        for (size_t k = 0; k < programs.size(); ++k) {
            std::sort(times[k].begin(), times[k].end());
            state.counters[programs[k].counter] = times[k][times[k].size() / 2];
        }
    }
}

}  // namespace

BENCHMARK(BM_SideBySide)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
