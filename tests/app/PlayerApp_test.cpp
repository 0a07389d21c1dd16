#include "app/CMainFrame.h"
#include "app/CPlayerApp.h"
#include "app/SingleInstance.h"
#include "platform/IniFile.h"
#include "playback/PlaybackController.h"
#include "songlist/SongList.h"
#include "ui/CPlayerView.h"
#include "ui/CommandIds.h"
#include "ui/ListwindowFrm.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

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
    CPlayerApp& Start(const QStringList& paths = {}) {
        app_ = std::make_unique<CPlayerApp>();
        EXPECT_TRUE(app_->InitInstance(paths));
        return *app_;
    }
    QString Song(const char* name) const { return QString::fromStdString((root_ / name).string()); }

    fs::path root_;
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
