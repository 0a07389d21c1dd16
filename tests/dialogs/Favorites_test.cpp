// Favourites: favorite.txt, the menu entries, the dialog's checks and list editing.
#include <QApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "DialogChecks.h"
#include "dialogs/CfavoriteDlg.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/Favorites.h"

namespace fs = std::filesystem;

namespace {

// Tests the favourites feature: saving and loading favorite.txt, the menu built from the list, and
// CfavoriteDlg's input checks, list editing, choosers and save failure. Each test gets its own
// temporary directory, made fresh in SetUp and removed in TearDown. The dialog takes a flat vector
// of alternating names and paths plus the directory to save into. Tests call its slots directly
// and inspect the list widget, the two edits, working() and the saved file. Messages go to a
// RecordingMessageSink that records each text and replies with scripted answers.
class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and separate tests apart;
        // remove_all first clears whatever a crashed earlier run left behind.
        dir = fs::temp_directory_path() / ("fav-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Builds n pairs flattened into 2n strings, name then path, the same layout LoadFavorites
    // fills and the dialog takes; Pairs(3) gives name0, /music/0, name1, /music/1, name2,
    // /music/2.
    std::vector<std::string> Pairs(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) {
            v.push_back("name" + std::to_string(i));
            v.push_back("/music/" + std::to_string(i));
        }
        return v;
    }
    std::string ReadFile() {
        // Binary mode keeps the CRLF line ends, so the exact file text can be compared.
        std::ifstream in(dir / "favorite.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
    // Records every message the dialog shows; tests set answers to choose what each question
    // returns.
    RecordingMessageSink messages;
};

TEST_F(FavoritesTest, SixtyPairsGiveSixtyLinesAndFiftyMenuItems) {
    ASSERT_TRUE(favorites::SaveFavorites(dir, Pairs(60)));
    std::vector<std::string> fav;
    ASSERT_TRUE(favorites::LoadFavorites(dir, fav));
    EXPECT_EQ(fav.size(), 120u);

    // 60 pairs yield only 50 entries; only the first twelve carry an F-key label, and command ids
    // run from 40000 by index, so entry 49 is 40049.
    const auto entries = favorites::MenuEntries(fav);
    ASSERT_EQ(entries.size(), 50u);
    EXPECT_EQ(entries[0].text, "name0\tF1");
    EXPECT_EQ(entries[11].text, "name11\tF12");
    EXPECT_EQ(entries[12].text, "name12");  // thirteenth: no key text
    EXPECT_EQ(entries[49].commandId, 40049);

    QMenu menu;
    int opened = -1;
    favorites::AppendFavoritesMenu(&menu, fav, [&](int id) { opened = id; });
    ASSERT_EQ(menu.actions().size(), 50);
    // Triggering the third action passes its command id, 40002, to the callback.
    menu.actions()[2]->trigger();
    EXPECT_EQ(opened, 40002);

    CfavoriteDlg dlg(fav, dir.string(), messages);
    ASSERT_EQ(dlg.list()->count(), 60);
    EXPECT_EQ(dlg.list()->item(11)->text(), QStringLiteral("name11 (F12)"));
    EXPECT_EQ(dlg.list()->item(12)->text(), QStringLiteral("name12"));
    dlg.nameEdit()->setText("new");
    dlg.pathEdit()->setText("/new");
    // The list already holds 60, more than the 50 allowed, so the add is refused with one message
    // and working() stays at 120 strings.
    dlg.OnAdd();  // 60 shown: over the limit
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "50個までしか設定できません");
    EXPECT_EQ(dlg.working().size(), 120u);
}

TEST_F(FavoritesTest, OddLineCountShowsTrailingNameButNoMenuItem) {
    // Three lines leave a trailing name with no path: the menu takes only the complete pair, while
    // the dialog still shows two rows.
    std::ofstream(dir / "favorite.txt", std::ios::binary) << "Jazz\r\n/m/Jazz\r\nBest\r\n";
    std::vector<std::string> fav;
    ASSERT_TRUE(favorites::LoadFavorites(dir, fav));
    EXPECT_EQ(favorites::MenuEntries(fav).size(), 1u);
    CfavoriteDlg dlg(fav, dir.string(), messages);
    EXPECT_EQ(dlg.list()->count(), 2);
}

TEST_F(FavoritesTest, CheckFavoriteInputAsksForEachDuplicate) {
    std::vector<std::string> fav = {"A", "/a", "B", "/b", "C", "/c"};
    CfavoriteDlg dlg(fav, dir.string(), messages);
    // n is the index of the entry being edited, or -1 for a new one; answers are consumed in
    // order, and asked is the exact sequence of messages expected.
    struct Case {
        const char* name; const char* path; int n; std::vector<MsgAnswer> answers;
        bool goOn; std::vector<std::string> asked;
    } cases[] = {
        {"", "/x", -1, {}, false, {"名前が入力されていません"}},
        {"x", "", -1, {}, false, {"読み込むパスが入力されていません"}},
        {"A", "/new", -1, {MsgAnswer::Ok}, true, {"この名前はすでに登録されています\nさらに追加しますか？"}},
        {"A", "/b", -1, {MsgAnswer::Ok, MsgAnswer::Ok}, true,
         {"この名前はすでに登録されています\nさらに追加しますか？", "このパスはすでに登録されています\nさらに追加しますか？"}},
        {"A", "/b", -1, {MsgAnswer::Cancel}, false, {"この名前はすでに登録されています\nさらに追加しますか？"}},
        {"C", "/c", 2, {}, true, {}},  // editing entry 2 unchanged asks nothing
        {"B", "/c", 2, {MsgAnswer::Ok}, true, {"この名前はすでに登録されています\n編集しますか？"}},
    };
    // One dialog serves every case, so the recorded messages are cleared and both edits are set
    // afresh each time.
    for (const Case& c : cases) {
        messages.messages.clear();
        messages.answers = c.answers;
        dlg.nameEdit()->setText(QString::fromUtf8(c.name));
        dlg.pathEdit()->setText(QString::fromUtf8(c.path));
        EXPECT_EQ(dlg.CheckFavoriteInput(c.n), c.goOn) << c.name << c.path;
        std::vector<std::string> asked;
        for (const auto& m : messages.messages) asked.push_back(m.text);
        EXPECT_EQ(asked, c.asked) << c.name << c.path;
    }
}

TEST_F(FavoritesTest, EditingMovingDeletingAndOk) {
    std::vector<std::string> fav = {"A", "/a", "B", "/b", "C", "/c"};
    CfavoriteDlg dlg(fav, dir.string(), messages);
    dlg.list()->setCurrentRow(2);
    // Moving row 2 up swaps the C pair ahead of B in working(), and the selection follows to row
    // 1.
    dlg.OnUp();
    EXPECT_EQ(dlg.working(), (std::vector<std::string>{"A", "/a", "C", "/c", "B", "/b"}));
    EXPECT_EQ(dlg.list()->currentRow(), 1);
    dlg.OnDown();
    EXPECT_EQ(dlg.working(), (std::vector<std::string>{"A", "/a", "B", "/b", "C", "/c"}));

    dlg.list()->setCurrentRow(2);  // delete the last line: the previous one is selected
    dlg.OnDelete();
    EXPECT_EQ(dlg.list()->currentRow(), 1);
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("B"));
    dlg.nameEdit()->setText("Bee");
    dlg.OnEdit();
    // The edited row keeps its position, so it keeps its F2 label.
    EXPECT_EQ(dlg.list()->item(1)->text(), QStringLiteral("Bee (F2)"));

