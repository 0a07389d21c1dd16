#include "app/CMainFrame.h"
#include "app/CPlayerApp.h"
#include "app/Messages.h"
#include "app/OpenUriNotice.h"
#include "app/SingleInstance.h"
#include "mp3/SafeFile.h"

#include <QSystemTrayIcon>
#include "platform/IniFile.h"
#include "playback/PlaybackController.h"
#include "songlist/LoadCommands.h"
#include "songlist/LoadMessages.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"
#include "ui/CPlayerView.h"
#include "ui/CommandIds.h"
#include "ui/ListwindowFrm.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Records the boxes as the program shows them: a notice becomes its text and title.
class ShownMessageSink : public RecordingMessageSink {
public:
    void Notify(const Notice& notice) override { ShowNotice(*this, notice); }
};

// A started application in a private data folder and runtime folder.
class PlayerAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("redoz-app-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        qputenv("REDOZ3UDURUV_HOME", QByteArray::fromStdString((root_ / "home").string()));
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((root_ / "runtime").string()));
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            fs::copy_file(fs::path(REDOZ_SOURCE_DIR) / "resources/demo/01-asa.mp3", root_ / name);
    }
    void TearDown() override {
        app_.reset();
        fs::remove_all(root_);
    }
    void WriteIni(const std::string& text) { std::ofstream(root_ / "home/redoz3uduruv.ini") << text; }
    // `trayAvailable`: whether the desktop has a notification area (the offscreen
    // platform has none).
    CPlayerApp& Start(const std::vector<std::string>& paths = {}, bool trayAvailable = false) {
        app_ = std::make_unique<CPlayerApp>(&messages_);
        app_->trayAvailable = [trayAvailable] { return trayAvailable; };
        EXPECT_TRUE(app_->InitInstance(paths));
        return *app_;
    }
    std::string Song(const char* name) const { return (root_ / name).string(); }

    std::string IniText() const {
        std::ifstream in(root_ / "home/redoz3uduruv.ini");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path root_;
    ShownMessageSink messages_;
    std::unique_ptr<CPlayerApp> app_;
};

}  // namespace

