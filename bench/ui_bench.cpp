// Redraw cost of the two skinned windows with a short and a full list: RefreshPlayer
// and RefreshList must not grow with the song count.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>

#include "mp3/CMp3Info.h"
#include "platform/Settings.h"
#include "playback/PlaybackController.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"
#include "ui/CPlayerView.h"
#include "ui/CPlaylistView.h"
#include "ui/ListwindowFrm.h"
#include "ui/PlayerContext.h"
#include "ui/SkinLayout.h"

namespace {

// Reports a fixed 65 s position, never ends and accepts every command, so the views have a steady
// playing song without any sound.
class SilentEngine : public PlaybackEngine {
public:
    bool Init() override { return true; }
    std::optional<int32_t> GetPositionSeconds() override { return 65; }
    EndOfFile HasEnded() override { return EndOfFile::NotReached; }
    bool Open(const std::string&) override { return true; }
    bool PlayFrom(uint64_t) override { return true; }
    bool Stop() override { return true; }
    bool Pause() override { return true; }
    bool Resume() override { return true; }
};

// Drops every host request, so the views can be built without a main window.
class NullHost : public PlayerHost {
public:
    void RouteCommand(int) override {}
    void ExitProgram() override {}
    void SetSkinIcon(const QIcon&) override {}
    void SetTrayTip(const std::string&) override {}
    void SetFrameTitle(const std::string&) override {}
    void AppendFavourites(QMenu*) override {}
    void OpenFavourite(int) override {}
    void EditFavourites() override {}
    void OpenSettings() override {}
    void OpenSeekDialog() override {}
    void ShowListInfo() override {}
    void OpenTagEditor(int, bool, uint8_t) override {}
    void SavePlaylist() override {}
};

// A record with fixed audio properties; only path and title vary, and no file is read.
CMp3Info Record(const std::string& path, const std::string& title) {
    CMp3Info info;
    info.path = path;
    info.lengthSeconds = 245;
    info.bitrate = 128;
    info.sampleRate = 44100;
    info.fileSize = 4000000;
    info.mpegVersion = 1;
    info.v2Title = title;
    info.v2Artist = "ベンチマーク アーティスト";
    info.hasV2 = 1;
    info.v2Version = 3;
    return info;
}

// Both windows with `songs` songs, song `songs / 2` playing, the list scrolled to it.
struct Player {
    // Members are built in declaration order: the list needs the sink, the controller the list,
    // the current record and the sink, and ctx references the fields above it.
    RecordingMessageSink sink;
    SongList list{sink};
    CMp3Info current;
    PlaybackController controller{list, current, sink};
    Settings settings;
    SkinLayout skin;
    uint8_t modal = 0;
    NullHost host;
    std::unique_ptr<PlayerContext> ctx;
    std::unique_ptr<QWidget> frame;
    CPlayerView* player = nullptr;
    std::unique_ptr<ListwindowFrm> listFrame;

    explicit Player(int songs) {
        // A long title so the player's title text scrolls; both the list and the controller use
        // it, so neither reads the made-up paths.
        auto analyzer = [](CMp3Info& info, const std::string& path, TagReadLevel) {
            info = Record(path, "とても長い曲名が続いてスクロールするかどうかを確かめるための題名 " + path);
            return AnalyzeResult::Ok;
        };
        list.SetAnalyzer(analyzer);
        controller.SetAnalyzer(analyzer);
        controller.SetEngine(std::make_unique<SilentEngine>());
        ctx = std::make_unique<PlayerContext>(
            PlayerContext{settings, list, controller, skin, current, sink, modal, std::string("/nonexistent"), host});
        frame = std::make_unique<QWidget>();
        // Owned by frame as its Qt parent, so it is deleted with frame.
        player = new CPlayerView(*ctx, frame.get());
        listFrame = std::make_unique<ListwindowFrm>(*ctx, frame.get());
        // Three-digit names, so 999 songs run from /songs/000.mp3 to /songs/998.mp3.
        for (int i = 0; i < songs; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "/songs/%03d.mp3", i);
            list.AppendSong(Record(path, std::string("曲 ") + path));
        }
        // Song 4 of 8 or 499 of 999 plays, and one tick fetches its position before anything is
        // timed.
        controller.PlayIndex(songs / 2);
        controller.PlaybackTick();
    }
    // listFrame must go before frame, its Qt parent; otherwise deleting frame would delete it too
    // and the unique_ptr would delete it a second time.
    ~Player() {
        listFrame.reset();
        frame.reset();
    }
};

// Times one scrolling tick of the player window with 8 and with 999 songs, to show the cost does
// not follow the list length.
void BM_RefreshPlayer(benchmark::State& state) {
    Player p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        p.player->ScrollTextStep();  // a scrolling tick: the scroll step and its redraw
        p.player->RefreshPlayer();
        benchmark::DoNotOptimize(p.player->backBuffer().constBits());
    }
}
BENCHMARK(BM_RefreshPlayer)->Arg(8)->Arg(999)->Unit(benchmark::kMicrosecond);

// The same comparison for a full list redraw.
void BM_RefreshList(benchmark::State& state) {
    Player p(static_cast<int>(state.range(0)));
    CPlaylistView* view = p.listFrame->view();
    for (auto _ : state) {
        view->RefreshList(true);
        benchmark::DoNotOptimize(view->backBuffer().constBits());
    }
}
BENCHMARK(BM_RefreshList)->Arg(8)->Arg(999)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so it runs without a display; the QApplication
    // must exist before any widget is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
