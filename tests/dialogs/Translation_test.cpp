// The dialogs in Japanese and in English: every text fits its control, the English
// dialogs show no Japanese word, and a translated label never becomes a stored value.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeWidget>
#include <fstream>

#include "EveryDialog.h"
#include "dialogs/Cset1Dlg.h"

namespace {

// What each control needs to show its whole text, against what the layout gave it:
// one line per control that is narrower than its text, "dialog: text (needs N, has M)".
std::vector<std::string> ClippedTexts(const QWidget& dialog, const std::string& name) {
    std::vector<std::string> clipped;
    auto check = [&](const QString& text, int needs, int has) {
        if (has < needs)
            clipped.push_back(name + ": " + text.toStdString() + " (needs " + std::to_string(needs) + ", has " +
                              std::to_string(has) + ")");
    };
    auto shown = [&](const QWidget* w) { return w->isVisibleTo(&dialog) && w->window() == &dialog; };
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (shown(l) && !l->wordWrap() && !l->text().isEmpty()) check(l->text(), l->sizeHint().width(), l->width());
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (shown(b) && !b->text().isEmpty()) check(b->text(), b->sizeHint().width(), b->width());
    for (const QGroupBox* g : dialog.findChildren<QGroupBox*>())
        if (shown(g)) check(g->title(), g->minimumSizeHint().width(), g->width());
    for (const QComboBox* c : dialog.findChildren<QComboBox*>())
        if (shown(c)) check(c->currentText(), c->sizeHint().width(), c->width());
    for (const QTabBar* t : dialog.findChildren<QTabBar*>())
        if (shown(t)) check(t->tabText(0) + QStringLiteral("…"), t->sizeHint().width(), t->width());
    for (const QTreeWidget* tree : dialog.findChildren<QTreeWidget*>()) {
        if (!shown(tree)) continue;
        for (int c = 0; c < tree->columnCount(); ++c) {
            const int needs = std::max(tree->header()->sectionSizeHint(c), static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(c));
            check(tree->headerItem()->text(c), needs, tree->columnWidth(c));
        }
    }
    return clipped;
}

// Every text a control of the dialog shows to the user (not the values it holds).
std::vector<QString> ShownTexts(const QWidget& dialog) {
    std::vector<QString> texts{dialog.windowTitle()};
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->window() != &dialog) continue;
        texts.push_back(w->toolTip());
        if (auto* l = qobject_cast<const QLabel*>(w)) texts.push_back(l->text());
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) texts.push_back(b->text());
        if (auto* g = qobject_cast<const QGroupBox*>(w)) texts.push_back(g->title());
        if (auto* t = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) texts.push_back(t->tabText(i));
        if (auto* tree = qobject_cast<const QTreeWidget*>(w)) {
            for (int c = 0; c < tree->columnCount(); ++c) texts.push_back(tree->headerItem()->text(c));
            for (int r = 0; r < tree->topLevelItemCount(); ++r) texts.push_back(tree->topLevelItem(r)->text(0));
        }
        // The settings' choices (the skin list holds only the default skin here); the tag
        // editor's lists (genres from genre.txt, artists) are data.
        if (auto* c = qobject_cast<const QComboBox*>(w); c && qobject_cast<const CSetDlg*>(&dialog))
            for (int i = 0; i < c->count(); ++i) texts.push_back(c->itemText(i));
    }
    return texts;
}

class DialogLanguage : public EveryDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EveryDialogTest::SetUp();
        if (std::string(GetParam()) == "en") {
            english_ = std::make_unique<EnglishTranslation>();
            ASSERT_TRUE(english_->loaded()) << REDOZ_ENGLISH_QM;
        }
    }
    void TearDown() override {
        english_.reset();
        EveryDialogTest::TearDown();
    }
    std::unique_ptr<EnglishTranslation> english_;
};