    // OK writes working() to favorite.txt with CRLF line ends and copies it into the caller's
    // vector.
    dlg.OnOk();
    EXPECT_EQ(ReadFile(), "A\r\n/a\r\nBee\r\n/b\r\n");
    EXPECT_EQ(fav, (std::vector<std::string>{"A", "/a", "Bee", "/b"}));
}

TEST_F(FavoritesTest, OpensWithEmptyFieldsAndNoSelection) {
    std::vector<std::string> fav = {"A", "/a", "B", "/b"};
    CfavoriteDlg dlg(fav, dir.string(), messages);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    dlg.list()->setFocus();  // the list takes the focus as the dialog opens
    QApplication::processEvents();
    EXPECT_TRUE(dlg.list()->selectedItems().isEmpty());
    EXPECT_TRUE(dlg.nameEdit()->text().isEmpty());
    EXPECT_TRUE(dlg.pathEdit()->text().isEmpty());
    dlg.OnDelete();  // nothing selected: nothing deleted
    EXPECT_EQ(dlg.working().size(), 4u);
    dlg.list()->setCurrentRow(1);
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("B"));
}

TEST_F(FavoritesTest, DeletingOnlyLineEmptiesEditsAndCancelSavesNothing) {
    std::vector<std::string> fav = {"A", "/a"};
    {
        CfavoriteDlg dlg(fav, dir.string(), messages);
        dlg.list()->setCurrentRow(0);
        dlg.OnDelete();
        EXPECT_EQ(dlg.list()->count(), 0);
        EXPECT_TRUE(dlg.nameEdit()->text().isEmpty());
        EXPECT_TRUE(dlg.pathEdit()->text().isEmpty());
        // Rejecting discards the edits: no file is written and the caller's vector keeps its pair.
        dlg.reject();
    }
    EXPECT_FALSE(fs::exists(dir / "favorite.txt"));
    EXPECT_EQ(fav.size(), 2u);
}

