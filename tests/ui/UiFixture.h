/*
 * Builds both skinned windows on one PlayerContext made from fixture members, with file analysis
 * replaced by SongRecord and the engine by ScriptedEngine, so songs and playback need no files or
 * audio. SetUp runs in a fixed order: analysers and engine first, then settings, the context, the
 * main view inside a frameless frame sized to it, and last the list frame; a derived fixture that
 * wants another skin sets `skin` before calling it. AddSongs fills the list the way a load does,
 * and the static helpers read pixels back from drawn images to check colours and scaling.
 */
#pragma once
// The two skinned windows with everything they need: a song list filled without files
// (the analysers are scripted), a controller with a scripted engine, the built-in skin,
// a recording message sink and a host that records what the windows ask of it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

namespace uitest {

// Every call succeeds and the end of a file is never reached; PlayFrom logs each request and moves
// the reported position to whole seconds, so 65500 ms reads back as 65.
class ScriptedEngine : public PlaybackEngine {
public:
    int32_t position = 0;
    std::vector<uint64_t> playFrom;
    bool Init() override { return true; }
    std::optional<int32_t> GetPositionSeconds() override { return position; }
    EndOfFile HasEnded() override { return EndOfFile::NotReached; }
    bool Open(const std::string&) override { return true; }
    bool PlayFrom(uint64_t ms) override {
        playFrom.push_back(ms);
        position = static_cast<int32_t>(ms / 1000);
        return true;
    }
    bool Stop() override { return true; }
    bool Pause() override { return true; }
    bool Resume() override { return true; }
};

// Keeps each request instead of acting on it; calls holds requests of several kinds in the order
// they came, each as a short tag.
class RecordingHost : public PlayerHost {
public:
    std::vector<int> routed;
    int exits = 0;
    std::string trayTip, frameTitle;
    std::vector<std::string> calls;
    struct TagEdit {
        int index;
        bool continuous;
        uint8_t page;
    };
    std::vector<TagEdit> tagEdits;

    void RouteCommand(int id) override { routed.push_back(id); }
    void ExitProgram() override { ++exits; }
    void SetSkinIcon(const QIcon& icon) override { calls.push_back(icon.isNull() ? "icon:none" : "icon:skin"); }
    void SetTrayTip(const std::string& tip) override { trayTip = tip; }
    void SetFrameTitle(const std::string& title) override { frameTitle = title; }
    // One entry with data 40000, so a test can find and trigger a favourite in the menu.
    void AppendFavourites(QMenu* menu) override { menu->addAction(QStringLiteral("fav"))->setData(40000); }
    void OpenFavourite(int index) override { calls.push_back("favourite:" + std::to_string(index)); }
    void EditFavourites() override { calls.push_back("editFavourites"); }
    void OpenSettings() override { calls.push_back("settings"); }
    void OpenSeekDialog() override { calls.push_back("seek"); }
    void ShowListInfo() override { calls.push_back("listInfo"); }
    void OpenTagEditor(int index, bool continuous, uint8_t page) override {
        tagEdits.push_back({index, continuous, page});
    }
    void SavePlaylist() override { calls.push_back("save"); }
};

// Song i is "/songs/NNN.mp3", 245 s, 128 kbit/s, 44100 Hz, text "  4:05  Song NNN".
inline CMp3Info SongRecord(const std::string& path) {
    CMp3Info info;
    info.path = path;
    info.lengthSeconds = 245;
    info.bitrate = 128;
    info.sampleRate = 44100;
    info.fileSize = 245 * 16000;
    info.mpegVersion = 1;
    const size_t slash = path.find_last_of('/');
    // The title is the file name less its folder and .mp3: for /songs/007.mp3 the slash is at 6,
    // so 14 − 6 − 5 = 3 characters from 7, giving 007.
    info.v2Title = path.substr(slash + 1, path.size() - slash - 5);
    info.v2Artist = "Song";
    info.hasV2 = 1;
    info.v2Version = 3;
    return info;
}

class Windows : public ::testing::Test {
protected:
    // list and controller are handed sink and current, which are declared above them and so exist
    // before they are used.
    Windows() : list(sink), controller(list, current, sink) {}

