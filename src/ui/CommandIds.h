#pragma once
// Menu and accelerator command ids. The numbers are fixed: menus, accelerators,
// the frame's routing and the favourites all address commands by them.

namespace cmd {

// Player (main popup menu, accelerators, player window clicks).
inline constexpr int kOpenFile = 32786;
inline constexpr int kOpenFolder = 32787;
inline constexpr int kPlay = 32788;
inline constexpr int kStop = 32789;
inline constexpr int kPreviousSong = 32791;
inline constexpr int kNextSong = 32792;
inline constexpr int kMainWindow = 32793;
inline constexpr int kListWindow = 32794;
inline constexpr int kPause = 32796;
inline constexpr int kRepeatOne = 32797;
inline constexpr int kShuffle = 32798;
inline constexpr int kRepeatAll = 32799;
inline constexpr int kSettings = 32838;
inline constexpr int kExit = 32845;
inline constexpr int kSeekDialog = 32853;
inline constexpr int kEditFavourites = 32881;

// List window commands (popup menu 134).
inline constexpr int kListPlay = 32811;
inline constexpr int kListAddFiles = 32812;
inline constexpr int kListInfo = 32813;
inline constexpr int kListFileInfo = 32814;
inline constexpr int kListDelete = 32818;
inline constexpr int kListDeleteAll = 32819;
inline constexpr int kListAddFolder = 32820;
inline constexpr int kListSavePlaylist = 32822;
inline constexpr int kListSortPath = 32830;
inline constexpr int kListSortFileName = 32831;
inline constexpr int kListSortSongText = 32832;
inline constexpr int kListReverse = 32833;
inline constexpr int kListRandom = 32834;
inline constexpr int kListPlayingFileInfo = 32836;
inline constexpr int kListContinuousTagEdit = 32859;
inline constexpr int kListRefresh = 32862;

// Accelerator keys of the list, arriving at the player window and forwarded to the
// list command in the same row (kListKeyPlay → kListPlay, …).
inline constexpr int kListKeyPlay = 32900;           // Enter
inline constexpr int kListKeyAddFiles = 32901;       // A
inline constexpr int kListKeyAddFolder = 32902;      // Ctrl+A
inline constexpr int kListKeyDelete = 32903;         // Delete
inline constexpr int kListKeyDeleteAll = 32904;      // Ctrl+Delete
inline constexpr int kListKeyRefresh = 32905;        // U
inline constexpr int kListKeyFileInfo = 32906;       // I
inline constexpr int kListKeyPlayingFileInfo = 32907;  // Ctrl+I
inline constexpr int kListKeyInfo = 32908;           // L
inline constexpr int kListKeyContinuousTagEdit = 32909;  // Ctrl+L
inline constexpr int kListKeySavePlaylist = 32910;   // M
inline constexpr int kListKeySortPath = 32911;       // Alt+P
inline constexpr int kListKeySortFileName = 32912;   // Alt+N
inline constexpr int kListKeySortSongText = 32913;   // Alt+I
inline constexpr int kListKeyReverse = 32914;        // Alt+R
inline constexpr int kListKeyRandom = 32915;         // Alt+S
inline constexpr int kListKeyUp = 32916;             // Up
inline constexpr int kListKeyDown = 32917;           // Down
inline constexpr int kListKeyFirst = kListKeyPlay;
inline constexpr int kListKeyLast = kListKeyDown;

inline constexpr int kMainPopup = 32918;  // Space
inline constexpr int kListPopup = 32919;  // Ctrl+Space

// Favourite entries 1..51 (the first twelve on F1..F12).
inline constexpr int kFavouriteFirst = 40000;
inline constexpr int kFavouriteLast = 40050;

// The list command a forwarded key id stands for; 0 for Up/Down (no menu command)
// and for ids outside the key range.
constexpr int ListCommandForKey(int keyId) {
    switch (keyId) {
    case kListKeyPlay: return kListPlay;
    case kListKeyAddFiles: return kListAddFiles;
    case kListKeyAddFolder: return kListAddFolder;
    case kListKeyDelete: return kListDelete;
    case kListKeyDeleteAll: return kListDeleteAll;
    case kListKeyRefresh: return kListRefresh;
    case kListKeyFileInfo: return kListFileInfo;
    case kListKeyPlayingFileInfo: return kListPlayingFileInfo;
    case kListKeyInfo: return kListInfo;
    case kListKeyContinuousTagEdit: return kListContinuousTagEdit;
    case kListKeySavePlaylist: return kListSavePlaylist;
    case kListKeySortPath: return kListSortPath;
    case kListKeySortFileName: return kListSortFileName;
    case kListKeySortSongText: return kListSortSongText;
    case kListKeyReverse: return kListReverse;
    case kListKeyRandom: return kListRandom;
    default: return 0;
    }
}

}  // namespace cmd
