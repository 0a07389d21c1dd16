// The command table against the menus and the accelerator table built from it.
#include "app/Accelerators.h"
#include "app/Translations.h"
#include "ui/CommandIds.h"
#include "ui/Commands.h"

#include "../ui/UiFixture.h"

#include <set>

namespace {

using uitest::Windows;

void Collect(const QMenu* menu, std::vector<const QAction*>& out) {
    for (const QAction* a : menu->actions()) {
        if (a->menu()) Collect(a->menu(), out);
        else if (!a->isSeparator()) out.push_back(a);
    }
}

// The key a menu text's shortcut names, as the accelerator table receives it.
QKeyCombination ParseShortcut(QString text) {
    text.replace(QLatin1String("Enter"), QLatin1String("Return"));
    const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    return seq.isEmpty() ? QKeyCombination() : seq[0];
}

class CommandMenus : public Windows {};

// Every item of both popups (the tray shows the main one) names, after its tab, the key
// that the accelerator table routes to the same command.
TEST_F(CommandMenus, EveryMenuShortcutIsItsAccelerator) {
    std::unique_ptr<QMenu> mainMenu(player->BuildMainMenu(nullptr));
    std::unique_ptr<QMenu> listMenu(CPlayerView::BuildListMenu(nullptr));
    std::vector<const QAction*> items;
    Collect(mainMenu.get(), items);
    Collect(listMenu.get(), items);
    int checked = 0;
    for (const QAction* a : items) {
        const int id = a->data().toInt();
        if (id >= cmd::kFavouriteFirst && id <= cmd::kFavouriteLast) continue;  // the user's entries
        const QStringList parts = a->text().split(QLatin1Char('\t'));
        ASSERT_EQ(parts.size(), 2) << a->text().toStdString();
        const QKeyCombination key = ParseShortcut(parts[1]);
        ASSERT_NE(key, QKeyCombination()) << a->text().toStdString();
        const int routed = AcceleratorCommand(key.key(), key.keyboardModifiers());
        const int command = cmd::ListCommandForKey(routed) ? cmd::ListCommandForKey(routed) : routed;
        EXPECT_EQ(command, id) << a->text().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 32);
}

// Each key once in the accelerator table, each command once in the command table, and
// the Japanese menu texts as they have always been.
TEST_F(CommandMenus, TableIsUniqueAndKeepsTheJapaneseTexts) {
    std::set<int> keys;
    for (const Accelerator& a : AcceleratorTable())
        EXPECT_TRUE(keys.insert(a.key[0].toCombined()).second) << a.key.toString().toStdString();
    std::set<int> ids;
    for (const Command& c : CommandTable()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;

    std::unique_ptr<QMenu> mainMenu(player->BuildMainMenu(nullptr));
    std::vector<const QAction*> items;
    Collect(mainMenu.get(), items);
    std::vector<std::string> texts;
    for (const QAction* a : items)
        if (a->data().toInt() < cmd::kFavouriteFirst) texts.push_back(a->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "ファイル\tO", "フォルダ\tCtrl+O", "編集\tF", "再生\tP", "停止\tS",
                         "一時停止\tCtrl+P", "前の曲へ\tB", "次の曲へ\tN", "シーク\tT", "一曲\tR",
                         "全曲\tCtrl+R", "シャッフル\tCtrl+S", "メインウインドウ\tW",
                         "リストウインドウ\tCtrl+W", "設定\tC", "終了\tE"}));
    EXPECT_EQ(HotkeyActionName(7).toStdString(), "ファイルを開く");
    // The hotkey slots in the order of the ini keys (slot i is id 256 + i).
    ASSERT_EQ(HotkeyActions().size(), static_cast<size_t>(HotkeySettings::kCount));
    for (int i = 0; i < HotkeySettings::kCount; ++i)
        EXPECT_STREQ(HotkeyActions()[static_cast<size_t>(i)].iniKey, HotkeySettings::kKeys[static_cast<size_t>(i)]);
}

// With the English catalogue installed both popups are English, shortcuts unchanged.
TEST_F(CommandMenus, MenusInEnglish) {
    ASSERT_TRUE(InstallTranslators(*QCoreApplication::instance(), UiLanguage::English));
    std::unique_ptr<QMenu> mainMenu(player->BuildMainMenu(nullptr));
    std::unique_ptr<QMenu> listMenu(CPlayerView::BuildListMenu(nullptr));
    RemoveTranslators();
    EXPECT_EQ(mainMenu->title().toStdString(), "Main menu");
    std::vector<const QAction*> items;
    Collect(mainMenu.get(), items);
    Collect(listMenu.get(), items);
    std::vector<std::string> texts;
    for (const QAction* a : items)
        if (a->data().toInt() < cmd::kFavouriteFirst) texts.push_back(a->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "File...\tO", "Folder...\tCtrl+O", "Edit...\tF", "Play\tP", "Stop\tS",
                         "Pause\tCtrl+P", "Previous song\tB", "Next song\tN", "Seek...\tT",
                         "One song\tR", "All songs\tCtrl+R", "Shuffle\tCtrl+S", "Main window\tW",
                         "List window\tCtrl+W", "Settings...\tC", "Exit\tE",
                         "Play\tEnter", "Add files...\tA", "Add from folder...\tCtrl+A",
                         "Remove from list\tDel", "Remove all from list\tCtrl+Del", "Refresh list\tU",
                         "File information...\tI", "Playing file information...\tCtrl+I",
                         "List information...\tL", "Edit tags through the list...\tCtrl+L",
                         "Save playlist...\tM", "Sort by file path\tAlt+P", "Sort by file name\tAlt+N",
                         "Sort by song text\tAlt+I", "Reverse order\tAlt+R", "Random order\tAlt+S"}));
    std::vector<std::string> submenus;
    for (const QMenu* m : {mainMenu.get(), listMenu.get()})
        for (const QAction* a : m->actions())
            if (a->menu()) submenus.push_back(a->text().toStdString());
    EXPECT_EQ(submenus, (std::vector<std::string>{"Open", "Favorites", "Repeat", "Sort/Reorder"}));
}

}  // namespace