TEST_P(DialogLanguage, NoTextIsWiderThanItsControl) {
    std::vector<std::string> clipped;
    int visited = 0;
    ForEachDialog([&](QDialog& dialog, const std::string& name) {
        ++visited;
        for (std::string& c : ClippedTexts(dialog, name)) clipped.push_back(std::move(c));
    });
    EXPECT_EQ(visited, 13);
    EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
}

INSTANTIATE_TEST_SUITE_P(Both, DialogLanguage, ::testing::Values("ja", "en"));

class EnglishDialogs : public DialogLanguage {};

TEST_P(EnglishDialogs, ShowNoJapaneseText) {
    // Kana and the CJK ideographs (full-width forms such as "：" are punctuation).
    const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF66}-\\x{FF9F}]"));
    // The language choice names each language in that language, so that a user finds their own.
    const QString endonym = QStringLiteral("日本語");
    std::vector<std::string> found;
    ForEachDialog([&](QDialog& dialog, const std::string& name) {
        for (const QString& text : ShownTexts(dialog))
            // The language chooser names each language in itself, in every language.
            if (text != endonym && text.contains(japanese)) found.push_back(name + ": " + text.toStdString());
    });
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

INSTANTIATE_TEST_SUITE_P(English, EnglishDialogs, ::testing::Values("en"));

// The duplicate questions are whole sentences, one per case (name or path, adding or editing).
TEST(EnglishMessages, FavoriteDuplicateQuestionsAreWholeSentences) {
    EnglishTranslation english;
    ASSERT_TRUE(english.loaded());
    std::vector<std::string> favourites = {"A", "/a", "B", "/b"};
    RecordingMessageSink messages;
    CfavoriteDlg dlg(favourites, std::filesystem::temp_directory_path().string(), messages);
    struct Case { const char* name; const char* path; int editing; const char* asked; } cases[] = {
        {"A", "/new", -1, "This name is already in the favorites.\nAdd it anyway?"},
        {"new", "/a", -1, "This path is already in the favorites.\nAdd it anyway?"},
        {"A", "/b", 1, "This name is already in the favorites.\nChange the entry anyway?"},
        {"B", "/a", 1, "This path is already in the favorites.\nChange the entry anyway?"},
        {"", "/x", -1, "Enter a name."},
    };
    for (const Case& c : cases) {
        messages.messages.clear();
        dlg.nameEdit()->setText(QString::fromUtf8(c.name));
        dlg.pathEdit()->setText(QString::fromUtf8(c.path));
        dlg.CheckFavoriteInput(c.editing);
        ASSERT_FALSE(messages.messages.empty()) << c.name << " " << c.path;
        EXPECT_EQ(messages.messages.front().text, c.asked);
    }
}

TEST(EnglishSettings, DefaultSkinIsStoredByItsNameNotItsLabel) {
    EnglishTranslation english;
    ASSERT_TRUE(english.loaded());
    const auto root = std::filesystem::temp_directory_path() / ("skinlabel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "data" / "skin" / "Blue");
    Settings settings;
    settings.skin = "blue";
    RecordingMessageSink messages;
    SongList list{messages};
    CMp3Info currentInfo;
    FileAssociation association{AssociationEnv{}};
    uint8_t mp3 = 0, m3u = 0;
    CSetDlg dlg(SettingsDialogContext{settings, root / "x.ini", list, currentInfo, messages, (root / "data").string(),
                                      association, mp3, m3u},
                SettingsDialogHooks{});
    QComboBox* skin = dlg.page1()->skin;
    EXPECT_EQ(skin->itemText(0), QStringLiteral("Default"));
    EXPECT_EQ(skin->currentText(), QStringLiteral("Blue"));
    skin->setCurrentIndex(0);
    dlg.ApplySettings();
    EXPECT_EQ(settings.skin, "デフォルト");
    std::ifstream in(root / "x.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[main]\nskin=デフォルト\n");
    std::filesystem::remove_all(root);
}

}  // namespace
