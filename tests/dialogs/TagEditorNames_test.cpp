// The tag editor's file-name box with names made by other programs: CP932 bytes from a
// Windows archive, a backslash, bytes that are no UTF-8 at all, a long name, a newline.
// An untouched box never renames; an edited one renames to exactly the typed text.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "TagEditorFixture.h"

namespace fs = std::filesystem;

namespace {

struct NameCase {
    const char* what;
    std::string name;  // the file's name, bytes
};

std::vector<NameCase> Names() {
    std::string longName;
    while (longName.size() < 246) longName += "あ";  // 82 characters, 246 bytes
    return {
        {"CP932 0x5C trail", "03 \x83\x5C\x83\x81.mp3"},          // 03 ソメ
        {"CP932 0x5C trails", "\x95\x5C\x8E\xA6\x8F\x5C.mp3"},    // 表示十
        {"CP932 0x7C trail", "\x83\x7C\x83\x62\x83\x76.mp3"},     // ポップ
        {"backslash", "AC\\DC - Back in Black.mp3"},
        {"invalid UTF-8", "bad \xC3\x28 \xFF\xFE end.mp3"},
        {"250 bytes", longName + ".mp3"},
        {"newline", "first\nsecond.mp3"},
        {"UTF-8", "夜の曲.mp3"},
    };
}

bool Displayable(const std::string& name) { return QString::fromStdString(name).toStdString() == name; }

class TagEditorNamesTest : public TagEditorTest {
protected:
    // Every case's file in the music folder, in the list in table order.
    std::vector<std::string> AddAll(const std::vector<NameCase>& cases) {
        std::vector<std::string> paths;
        for (const NameCase& c : cases) paths.push_back(AddSong("cbr128.mp3", c.name));
        EXPECT_EQ(list.songCount(), static_cast<int32_t>(cases.size()));
        return paths;
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> q;
        for (const auto& m : messages.messages)
            if (m.icon == MsgIcon::Question) q.push_back(m.text);
        return q;
    }
    // The name the user types: the box's text with " 2" added, so that what stays of the
    // loaded name is whatever the box showed.
    static QString Edited(const QLineEdit* box) { return box->text() + QStringLiteral(" 2"); }
};

TEST_F(TagEditorNamesTest, UntouchedNameKeepsEveryByte) {
    const std::vector<NameCase> cases = Names();
    const std::vector<std::string> paths = AddAll(cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        messages.messages.clear();
        auto dlg = Open(static_cast<int>(i));
        ASSERT_FALSE(dlg->closed()) << cases[i].what;
        const std::string stem = cases[i].name.substr(0, cases[i].name.size() - 4);
        if (Displayable(stem)) {
            EXPECT_EQ(dlg->nameEdit()->text().toStdString(), stem) << cases[i].what;
        } else {
            EXPECT_TRUE(dlg->nameEdit()->text().contains(QChar(0xFFFD))) << cases[i].what;
        }
        EXPECT_FALSE(dlg->nameNote()->isVisibleTo(dlg.get())) << cases[i].what;
        dlg->UpdateTags();
        EXPECT_TRUE(fs::exists(paths[i])) << cases[i].what;
        EXPECT_EQ(list.songPaths[i], paths[i]) << cases[i].what;
        EXPECT_EQ(Questions(), std::vector<std::string>{}) << cases[i].what;
        EXPECT_EQ(Texts(), std::vector<std::string>{}) << cases[i].what;
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "music")) ++files;
    EXPECT_EQ(files, cases.size());
}