TEST_F(FavoritesTest, FileAndFolderFillTheName) {
    std::vector<std::string> fav;
    // The first hook stands in for the file chooser, the second for the folder chooser; the name
    // is filled from the file's stem or the folder's last component.
    CfavoriteDlg::Hooks hooks{[] { return QStringLiteral("/music/song.mp3"); },
                              [] { return QStringLiteral("/music/Jazz"); }};
    CfavoriteDlg dlg(fav, dir.string(), messages, hooks);
    dlg.OnFile();
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("song"));
    EXPECT_EQ(dlg.pathEdit()->text(), QStringLiteral("/music/song.mp3"));
    dlg.OnFolder();
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("Jazz"));
}

TEST_F(FavoritesTest, ChoosersAreTitledAndTheFrameIsFixed) {
    std::vector<std::string> fav;
    CfavoriteDlg dlg(fav, dir.string(), messages);
    ExpectFixedFrame(dlg);
    // Without hooks the real QFileDialog opens modally; CancelChooserOpenedBy records what it
    // shows and rejects it.
    const ChooserSeen folder = CancelChooserOpenedBy([&] { dlg.OnFolder(); });
    ASSERT_TRUE(folder.shown);
    EXPECT_EQ(folder.title, QString::fromUtf8(dialogs::kMp3FolderChooserTitle));
    EXPECT_EQ(folder.mode, QFileDialog::Directory);
    EXPECT_EQ(folder.acceptLabel, QStringLiteral("選択"));
    const ChooserSeen file = CancelChooserOpenedBy([&] { dlg.OnFile(); });
    ASSERT_TRUE(file.shown);
    EXPECT_EQ(file.title, QStringLiteral("お気に入りに登録するファイルを選択してください"));
    EXPECT_EQ(file.mode, QFileDialog::ExistingFile);
    EXPECT_TRUE(dlg.pathEdit()->text().isEmpty());  // cancelled: nothing filled
}

TEST_F(FavoritesTest, UnwritableFileKeepsOldList) {
    std::vector<std::string> fav = {"A", "/a"};
    // The target directory does not exist, so saving fails; the dialog reports it and leaves the
    // caller's list unchanged.
    CfavoriteDlg dlg(fav, (dir / "missing" / "sub").string(), messages);
    dlg.list()->setCurrentRow(0);
    dlg.OnDelete();
    dlg.OnOk();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "お気に入りリストの更新に失敗しました");
    EXPECT_EQ(fav.size(), 2u);
}

}  // namespace