    void SetUp() override {
        // Both the list and the controller get the same analyser, so any path becomes a SongRecord
        // and no file is opened.
        auto analyzer = [](CMp3Info& info, const std::string& path, TagReadLevel) {
            info = SongRecord(path);
            return AnalyzeResult::Ok;
        };
        list.SetAnalyzer(analyzer);
        controller.SetAnalyzer(analyzer);
        auto e = std::make_unique<ScriptedEngine>();
        // The controller owns the engine; this pointer only lets tests script it.
        engine = e.get();
        controller.SetEngine(std::move(e));
        settings.mainwindowx = 100;
        settings.mainwindowy = 100;
        settings.listwindowx = 100;
        settings.listwindowy = 220;
        settings.taskbar = 1;
        ctx = std::make_unique<PlayerContext>(PlayerContext{settings, list, controller, skin, current, sink, modal,
                                                            std::string("/nonexistent"), host});
        frame = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        player = new CPlayerView(*ctx, frame.get());
        // The frame's size is fixed to the main view's own, so the skin's main-window size decides
        // the frame's.
        frame->setFixedSize(player->size());
        frame->move(settings.mainwindowx, settings.mainwindowy);
        listFrame = std::make_unique<ListwindowFrm>(*ctx, frame.get());
        listView = listFrame->view();
        // A fixed 1600 × 1200 work area keeps window positions independent of the screen the tests
        // run on.
        player->workArea = [] { return WorkArea{0, 0, 1600, 1200}; };
    }

    void TearDown() override {
        // The list frame goes first, while the frame it was built with still exists.
        listFrame.reset();
        frame.reset();
    }

    // Appends songs 0..n-1 as a load would and refreshes both windows.
    void AddSongs(int n) {
        listView->ForgetThumb();  // as an appending load does
        for (int i = 0; i < n; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "/songs/%03d.mp3", i);
            list.AppendSong(SongRecord(path));
        }
        controller.AfterAdd(1);
        player->RefreshPlayer();
    }

    void Click(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(w, button, Qt::NoModifier, QPoint(x, y));
    }

    // Drops the alpha byte so pixels compare with the 0xRRGGBB constants below.
    static QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
    static bool HasColour(const QImage& image, QRect area, QRgb colour) {
        // QRect's right and bottom are inclusive, so every pixel of the area is checked.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (Pixel(image, x, y) == colour) return true;
        return false;
    }

    // True when some 2 × 2 block of device pixels, aligned to a skin pixel, is not one colour:
    // the area was drawn at ratio 2 rather than drawn at 1 and doubled.
    static bool HasUnevenBlock(const QImage& image, QRect deviceArea) {
        // Starting coordinates are rounded down to even so each block covers one skin pixel at
        // ratio 2; a last row or column without its pair is skipped.
        for (int y = deviceArea.top() & ~1; y + 1 <= deviceArea.bottom(); y += 2)
            for (int x = deviceArea.left() & ~1; x + 1 <= deviceArea.right(); x += 2) {
                const QRgb c = Pixel(image, x, y);
                if (Pixel(image, x + 1, y) != c || Pixel(image, x, y + 1) != c || Pixel(image, x + 1, y + 1) != c)
                    return true;
            }
        return false;
    }
    // The skin's own pixels at ratio 2 are the ratio-1 pixels doubled.
    static bool IsDoubled(const QImage& one, const QImage& two, QPoint skinPixel) {
        const QRgb c = Pixel(one, skinPixel.x(), skinPixel.y());
        // Skin pixel (x, y) covers device pixels 2x..2x+1 and 2y..2y+1.
        const int x = skinPixel.x() * 2, y = skinPixel.y() * 2;
        return Pixel(two, x, y) == c && Pixel(two, x + 1, y) == c && Pixel(two, x, y + 1) == c &&
               Pixel(two, x + 1, y + 1) == c;
    }

    RecordingMessageSink sink;
    SongList list;
    CMp3Info current;
    PlaybackController controller;
    ScriptedEngine* engine = nullptr;
    Settings settings;
    SkinLayout skin;
    uint8_t modal = 0;
    RecordingHost host;
    std::unique_ptr<PlayerContext> ctx;
    std::unique_ptr<QWidget> frame;
    CPlayerView* player = nullptr;
    std::unique_ptr<ListwindowFrm> listFrame;
    CPlaylistView* listView = nullptr;
};

inline constexpr QRgb kGreen = 0x1EE11E;      // 30,225,30
inline constexpr QRgb kSelect = 0x646464;     // 100,100,100
inline constexpr QRgb kPlayText = 0xFFFF00;   // 255,255,0

}  // namespace uitest
