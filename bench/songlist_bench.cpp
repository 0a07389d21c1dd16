// Song list costs: loading 999 files from a folder and rebuilding all song texts, each
// with the real analysis and with a stand-in analyzer that reads nothing (the list's own
// bookkeeping: duplicate tests, song texts, totals), and sorting 999 songs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "songlist/ListOrder.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

namespace fs = std::filesystem;

namespace {

// A folder holding 999 copies of the tagged fixture, made once per run.
const std::string& SongFolder() {
    static const std::string folder = [] {
        std::string tmpl = (fs::temp_directory_path() / "songlist-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        const std::string source = std::string(REDOZ_TESTDATA_DIR) + "/songlist/tagged.mp3";
        for (int i = 0; i < SongList::songLimit; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/%03d song.mp3", i);
            fs::copy_file(source, tmpl + name);
        }
        std::atexit([] { fs::remove_all(SongFolder()); });
        return tmpl;
    }();
    return folder;
}

AnalyzeResult NoReading(CMp3Info& record, const std::string&, TagReadLevel) {
    record.lengthSeconds = 185;
    record.v2Artist = "Artist";
    record.v2Title = "Title";
    return AnalyzeResult::Ok;
}

void Configure(SongList& list, bool realAnalysis) {
    list.zyuuhuku = 1;  // the linear duplicate test on every add
    if (!realAnalysis) list.SetAnalyzer(NoReading);
}

void BM_AddFolder999(benchmark::State& state) {
    const std::string& folder = SongFolder();
    for (auto _ : state) {
        RecordingMessageSink sink;
        SongList list(sink);
        Configure(list, state.range(0) == 1);
        std::string failures;
        uint8_t found = 0;
        list.AddFolder(folder, true, found, 1, failures);
        if (list.songCount() != SongList::songLimit) state.SkipWithError("not all songs loaded");
        benchmark::DoNotOptimize(list.songTexts.data());
    }
}
BENCHMARK(BM_AddFolder999)->Arg(1)->Arg(0)->ArgName("realAnalysis")->Unit(benchmark::kMillisecond);

void BM_RebuildAllTexts999(benchmark::State& state) {
    RecordingMessageSink sink;
    SongList list(sink);
    Configure(list, state.range(0) == 1);
    std::string failures;
    uint8_t found = 0;
    list.AddFolder(SongFolder(), true, found, 1, failures);
    list.SetMusicinfo("%tr. %ti / %ar / %al (%ye) %fn");
    CMp3Info current;
    for (auto _ : state) {
        list.RebuildAllTexts(current);
        benchmark::DoNotOptimize(list.songTexts.data());
    }
}
BENCHMARK(BM_RebuildAllTexts999)->Arg(1)->Arg(0)->ArgName("realAnalysis")->Unit(benchmark::kMillisecond);

void BM_SortByFileName999(benchmark::State& state) {
    RecordingMessageSink sink;
    SongList list(sink);
    Configure(list, false);
    std::string failures;
    uint8_t found = 0;
    list.AddFolder(SongFolder(), true, found, 1, failures);
    for (auto _ : state) {
        // Reversed first so that every run sorts the same unsorted list.
        ApplyOrder(list, ReverseOrder(list.songCount()));
        ApplyOrder(list, SortList(SortKeysOf(list, SortKey::FileName)));
        benchmark::DoNotOptimize(list.songPaths.data());
    }
}
BENCHMARK(BM_SortByFileName999)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
