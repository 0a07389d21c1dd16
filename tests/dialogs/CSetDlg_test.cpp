// The settings dialog writes only the keys that changed and applies each change.
#include <QCheckBox>
#include <QComboBox>
#include <QStringList>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "DialogChecks.h"
#include "dialogs/CSetDlg.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/Cset1Dlg.h"
#include "dialogs/Cset2Dlg.h"
#include "dialogs/FileAssociation.h"
#include "mp3/CMp3Info.h"
#include "platform/IniFile.h"
#include "platform/Settings.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

#include "mp3/Mp3Analyzer.h"
#include "mp3/TextCodec.h"

namespace fs = std::filesystem;

namespace {

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so parallel runs and separate
        // tests never share a tree. remove_all first clears whatever an earlier aborted run left
        // behind.
        root = fs::temp_directory_path() / ("setdlg-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // Three skin folders are made on purpose: "Blue" checks case-insensitive matching,
        // "my.skin" checks how a suffixed folder is listed, and a folder named like the built-in
        // default checks that it is not listed twice.
        for (const char* d : {"data/skin/Blue", "data/skin/my.skin", "data/skin/デフォルト", "config", "share"})
            fs::create_directories(root / d);
        // SetUp fills env so that association files are written under the temporary share and
        // config folders. The ini path is taken from the same helper the dialog is given.
        env.dataHome = root / "share";
        env.configHome = root / "config";
        env.executable = "/usr/bin/true";
        env.iniPath = ini();
    }
    // Removing the whole tree after each test keeps later tests from reading an ini or desktop
    // file left by this one.
    void TearDown() override { fs::remove_all(root); }
    fs::path ini() const { return root / "data" / "redoz3uduruv.ini"; }
    // A new dialog is built on each call from the fixture's current members. Tests that change
    // settings between two Open calls therefore see the new values in the second dialog.
    std::unique_ptr<CSetDlg> Open() {
        return std::make_unique<CSetDlg>(
            SettingsDialogContext{settings, ini(), list, currentInfo, messages, (root / "data").string(), association,
                                  mp3Associated, m3uAssociated},
            hooks);
    }
    // Binary mode keeps "\n" exactly as written. When the dialog has not written the ini yet, the
    // stream never opens and the result is "", which the Enter test relies on.
    std::string IniText() const {
        std::ifstream in(ini(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
    Settings settings;
    RecordingMessageSink messages;
    SongList list{messages};
    CMp3Info currentInfo;
    AssociationEnv env;
    // Members are built before SetUp runs, so env is still empty here. Each test therefore
    // reassigns association from env once SetUp has filled it.
    FileAssociation association{AssociationEnv{}};
    // These flags are handed to the dialog through its context. AssociationBoxAssociates expects
    // mp3Associated to become 1 after the box is ticked and applied.
    uint8_t mp3Associated = 0, m3uAssociated = 0;
    SettingsDialogHooks hooks;
};

// The stored "blue" selects "Blue" even though the case differs. Picking index 2 and applying must
// write only skin=my and call the reload hook exactly once.
TEST_F(SettingsDialogTest, SkinListAndOnlyTheSkinKeyWritten) {
    association = FileAssociation(env);
    settings.skin = "blue";
    int reloads = 0;
    hooks.reloadSkin = [&] { ++reloads; };
    auto dlg = Open();
    QComboBox* skin = dlg->page1()->skin;
    // The combo lists the built-in default first, then the folders. The folder with the default's
    // name is not added again, which gives three items.
    ASSERT_EQ(skin->count(), 3);  // デフォルト, Blue, my ("デフォルト" folder skipped)
    // The item for the folder "my.skin" reads "my", so the suffix is dropped from the shown name.
    EXPECT_EQ(skin->itemText(2), QStringLiteral("my"));
    EXPECT_EQ(skin->currentText(), QStringLiteral("Blue"));  // case ignored
    skin->setCurrentIndex(2);
    dlg->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\nskin=my\n");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// The notify box starts unticked with default settings. Ticking it writes notify=1 and updates
// settings, so a second dialog opens with the box ticked.
TEST_F(SettingsDialogTest, SongNotificationsAreOffByDefaultAndTheBoxStoresThem) {
    association = FileAssociation(env);
    auto dlg = Open();
    EXPECT_FALSE(dlg->page1()->notify->isChecked());
    dlg->page1()->notify->setChecked(true);
    dlg->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\nnotify=1\n");
    EXPECT_EQ(settings.notify, 1);
    EXPECT_TRUE(Open()->page1()->notify->isChecked());
}

// A stored skin with no folder falls back to index 0. Applying then writes the default's name even
// though nothing was touched, because the shown value differs from the stored one.
TEST_F(SettingsDialogTest, MissingSkinSelectsDefaultAndOkSwitchesToIt) {
    association = FileAssociation(env);
    settings.skin = "gone";
    auto dlg = Open();
    EXPECT_EQ(dlg->page1()->skin->currentIndex(), 0);
    dlg->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\nskin=デフォルト\n");
}

// The combo's index is the stored value; an unknown stored value shows "自動", which OK
// then stores as 0 (both mean automatic).
TEST_F(SettingsDialogTest, LanguageIndexIsTheStoredValue) {
    // With three items, the stored index 2 selects "English". Choosing index 1 writes language=1
    // and updates settings.language.
    association = FileAssociation(env);
    settings.language = 2;
    auto dlg = Open();
    QComboBox* language = dlg->page1()->language;
    ASSERT_EQ(language->count(), 3);
    EXPECT_EQ(language->currentIndex(), 2);
    EXPECT_EQ(language->itemText(2), QStringLiteral("English"));
    language->setCurrentIndex(1);
    dlg->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\nlanguage=1\n");
    EXPECT_EQ(settings.language, 1);

    // The value 7 is past the three items. The ini is deleted so that IniText shows only what the
    // second dialog writes, which is language=0.
    settings.language = 7;
    fs::remove(ini());
    auto again = Open();
    EXPECT_EQ(again->page1()->language->currentIndex(), 0);
    again->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\nlanguage=0\n");
}

// The legacy code page list keeps the values the ini already stores (0 automatic, 1 CP932,
// 2 Latin-1) and offers the other common code pages after them; choosing one stores its index,
// which the readers then use.
TEST_F(SettingsDialogTest, LegacyCodePageListKeepsOldValuesAndOffersOthers) {
    // A stored 2 selects "Latin-1", the third item. The newer code pages come after the old
    // values, so those values keep their meaning.
    association = FileAssociation(env);
    settings.legacy = 2;
    auto dlg = Open();
    QComboBox* legacy = dlg->page2()->legacy;
    EXPECT_EQ(legacy->currentIndex(), 2);
    EXPECT_EQ(legacy->itemText(1), QStringLiteral("CP932"));
    EXPECT_EQ(legacy->itemText(2), QStringLiteral("Latin-1"));
    QStringList items;
    for (int i = 0; i < legacy->count(); ++i) items << legacy->itemText(i);
    // filter matches substrings, so an item only has to contain the code page name; its full text
    // may say more.
    for (const char* name : {"GBK", "Big5", "CP949", "CP1251", "KOI8-R", "CP1250"}) {
        EXPECT_FALSE(items.filter(QString::fromUtf8(name)).isEmpty()) << name;
    }
    // The GBK item's position is found by its text rather than a fixed index, so the test does not
    // depend on the order of the added code pages.
    const int gbk = int(items.indexOf(items.filter(QStringLiteral("GBK")).value(0)));
    legacy->setCurrentIndex(gbk);
    dlg->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\nlegacy=" + std::to_string(gbk) + "\n");
    // ApplySettings also changes the global legacy preference that the tag readers use. The test
    // then puts it back to Auto so that later tests do not read tags as GBK.
    EXPECT_EQ(text::LegacyCodepageName(LegacyPreference()), "GBK");
    SetLegacyPreference(text::LegacyCodepage::Auto);
}

// One song is added before the dialog opens. Setting the format to "%fn" must write only
// musicinfo, rebuild the song's list text and call the refresh hook once.
TEST_F(SettingsDialogTest, FormatChangeWritesOnlyMusicinfoAndRebuildsTexts) {
    association = FileAssociation(env);
    fs::copy_file(fs::path(REDOZ_TESTDATA_DIR) / "mp3" / "mutagen_v23.mp3", root / "song.mp3");
    std::string failures;
    // AddPath reports problems through failures. The ASSERT on songCount is what checks that the
    // copy loaded.
    list.AddPath((root / "song.mp3").string(), failures);
    ASSERT_EQ(list.songCount(), 1);
    const std::string before = list.songTexts[0];
    int refreshes = 0;
    hooks.refreshWindows = [&] { ++refreshes; };
    auto dlg = Open();
    dlg->page1()->formatEdit->setText("%fn");
    dlg->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\nmusicinfo=%fn\n");
    EXPECT_NE(list.songTexts[0], before);
    // "%fn" makes the list text come from the file name, so the new text contains "song" from
    // song.mp3.
    EXPECT_NE(list.songTexts[0].find("song"), std::string::npos) << list.songTexts[0];
    EXPECT_EQ(refreshes, 1);
}

// A stored dll of 7 matches no playback method, so the combo shows MCI. Applying stores the shown
// choice as dll=0.
TEST_F(SettingsDialogTest, UnknownDllShowsMciAndOkWritesZero) {
    association = FileAssociation(env);
    settings.dll = 7;
    auto dlg = Open();
    EXPECT_EQ(dlg->page2()->method->currentText(), QStringLiteral("MCI"));
    dlg->ApplySettings();
    EXPECT_EQ(IniText(), "[main]\ndll=0\n");
}

// The tray was on and both windows are hidden. Turning the tray off would leave nothing visible,
// so the dialog switches the tray off first, then shows the main window and stores
// mainwindowshow=1.
TEST_F(SettingsDialogTest, TrayOffWithBothWindowsHiddenShowsTheMainWindow) {
    association = FileAssociation(env);
    settings.tasktrey = 1;
    settings.mainwindowshow = 0;
    std::vector<std::string> calls;
    hooks.setTrayIcon = [&](bool on) { calls.push_back(on ? "tray on" : "tray off"); };
    hooks.mainWindowShown = [] { return false; };
    hooks.listWindowShown = [] { return false; };
    hooks.showMainFrame = [&](bool show) { calls.push_back(show ? "show main" : "hide main"); };
    auto dlg = Open();
    dlg->page1()->tray->setChecked(false);
    dlg->ApplySettings();
    EXPECT_EQ(calls, (std::vector<std::string>{"tray off", "show main"}));
    EXPECT_EQ(settings.mainwindowshow, 1);
    EXPECT_EQ(IniText(), "[main]\ntasktrey=0\nmainwindowshow=1\n");
}

TEST_F(SettingsDialogTest, TaskbarAndTopmostLeaveTheRightWindowsShown) {
    association = FileAssociation(env);
    // Each case lists the exact order of hook calls. The main window is hidden first and shown
    // last. The list window is shown again only when listwindowshow was set.
    struct Case { bool taskbar; bool topmost; uint8_t mainShown; uint8_t listShown; std::vector<std::string> calls; } cases[] = {
        {false, false, 0, 1, {"hide main", "tool window on", "show main"}},  // main window shown whatever it was
        {true, true, 1, 0, {"hide main", "hide list", "topmost on", "show main"}},  // hidden list stays hidden
        {true, true, 1, 1, {"hide main", "hide list", "topmost on", "show main", "show list"}},
    };
    for (const Case& c : cases) {
        // Settings are reset for each case, because ApplySettings in the previous case changed
        // them.
        settings = Settings{};
        settings.mainwindowshow = c.mainShown;
        settings.listwindowshow = c.listShown;
        std::vector<std::string> calls;
        hooks.showMainFrame = [&](bool show) { calls.push_back(show ? "show main" : "hide main"); };
        hooks.showListFrame = [&](bool show) { calls.push_back(show ? "show list" : "hide list"); };
        hooks.setToolWindow = [&](bool on) { calls.push_back(on ? "tool window on" : "tool window off"); };
        hooks.setTopmost = [&](bool on) { calls.push_back(on ? "topmost on" : "topmost off"); };
        auto dlg = Open();
        // The boxes are set whatever their starting state. In the first case nothing is ticked,
        // yet the tool-window hook still runs.
        dlg->page1()->taskbar->setChecked(c.taskbar);
        dlg->page1()->topmost->setChecked(c.topmost);
        dlg->ApplySettings();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(settings.mainwindowshow, 1);
    }
}

// Return in the format edit on the first page must neither close the dialog nor write anything.
// Return in a control on the second page accepts the dialog and writes the change.
TEST_F(SettingsDialogTest, EnterOnFirstPageKeepsDialogOpenSecondPageApplies) {
    association = FileAssociation(env);
    auto dlg = Open();
    dlg->show();
    dlg->page1()->formatEdit->setText("%ti");
    QTest::keyClick(dlg->page1()->formatEdit, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    // The ini does not exist yet, so IniText returns "", which shows nothing was applied.
    EXPECT_EQ(IniText(), "");
    QTest::keyClick(dlg->page2()->v2gamen, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(IniText(), "[main]\nmusicinfo=%ti\n");
}

// Ticking the mp3 box sets mp3Associated, creates the desktop file under the temporary share
// folder and reports the success through the message sink.
TEST_F(SettingsDialogTest, AssociationBoxAssociates) {
    association = FileAssociation(env);
    auto dlg = Open();
    dlg->page2()->mp3->setChecked(true);
    dlg->ApplySettings();
    EXPECT_EQ(mp3Associated, 1);
    EXPECT_TRUE(fs::exists(association.DesktopFile()));
    EXPECT_EQ(messages.messages.back().text, "mp3を関連付けしました");
}

// A startload of 2 enables the browse button. The helper clicks it, cancels whatever chooser opens
// and reports that chooser's title and file mode.
TEST_F(SettingsDialogTest, BrowseOpensTheTitledFolderChooserAndTheFrameIsFixed) {
    association = FileAssociation(env);
    settings.startload = 2;
    auto dlg = Open();
    ExpectFixedFrame(*dlg);
    const ChooserSeen seen = CancelChooserOpenedBy([&] { dlg->page1()->browse->click(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QString::fromUtf8(dialogs::kMp3FolderChooserTitle));
    EXPECT_EQ(seen.mode, QFileDialog::Directory);
}

// The five write-mode items keep their texts. A label on the same page must say that the v2.3 and
// v2.4 items use the old CP932 form.
TEST_F(SettingsDialogTest, WriteModeItemsStayAndTheLegacyOnesAreMarked) {
    association = FileAssociation(env);
    auto dlg = Open();
    QComboBox* box = dlg->page2()->writeMode;
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{"v2.3", "v2.3(UTF-16)", "v2.4", "v2.4(UTF-16)", "v2.4(UTF-8)"}));
    bool noted = false;
    // noted becomes true once any label on page 2 has exactly this text.
    for (const QLabel* label : dlg->page2()->findChildren<QLabel*>())
        noted = noted || label->text() == QStringLiteral("v2.3/v2.4はCP932(旧形式)");
    EXPECT_TRUE(noted);
}

}  // namespace
