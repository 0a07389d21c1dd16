#pragma once
// The favourites: a flat list of strings in which entry n is the pair name (2n) and
// path (2n + 1), kept in favorite.txt in the data folder, one string per line.

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace favorites {

inline constexpr int kMaxEntries = 50;
inline constexpr int kKeyedEntries = 12;        // F1 to F12
inline constexpr int kFirstCommandId = 40000;   // entry n is command 40000 + n

std::string FavoritesFile(const std::string& dataFolder);

// Reads favorite.txt into `favourites` (replacing its content). When the file cannot be
// opened, `favourites` is left as it is and false is returned.
bool LoadFavorites(const std::string& dataFolder, std::vector<std::string>& favourites);

// Writes every string followed by CR LF, atomically. False when it cannot be written.
bool SaveFavorites(const std::string& dataFolder, const std::vector<std::string>& favourites);

// Label of entry n in the dialog's list: the name, plus " (F%d)" for the first twelve.
std::string ListLabel(const std::string& name, int n);

struct MenuEntry {
    std::string text;  // name, plus "\tF%d" for the first twelve
    int commandId;
};
// The menu entries: complete pairs only, at most 50.
std::vector<MenuEntry> MenuEntries(const std::vector<std::string>& favourites);

// Appends the entries to the "お気に入り" submenu; each action carries its command id as
// data and calls `open` with it when triggered.
void AppendFavoritesMenu(QMenu* menu, const std::vector<std::string>& favourites,
                         const std::function<void(int commandId)>& open);

// Moves entry n (name and path) before entry n - 1. Needs 1 <= n < entries.
void MoveFavoriteUp(std::vector<std::string>& favourites, int n);

}  // namespace favorites
