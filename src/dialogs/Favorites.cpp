/*
 * Keeps the favourites as a flat list of name/path string pairs. LoadFavorites fills the list from
 * favorite.txt in the data folder, and MenuEntries and AppendFavoritesMenu turn its complete pairs
 * into menu items with command ids and F-key hints. MoveFavoriteUp swaps neighbouring pairs, and
 * SaveFavorites writes the list back. Each function works on a list its caller owns; none keeps
 * state of its own.
 */
#include "dialogs/Favorites.h"

#include <QAction>
#include <QMenu>
#include <fstream>
#include <sstream>

#include "platform/IniFile.h"
#include "dialogs/DialogCommon.h"
#include "mp3/TextCodec.h"

namespace favorites {

std::string FavoritesFile(const std::string& dataFolder) { return dataFolder + "/favorite.txt"; }

bool LoadFavorites(const std::string& dataFolder, std::vector<std::string>& favourites) {
    std::ifstream in(FavoritesFile(dataFolder), std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = text::DecodeLegacyText(buffer.str());
    favourites = dialogs::SplitTextLines(text);
    return true;
}

bool SaveFavorites(const std::string& dataFolder, const std::vector<std::string>& favourites) {
    std::string content;
    // Each string ends with CR LF, the last one too, so an empty list writes an empty file.
    for (const std::string& s : favourites) content += s + "\r\n";
    return WriteFileAtomically(FavoritesFile(dataFolder), content);
}

std::string ListLabel(const std::string& name, int n) {
    // For example, n = 0 gives "Name (F1)", n = 11 gives "Name (F12)" and n = 12 gives plain
    // "Name".
    return n < kKeyedEntries ? name + " (F" + std::to_string(n + 1) + ")" : name;
}

std::vector<MenuEntry> MenuEntries(const std::vector<std::string>& favourites) {
    std::vector<MenuEntry> entries;
    // An odd count drops the trailing unpaired string: five strings make two entries.
    const int pairs = static_cast<int>(favourites.size() / 2);
    for (int n = 0; n < pairs && n < kMaxEntries; ++n) {
        std::string text = favourites[static_cast<size_t>(2 * n)];
        // Qt shows the text after a tab in the shortcut column, so entry 2 shows "F3" on the
        // right. Command ids run from kFirstCommandId + 0 to kFirstCommandId + 49.
        if (n < kKeyedEntries) text += "\tF" + std::to_string(n + 1);
        entries.push_back({std::move(text), kFirstCommandId + n});
    }
    return entries;
}

void AppendFavoritesMenu(QMenu* menu, const std::vector<std::string>& favourites,
                         const std::function<void(int commandId)>& open) {
    for (const MenuEntry& e : MenuEntries(favourites)) {
        QAction* action = menu->addAction(QString::fromStdString(e.text));
        action->setData(e.commandId);
        if (open) {
            const int id = e.commandId;
            // The menu is the context of the connection, so each lambda, with its own copy of
            // open, goes away with the menu.
            QObject::connect(action, &QAction::triggered, menu, [open, id] { open(id); });
        }
    }
}

void MoveFavoriteUp(std::vector<std::string>& favourites, int n) {
    const size_t i = static_cast<size_t>(2 * n);
    // Entry 0, or an entry without both of its strings, leaves the list unchanged. For n = 1,
    // strings 2 and 3 swap places with strings 0 and 1.
    if (n < 1 || i + 1 >= favourites.size()) return;
    std::swap(favourites[i - 2], favourites[i]);
    std::swap(favourites[i - 1], favourites[i + 1]);
}

}  // namespace favorites