TEST_F(TagEditorNamesTest, EditedNameBecomesExactlyTheTypedText) {
    const std::vector<NameCase> cases = Names();
    const std::vector<std::string> paths = AddAll(cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        messages.messages.clear();
        auto dlg = Open(static_cast<int>(i));
        ASSERT_FALSE(dlg->closed()) << cases[i].what;
        const QString typed = Edited(dlg->nameEdit());
        dlg->nameEdit()->setText(typed);
        const std::string stem = cases[i].name.substr(0, cases[i].name.size() - 4);
        // Bytes the box cannot show are replaced in an edited name, and the note says so.
        EXPECT_EQ(dlg->nameNote()->isVisibleTo(dlg.get()), !Displayable(stem)) << cases[i].what;
        dlg->UpdateTags();
        const std::string newName = typed.toStdString() + ".mp3";
        const std::string newPath = (root / "music" / newName).string();
        EXPECT_TRUE(fs::exists(newPath)) << cases[i].what;
        EXPECT_FALSE(fs::exists(paths[i])) << cases[i].what;
        EXPECT_EQ(list.songPaths[i], newPath) << cases[i].what;
        // The question names the old and the new name.
        const std::vector<std::string> questions = Questions();
        ASSERT_EQ(questions.size(), 1u) << cases[i].what;
        EXPECT_EQ(questions[0].rfind("ファイル名を変更しますか？", 0), 0u) << questions[0];
        EXPECT_NE(questions[0].find(QString::fromStdString(cases[i].name).toStdString()), std::string::npos)
            << questions[0];
        EXPECT_NE(questions[0].find(newName), std::string::npos) << questions[0];
        EXPECT_EQ(Texts().back(), "ファイル名を編集しました") << cases[i].what;
    }
}

TEST_F(TagEditorNamesTest, ContinuousEditingKeepsUntouchedNamesAndRenamesEditedOnes) {
    const std::vector<NameCase> cases = Names();
    std::vector<std::string> paths = AddAll(cases);
    {
        auto dlg = Open(0, true);
        for (size_t i = 0; i < cases.size(); ++i) {
            ASSERT_FALSE(dlg->closed()) << cases[i].what;
            ASSERT_EQ(dlg->path(), paths[i]);
            dlg->UpdateTags();
        }
        EXPECT_TRUE(dlg->closed());
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(fs::exists(paths[i])) << cases[i].what;
        EXPECT_EQ(list.songPaths[i], paths[i]) << cases[i].what;
    }
    EXPECT_EQ(Questions(), std::vector<std::string>{});

    // Every second file edited, the others passed with "更新" untouched.
    std::vector<std::string> expected = paths;
    auto dlg = Open(0, true);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_FALSE(dlg->closed()) << cases[i].what;
        if (i % 2 == 1) {
            const QString typed = Edited(dlg->nameEdit());
            dlg->nameEdit()->setText(typed);
            expected[i] = (root / "music" / (typed.toStdString() + ".mp3")).string();
        }
        dlg->UpdateTags();
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(fs::exists(expected[i])) << cases[i].what;
        EXPECT_EQ(list.songPaths[i], expected[i]) << cases[i].what;
    }
    EXPECT_EQ(Questions().size(), cases.size() / 2);
}

// Not a check: the editor with a CP932 name as loaded and after an edit, for a person to
// look at. Run with REDOZ_SHOT_DIR=/some/folder and --gtest_also_run_disabled_tests.
TEST_F(TagEditorNamesTest, DISABLED_Screenshots) {
    if (qgetenv("REDOZ_SHOT_DIR").isEmpty()) GTEST_SKIP() << "REDOZ_SHOT_DIR not set";
    const QString folder = QString::fromLocal8Bit(qgetenv("REDOZ_SHOT_DIR"));
    AddSong("cbr128.mp3", "03 \x83\x5C\x83\x81.mp3");
    auto dlg = Open(0);
    dlg->show();
    QApplication::processEvents();
    EXPECT_TRUE(dlg->grab().save(folder + QStringLiteral("/tag-editor-cp932-name.png")));
    dlg->nameEdit()->setText(dlg->nameEdit()->text() + QStringLiteral(" 2"));
    QApplication::processEvents();
    EXPECT_TRUE(dlg->grab().save(folder + QStringLiteral("/tag-editor-cp932-name-edited.png")));
}

}  // namespace