TEST_F(PlayerAppTest, AcceleratorsRunTheirCommandsInBothWindows) {
    CPlayerApp& app = Start({Song("a.mp3")});
    QWidget* list = app.listFrame();
    QWidget* frame = app.frame();
    QApplication::setActiveWindow(frame);
    QTest::keyClick(app.frame()->view(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(app.controller().repeatMode, PlaybackController::kRepeatAll);
    QApplication::setActiveWindow(list);
    QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(app.controller().shuffleOn, 1);
}

TEST_F(PlayerAppTest, WindowCommandsNeverHideTheLastWayBack) {
    struct Case {
        const char* name;
        uint8_t tasktrey, taskbar;
        bool mainShown, listShown;
        int command;
        bool mainAfter, listAfter;
    };
    const Case cases[] = {
        {"W with the list hidden and no tray: stays", 0, 0, true, false, cmd::kMainWindow, true, false},
        {"W with the list shown: hides", 0, 0, true, true, cmd::kMainWindow, false, true},
        {"W with the tray: hides", 1, 0, true, false, cmd::kMainWindow, false, false},
        {"W shows a hidden main window", 0, 0, false, true, cmd::kMainWindow, true, true},
        {"Ctrl+W with a taskbar button: hides", 0, 1, false, true, cmd::kListWindow, false, false},
        {"Ctrl+W with the main window shown: hides", 0, 0, true, true, cmd::kListWindow, true, false},
        {"Ctrl+W alone, no tray, no taskbar: stays", 0, 0, false, true, cmd::kListWindow, false, true},
        {"Ctrl+W shows a hidden list", 0, 0, true, false, cmd::kListWindow, true, true},
    };
    CPlayerApp& app = Start();
    for (const Case& c : cases) {
        app.settings.tasktrey = c.tasktrey;
        app.settings.taskbar = c.taskbar;
        app.frame()->setVisible(c.mainShown);
        app.listFrame()->setVisible(c.listShown);
        app.settings.mainwindowshow = c.mainShown;
        app.settings.listwindowshow = c.listShown;
        app.frame()->RouteCommand(c.command);
        EXPECT_EQ(app.frame()->isVisible(), c.mainAfter) << c.name;
        EXPECT_EQ(app.listFrame()->isVisible(), c.listAfter) << c.name;
        EXPECT_EQ(app.settings.mainwindowshow, c.mainAfter ? 1 : 0) << c.name;
        EXPECT_EQ(app.settings.listwindowshow, c.listAfter ? 1 : 0) << c.name;
    }
}

TEST_F(PlayerAppTest, HandOffQueuesDuringStartUpAndLoadsAfterIt) {
    CPlayerApp& app = Start();
    const std::vector<std::string> ab = {Song("a.mp3"), Song("b.mp3")};

    app.started = 0;  // as while start-up is still loading
    app.frame()->OnHandOff(ab);
    EXPECT_EQ(app.pendingPaths, (std::vector<std::string>{Song("a.mp3"),
                                                         Song("b.mp3")}));
    EXPECT_EQ(app.songs().songCount(), 0);
    app.pendingPaths.clear();
    app.started = 1;

    // Into an empty list: playback starts at the first song.
    app.frame()->OnHandOff(ab);
    ASSERT_EQ(app.songs().songCount(), 2);
    EXPECT_EQ(app.controller().playState, PlaybackController::kPlaying);
    EXPECT_EQ(app.songs().currentIndex, 0);

    // While playing: appended, the current song plays on.
    app.frame()->OnHandOff(std::vector<std::string>{Song("c.mp3")});
    EXPECT_EQ(app.songs().songCount(), 3);
    EXPECT_EQ(app.songs().currentIndex, 0);
    EXPECT_EQ(app.controller().playState, PlaybackController::kPlaying);

    // While stopped: the first new song starts.
    app.controller().StopPlayback();
    app.frame()->OnHandOff(std::vector<std::string>{Song("b.mp3")});
    EXPECT_EQ(app.songs().currentIndex, 3);
    EXPECT_EQ(app.controller().playState, PlaybackController::kPlaying);
    EXPECT_TRUE(messages_.messages.empty());

    // A failing path among good ones is reported once, with its name.
    app.frame()->OnHandOff(std::vector<std::string>{Song("missing.mp3"), Song("a.mp3")});
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, kTitleError);
    EXPECT_NE(messages_.messages[0].text.find("missing.mp3"), std::string::npos);
    EXPECT_EQ(app.songs().songCount(), 5);
}

TEST_F(PlayerAppTest, HandOffWhoseEveryPathFailsIntoAnEmptyListShowsNothing) {
    CPlayerApp& app = Start();
    app.frame()->OnHandOff(std::vector<std::string>{Song("x.mp3"), Song("y.mp3")});
    EXPECT_EQ(app.songs().songCount(), 0);
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(PlayerAppTest, HotkeyIdsRunTheirActions) {
    CPlayerApp& app = Start({Song("a.mp3")});
    PlaybackController& c = app.controller();
    app.frame()->OnHotkey(261);
    EXPECT_EQ(c.repeatMode, 1);
    app.frame()->OnHotkey(261);
    app.frame()->OnHotkey(261);
    EXPECT_EQ(c.repeatMode, 0);
    app.frame()->OnHotkey(262);
    EXPECT_EQ(c.shuffleOn, 1);
    app.frame()->OnHotkey(257);
    EXPECT_EQ(c.playState, PlaybackController::kStopped);
    app.frame()->OnHotkey(256);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    app.frame()->OnHotkey(258);
    EXPECT_EQ(c.playState, PlaybackController::kPaused);
    app.frame()->OnHotkey(300);  // outside 256-264: ignored
    app.frame()->OnHotkey(255);
    EXPECT_EQ(c.playState, PlaybackController::kPaused);
}

TEST_F(PlayerAppTest, CloseWithoutStartListKeepsStoredPlayModes) {
    WriteIni("[main]\nrepeat=1\nshuffle=1\nmainwindowshow=0\ntaskbar=1\n");
    CPlayerApp& app = Start({Song("a.mp3")});
    EXPECT_TRUE(app.frame()->isVisible());  // taskbar 1 forces the main window visible
    app.controller().CycleRepeat();
    app.frame()->close();
    const std::string ini = IniText();
    EXPECT_NE(ini.find("repeat=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("shuffle=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("mainwindowshow=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("listwindowy=120\n"), std::string::npos) << ini;  // docked on first start
    EXPECT_FALSE(fs::exists(root_ / "home/lastlist.m3u"));
}

namespace {
int g_renames = 0;
void CountRenames(const char* operation) { g_renames += std::string_view(operation) == "rename"; }
}  // namespace

// The state saved at exit reaches the file in one whole-file write (one rename over the
// old file), so that no kill leaves half of it; the other lines stay as they were.
TEST_F(PlayerAppTest, ExitSavesWindowStateAndPlayModesInOneWrite) {
    WriteIni("; mine\n[main]\nstartload=2\nrepeat=0\nskin=青\n[hotkey]\nplay=65\n");
    CPlayerApp& app = Start();
    app.frame()->move(30, 40);
    app.controller().CycleRepeat();
    g_renames = 0;
    safefile::SetMutationHook(CountRenames);
    app.frame()->close();
    safefile::SetMutationHook(nullptr);
    EXPECT_EQ(g_renames, 1);
    const std::string ini = IniText();
    EXPECT_EQ(ini.rfind("; mine\n[main]\nstartload=2\nrepeat=1\nskin=青\nmainwindowshow=1\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("\nmainwindowx=30\nmainwindowy=40\nlistwindowx="), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nshuffle=0\n[hotkey]\nplay=65\n"), std::string::npos) << ini;
}

TEST_F(PlayerAppTest, FailedEngineStartKeepsStoredPlayModes) {
    WriteIni("[main]\nstartload=1\nrepeat=2\nshuffle=1\ndll=2\n");
    // The decoding library's engine with the default output, and no output module to load.
    fs::create_directories(root_ / "no-modules");
    qputenv("MPG123_MODDIR", QByteArray::fromStdString((root_ / "no-modules").string()));
    qputenv("REDOZ3UDURUV_AUDIO", "default");
    messages_.answers = {MsgAnswer::No};  // do not open the settings
    app_ = std::make_unique<CPlayerApp>(&messages_);
    const bool started = app_->InitInstance({});
    qputenv("REDOZ3UDURUV_AUDIO", "null");
    qunsetenv("MPG123_MODDIR");
    if (started) GTEST_SKIP() << "an audio output opened after all: the engine start did not fail";
    ASSERT_FALSE(messages_.messages.empty());
    const std::string ini = IniText();
    EXPECT_NE(ini.find("repeat=2\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("shuffle=1\n"), std::string::npos) << ini;
}

TEST_F(PlayerAppTest, StartListTwoWithoutFolderLoadsNothingAndShowsNothing) {
    WriteIni("[main]\nstartload=2\nrepeat=2\n");
    CPlayerApp& app = Start();
    EXPECT_EQ(app.songs().songCount(), 0);
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(app.controller().repeatMode, 2);  // the saved play modes are restored
}

TEST_F(PlayerAppTest, TrayIconFollowsTheSettingAndCtrlClickRecoversAHiddenWindow) {
    WriteIni("[main]\ntasktrey=1\nmainwindowshow=0\ntaskbar=0\n");
    CPlayerApp& app = Start({}, true);
    EXPECT_FALSE(app.frame()->isVisible());
    EXPECT_EQ(app.frame()->windowType(), Qt::Tool);  // the tray is the way back
    EXPECT_EQ(app.frame()->tray()->toolTip(), "zizevodar");
    app.frame()->TrayLeftClick(false);  // a plain click only brings the frame forward
    EXPECT_FALSE(app.frame()->isVisible());
    app.frame()->TrayLeftClick(true);
    EXPECT_TRUE(app.frame()->isVisible());
    app.modalDialog = 1;
    app.frame()->TrayRightClick();  // no menu while a dialog runs (a menu would block here)
    app.modalDialog = 0;
}

// Without a notification area the tray setting cannot be the way back: the main window
// starts shown with a taskbar entry, W keeps it, the reason is given once and not in a
// modal box, and the stored setting is left for a desktop that has a tray.
TEST_F(PlayerAppTest, WithoutATrayHidingIntoTheTrayLosesNoWindow) {
    WriteIni("[main]\ntasktrey=1\nmainwindowshow=0\nlistwindowshow=0\ntaskbar=0\n");
    CPlayerApp& app = Start({}, false);
    EXPECT_TRUE(app.trayMissing());
    EXPECT_TRUE(app.frame()->isVisible());
    EXPECT_FALSE(app.listFrame()->isVisible());
    EXPECT_NE(app.frame()->windowType(), Qt::Tool);
    EXPECT_FALSE(app.frame()->tray()->isVisible());

    app.frame()->RouteCommand(cmd::kMainWindow);
    EXPECT_TRUE(app.frame()->isVisible());

    QCoreApplication::processEvents();  // the notice comes from the event loop
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(app.frame()->notices().size(), 1);
    EXPECT_TRUE(app.frame()->notices()[0].contains(QStringLiteral("通知領域")));
    EXPECT_TRUE(messages_.messages.empty());
    app.frame()->close();
    EXPECT_NE(IniText().find("tasktrey=1"), std::string::npos) << IniText();
}

// The offscreen platform can grab no keys and has no portal: the stored combinations are
// named once, after start-up, in the same notice that says the tray is missing.
TEST_F(PlayerAppTest, HotkeysThatCannotBeRegisteredAreNamedOnceAtStart) {
    WriteIni("[main]\ntasktrey=1\n[hotkey]\nset=1\nplay=196691\nnext=0\nfolder=393298\n");
    CPlayerApp& app = Start();
    QCoreApplication::processEvents();
    ASSERT_EQ(app.frame()->notices().size(), 2);
    EXPECT_EQ(app.frame()->notices()[0], QStringLiteral("ホットキーを登録できませんでした: Ctrl+Alt+S, Ctrl+Shift+R"));
    auto* box = app.frame()->findChild<QMessageBox*>(QStringLiteral("redoz3uduruv notice"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Ctrl+Alt+S")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("通知領域")));  // one box for both
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_TRUE(messages_.messages.empty());
}

// A journal folder other users may write into is not read; the player says so in one box,
// from the event loop, and only once however many files it reads afterwards.
TEST_F(PlayerAppTest, UntrustedJournalFolderIsToldOnce) {
    const fs::path journal = root_ / "journal";
    fs::create_directories(journal);
    fs::permissions(journal, fs::perms::all, fs::perm_options::replace);
    safefile::SetJournalFolder(journal.string());
    CPlayerApp& app = Start({Song("a.mp3")});
    QCoreApplication::processEvents();
    app.LoadHandedPaths({Song("b.mp3")});
    QCoreApplication::processEvents();
    safefile::SetJournalFolder("");
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text.rfind("書き込みの取り消し記録のフォルダ \"" + journal.string() + "\"", 0), 0u);
    EXPECT_EQ(messages_.messages[0].title, kTitleError);
}

TEST_F(PlayerAppTest, PathsQueuedDuringStartUpLoadAtItsEndWithoutPlaying) {
    app_ = std::make_unique<CPlayerApp>(&messages_);
    // As if a second start had handed these over while the start-up was loading.
    app_->pendingPaths = {Song("a.mp3"), Song("gone.mp3"),
                          Song("b.mp3")};
    ASSERT_TRUE(app_->InitInstance({}));
    EXPECT_EQ(app_->songs().songCount(), 2);
    EXPECT_TRUE(app_->pendingPaths.empty());
    EXPECT_NE(app_->controller().playState, PlaybackController::kPlaying);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text.rfind("読み込めなかったファイルがあります\n", 0), 0u);
    EXPECT_EQ(app_->started, 1);
}

// A second start without paths only raises the running instance; a hand-off that adds no
// song (every path fails or is a folder) reports the failures and leaves playback alone.
// Neither may start a song or draw a new shuffle order.
TEST_F(PlayerAppTest, HandOffWithoutNewSongsLeavesThePlayerAsItIs) {
    CPlayerApp& app = Start({Song("a.mp3"), Song("b.mp3"), Song("c.mp3")});
    PlaybackController& c = app.controller();
    c.ToggleShuffle();
    c.NextSong();
    c.positionSeconds = 42;
    auto state = [&] {
        return std::make_tuple(c.playState, app.songs().currentIndex, c.positionSeconds, c.shufflePos,
                               c.shuffleOrder, app.songs().songCount());
    };
    const auto playing = state();
    ASSERT_EQ(c.playState, PlaybackController::kPlaying);

    app.frame()->OnHandOff({});
    EXPECT_EQ(state(), playing);
    EXPECT_TRUE(messages_.messages.empty());

    c.StopPlayback();
    const auto stopped = state();
    fs::create_directories(root_ / "folder.mp3");
    app.frame()->OnHandOff({});
    EXPECT_EQ(state(), stopped);
    app.frame()->OnHandOff({Song("missing.mp3"), Song("folder.mp3")});
    EXPECT_EQ(state(), stopped);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_NE(messages_.messages[0].text.find("missing.mp3"), std::string::npos);
}

// A failed load of lastlist.m3u at start must not shrink the saved list unless the user
// has seen the failures: a quit that closes the not-loaded box leaves the file as it was.
TEST_F(PlayerAppTest, QuitDuringTheStartFailureBoxKeepsLastlist) {
    WriteIni("[main]\nstartload=1\n");
    const std::string saved = Song("a.mp3") + "\r\n" + Song("gone.mp3") + "\r\n";
    std::ofstream(root_ / "home/lastlist.m3u", std::ios::binary) << saved;

    struct QuitInBox : MessageSink {
        CPlayerApp* app = nullptr;
        int shown = 0;
        void Notify(const Notice& notice) override { ShowNotice(*this, notice); }
        MsgAnswer Show(const std::string&, MsgTitle, MsgIcon, MsgButtons) override {
            ++shown;
            app->RequestQuit();  // SIGTERM or the session ending while the box is open
            return MsgAnswer::Ok;
        }
    } sink;
    app_ = std::make_unique<CPlayerApp>(&sink);
    sink.app = app_.get();
    EXPECT_FALSE(app_->InitInstance({}));
    EXPECT_EQ(sink.shown, 1);
    std::ifstream in(root_ / "home/lastlist.m3u", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), saved);
    app_.reset();  // before the sink it points to
}

// A hand-off that arrives while the box of another one is open (its event loop delivers
// it) waits until that one is done, then loads: one box at a time, songs in arrival order.
TEST_F(PlayerAppTest, HandOffDuringAnotherHandOffsBoxWaitsForIt) {
    struct HandOffInBox : MessageSink {
        CPlayerApp* app = nullptr;
        std::vector<std::string> next;
        int shown = 0;
        int songsWhileOpen = -1;
        void Notify(const Notice& notice) override { ShowNotice(*this, notice); }
        MsgAnswer Show(const std::string&, MsgTitle, MsgIcon, MsgButtons) override {
            if (++shown == 1) {
                app->frame()->OnHandOff(next);
                songsWhileOpen = app->songs().songCount();
            }
            return MsgAnswer::Ok;
        }
    } sink;
    app_ = std::make_unique<CPlayerApp>(&sink);
    sink.app = app_.get();
    sink.next = {Song("c.mp3"), Song("gone2.mp3")};
    ASSERT_TRUE(app_->InitInstance({Song("a.mp3")}));
    app_->frame()->OnHandOff({Song("gone1.mp3"), Song("b.mp3")});
    EXPECT_EQ(sink.songsWhileOpen, 2);  // a, b: the second hand-off has not run inside the box
    EXPECT_EQ(sink.shown, 2);
    EXPECT_EQ(app_->songs().songPaths, (std::vector<std::string>{Song("a.mp3"), Song("b.mp3"), Song("c.mp3")}));
    app_.reset();
}

// Command-line control (--play-pause, --next, --previous, --stop) from a hand-off: run
// after the hand-off's own paths, through the player's commands, without raising anything.
TEST_F(PlayerAppTest, HandedCommandsDriveThePlayerAfterTheirPaths) {
    CPlayerApp& app = Start();
    PlaybackController& c = app.controller();
    using V = std::vector<std::string>;

    // Paths into an empty list start the first song; the command then moves on from it.
    app.frame()->OnHandOff(V{Song("a.mp3"), Song("b.mp3"), Song("c.mp3")}, V{"next"});
    EXPECT_EQ(app.songs().currentIndex, 1);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);

    struct Step { const char* command; int state; int index; };
    const Step steps[] = {
        {"play-pause", PlaybackController::kPaused, 1},
        {"play-pause", PlaybackController::kPlaying, 1},
        {"previous", PlaybackController::kPlaying, 0},
        {"stop", PlaybackController::kStopped, 0},
        {"play-pause", PlaybackController::kPlaying, 0},  // stopped: plays
        {"unknown-command", PlaybackController::kPlaying, 0},
    };
    for (const Step& s : steps) {
        app.frame()->OnHandOff({}, V{s.command});
        EXPECT_EQ(c.playState, s.state) << s.command;
        EXPECT_EQ(app.songs().currentIndex, s.index) << s.command;
    }

    // During start-up the commands wait with the paths.
    app.started = 0;
    app.frame()->OnHandOff({}, V{"stop"});
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    app.started = 1;
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(PlayerAppTest, CommandsOfTheFirstStartRunOnceItIsUp) {
    app_ = std::make_unique<CPlayerApp>(&messages_);
    ASSERT_TRUE(app_->InitInstance({Song("a.mp3"), Song("b.mp3")}, {"next"}));
    EXPECT_EQ(app_->songs().currentIndex, 0);  // not yet: from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(app_->songs().currentIndex, 1);
    EXPECT_EQ(app_->controller().playState, PlaybackController::kPlaying);
}

// Files the desktop asks to open (OpenUri) and the player cannot load share one notice that
// does not block, updated while it is shown; no modal box per request.
TEST_F(PlayerAppTest, DesktopOpenRequestsThatFailShareOneNoticeThatDoesNotBlock) {
    CPlayerApp& app = Start({Song("a.mp3")});
    const size_t boxesBefore = messages_.messages.size();
    auto missing = [this](int i) { return (root_ / ("missing-" + std::to_string(i) + ".mp3")).string(); };
    for (int i = 0; i < 8; ++i) app.OpenFromDesktop({missing(i)});
    EXPECT_EQ(messages_.messages.size(), boxesBefore) << "a box of its own for a request";
    QMessageBox* box = app.openNotice().box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(app.openNotice().names().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(box->text().contains(QString::fromStdString("missing-" + std::to_string(i) + ".mp3"))) << i;

    app.OpenFromDesktop({missing(8)});
    EXPECT_EQ(app.openNotice().box(), box) << "updated while shown, not a second notice";
    EXPECT_EQ(app.openNotice().names().size(), 9u);
    EXPECT_TRUE(box->text().contains(QStringLiteral("missing-8.mp3")));

    // Once closed, the next failure starts a fresh list.
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.OpenFromDesktop({missing(9)});
    ASSERT_NE(app.openNotice().box(), nullptr);
    EXPECT_EQ(app.openNotice().names(), std::vector<std::string>{missing(9)});

    // A file that loads replaces the list, as a drop on the player does.
    app.OpenFromDesktop({Song("b.mp3")});
    EXPECT_EQ(app.songs().songCount(), 1);
    EXPECT_EQ(messages_.messages.size(), boxesBefore);
}

// A request that arrives while another one's box runs its loop waits for that box.
TEST_F(PlayerAppTest, DesktopOpenRequestInsideAnotherOnesBoxWaitsForIt) {
    // A folder (named like a song, as a URI may name it) with more songs than the list
    // holds: its load ends with the list-full box.
    const fs::path folder = root_ / "many.mp3";
    fs::create_directories(folder);
    for (int i = 0; i < 1000; ++i) fs::create_hard_link(Song("a.mp3"), folder / (std::to_string(1000 + i) + ".mp3"));
    class NestingSink : public ShownMessageSink {
    public:
        std::function<void()> inside;
        int depth = 0, deepest = 0, listFull = 0;
        void Notify(const Notice& notice) override {
            listFull += notice.id == NoticeId::ListFull;
            ++depth;
            deepest = std::max(deepest, depth);
            if (inside) std::exchange(inside, nullptr)();
            ShownMessageSink::Notify(notice);
            --depth;
        }
    };
    NestingSink sink;
    app_ = std::make_unique<CPlayerApp>(&sink);
    app_->trayAvailable = [] { return false; };
    ASSERT_TRUE(app_->InitInstance({}));
    sink.inside = [&] { app_->OpenFromDesktop({folder.string()}); };
    app_->OpenFromDesktop({folder.string()});
    EXPECT_EQ(sink.deepest, 1);
    EXPECT_EQ(sink.listFull, 2) << "each request's load ends with its box";
    EXPECT_EQ(app_->songs().songCount(), 999);
}

// Loading many files runs in steps: the event loop turns between them (timers fire, the
// list window shows the list as it fills, a hand-off is answered), and the list at the
// end is the one a load in one go makes: the same songs in the same order, the song limit
// and the duplicate rule applied alike, the same boxes, and the first song playing. A
// hand-off that arrives during the load is loaded after it.
TEST_F(PlayerAppTest, ManyFilesLoadInStepsToTheListOfALoadInOneGo) {
    WriteIni("[main]\nzyuuhuku=1\n");
    // A folder of 1100 songs (hard links of one file: analysed alike, cheap to make) with
    // a playlist that names some of them again and a file that does not exist, then a
    // second copy of a song already in the folder: more than the list takes.
    const fs::path folder = root_ / "many";
    fs::create_directories(folder / "sub");
    for (int i = 0; i < 1100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%04d.mp3", i);
        fs::create_hard_link(root_ / "a.mp3", (i % 3 ? folder : folder / "sub") / name);
    }
    const std::vector<std::string> firstItems = {Song("b.mp3"), (root_ / "list.m3u").string(), Song("gone.mp3"),
                                                 Song("b.mp3"), Song("c.mp3"), Song("big.mp3")};
    {
        // A song behind a tag of 64 MB of padding (a hole): a file read on the worker.
        std::ifstream song(root_ / "a.mp3", std::ios::binary);
        std::ofstream big(root_ / "big.mp3", std::ios::binary);
        constexpr uint32_t kBody = 64'000'000;
        big << "ID3" << char(3) << char(0) << char(0) << char((kBody >> 21) & 0x7F) << char((kBody >> 14) & 0x7F)
            << char((kBody >> 7) & 0x7F) << char(kBody & 0x7F);
        big.seekp(kBody, std::ios::cur);
        big << song.rdbuf();
    }
    std::ofstream(root_ / "list.m3u") << "many/s0001.mp3\nmissing.mp3\nmany/s0002.mp3\n";
    fs::create_hard_link(root_ / "a.mp3", root_ / "d.mp3");  // handed off during the load
    std::vector<std::string> items = firstItems;
    items.push_back(folder.string());

    // The list of a load in one go: the song list's own loader with the file analysis in place.
    ShownMessageSink oneGoMessages;
    SongList oneGo(oneGoMessages);
    oneGo.zyuuhuku = 1;
    LoadCommands(oneGo).DropOnPlayer(items);
    ASSERT_EQ(oneGo.songCount(), SongList::songLimit);
    ASSERT_NE(std::find(oneGo.songPaths.begin(), oneGo.songPaths.end(), Song("big.mp3")), oneGo.songPaths.end());

    CPlayerApp& app = Start();
    std::vector<int32_t> countsSeen;  // the list's length at each turn of the event loop
    bool handedOff = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        countsSeen.push_back(app.songs().songCount());
        if (!handedOff && countsSeen.back() > 100) {
            handedOff = true;
            app.frame()->OnHandOff({Song("d.mp3")});  // queued behind the load
            countsSeen.push_back(-app.songs().songCount());
        }
    });
    ticker.start(0);
    app.context().playerView->loads().DropOnPlayer(items);
    ticker.stop();

    ASSERT_GE(countsSeen.size(), 3u) << "the event loop never turned during the load";
    EXPECT_TRUE(handedOff);
    // Between the first and the last turn the list grew, and the hand-off changed nothing.
    EXPECT_GT(std::count_if(countsSeen.begin(), countsSeen.end(),
                            [](int32_t n) { return n > 0 && n < SongList::songLimit; }),
              1);
    EXPECT_TRUE(std::is_sorted(countsSeen.begin(), countsSeen.end(), [](int32_t a, int32_t b) {
        return std::abs(a) < std::abs(b);
    }));

    // The queued hand-off is loaded once the load is over: the list is full, so it only
    // shows the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages_.messages.size() > oneGoMessages.messages.size(); }, 5000));
    EXPECT_EQ(app.songs().songPaths, oneGo.songPaths);
    EXPECT_EQ(app.songs().songTexts, oneGo.songTexts);
    EXPECT_EQ(app.songs().totalSeconds, oneGo.totalSeconds);
    EXPECT_EQ(app.songs().totalKilobytes, oneGo.totalKilobytes);
    std::vector<std::string> shown, expected;
    for (const auto& m : messages_.messages) shown.push_back(m.text);
    for (const auto& m : oneGoMessages.messages) expected.push_back(m.text);
    ShownMessageSink full;  // the hand-off's box: the list is full
    full.Notify({NoticeId::ListFull});
    expected.push_back(full.messages.at(0).text);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(app.controller().playState, PlaybackController::kPlaying);
    EXPECT_EQ(app.songs().currentIndex, 0);
}

// A close that arrives inside a step of a load (the window's close button, a SIGTERM)
// waits for the load, whose remaining files then fail at once; the program then closes as
// always, with the songs loaded before the close in lastlist.m3u.
TEST_F(PlayerAppTest, CloseDuringALoadWaitsForTheLoad) {
    WriteIni("[main]\nstartload=1\n");
    fs::create_directories(root_ / "many");
    for (int i = 0; i < 300; ++i)
        fs::create_hard_link(root_ / "a.mp3", root_ / "many" / ("s" + std::to_string(1000 + i) + ".mp3"));
    CPlayerApp& app = Start();
    bool closed = false;
    int32_t songsAtClose = -1;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!closed && app.songs().songCount() > 50) {
            closed = true;
            app.frame()->close();
            songsAtClose = app.songs().songCount();
            EXPECT_TRUE(app.frame()->isVisible()) << "the close waits for the load";
        }
    });
    ticker.start(0);
    app.context().playerView->loads().DropOnPlayer({(root_ / "many").string()});
    ticker.stop();
    ASSERT_TRUE(closed);
    // The file being read when the close came is finished; none after it is read.
    const int32_t loaded = app.songs().songCount();
    EXPECT_TRUE(loaded == songsAtClose || loaded == songsAtClose + 1) << loaded << " after " << songsAtClose;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.frame()->isVisible(); }, 5000));
    EXPECT_EQ(app.playbackReady, 0);
    std::ifstream lastList(root_ / "home/lastlist.m3u");
    int lines = 0;
    for (std::string line; std::getline(lastList, line);) ++lines;
    EXPECT_EQ(lines, loaded);
}
