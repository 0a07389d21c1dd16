/*
 * Holds the fixed command table and the global-hotkey table, and answers every lookup over them.
 * FindCommand scans the table for a row whose menu id or accelerator id matches. So a forwarded
 * list key id such as kListKeyPlay finds the same row as kListPlay. CommandText and MenuText build
 * on that lookup, and MenuText adds ShortcutText's rendering of the row's key. The tables are
 * const arrays handed out as spans, and HotkeyActionName reads the hotkey table by slot index.
 */
#include "ui/Commands.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <array>

#include "ui/CommandIds.h"

namespace {

using namespace cmd;
// One-letter aliases for Ctrl, Alt and the two command targets, so that each table row fits on a
// line.
constexpr Qt::KeyboardModifier C = Qt::ControlModifier, A = Qt::AltModifier;
constexpr CommandTarget P = CommandTarget::Player, L = CommandTarget::List;

// Two overloads build a key combination, either the bare key or one modifier plus the key, so
// every row's key column reads K(key) or K(modifier, key).
constexpr QKeyCombination K(Qt::Key key) { return QKeyCombination(key); }
constexpr QKeyCombination K(Qt::KeyboardModifier m, Qt::Key key) { return QKeyCombination(m, key); }

// Rows are id, acceleratorId, text, key, target. Player rows repeat their id as acceleratorId.
// List rows carry the cmd::kListKey… id, the id under which their key arrives at the player
// window. Rows with a nullptr text (the popups, Up, Down) still have a key, but CommandText and
// MenuText return an empty string for them. Every number in the id and acceleratorId columns
// appears in one row only.
const Command kCommands[] = {
    // The player's popup menu.
    {kOpenFile, kOpenFile, QT_TRANSLATE_NOOP("Commands", "ファイル"), K(Qt::Key_O), P},
    {kOpenFolder, kOpenFolder, QT_TRANSLATE_NOOP("Commands", "フォルダ"), K(C, Qt::Key_O), P},
    {kEditFavourites, kEditFavourites, QT_TRANSLATE_NOOP("Commands", "編集"), K(Qt::Key_F), P},
    {kPlay, kPlay, QT_TRANSLATE_NOOP("Commands", "再生"), K(Qt::Key_P), P},
    {kStop, kStop, QT_TRANSLATE_NOOP("Commands", "停止"), K(Qt::Key_S), P},
    {kPause, kPause, QT_TRANSLATE_NOOP("Commands", "一時停止"), K(C, Qt::Key_P), P},
    {kPreviousSong, kPreviousSong, QT_TRANSLATE_NOOP("Commands", "前の曲へ"), K(Qt::Key_B), P},
    {kNextSong, kNextSong, QT_TRANSLATE_NOOP("Commands", "次の曲へ"), K(Qt::Key_N), P},
    {kSeekDialog, kSeekDialog, QT_TRANSLATE_NOOP("Commands", "シーク"), K(Qt::Key_T), P},
    {kRepeatOne, kRepeatOne, QT_TRANSLATE_NOOP("Commands", "一曲"), K(Qt::Key_R), P},
    {kRepeatAll, kRepeatAll, QT_TRANSLATE_NOOP("Commands", "全曲"), K(C, Qt::Key_R), P},
    {kShuffle, kShuffle, QT_TRANSLATE_NOOP("Commands", "シャッフル"), K(C, Qt::Key_S), P},
    {kMainWindow, kMainWindow, QT_TRANSLATE_NOOP("Commands", "メインウインドウ"), K(Qt::Key_W), P},
    {kListWindow, kListWindow, QT_TRANSLATE_NOOP("Commands", "リストウインドウ"), K(C, Qt::Key_W), P},
    {kSettings, kSettings, QT_TRANSLATE_NOOP("Commands", "設定"), K(Qt::Key_C), P},
    {kExit, kExit, QT_TRANSLATE_NOOP("Commands", "終了"), K(Qt::Key_E), P},
    // Keys without a menu item: the two popups.
    {kMainPopup, kMainPopup, nullptr, K(Qt::Key_Space), P},
    {kListPopup, kListPopup, nullptr, K(C, Qt::Key_Space), P},
    // The list's popup menu; the keys work in both windows.
    {kListPlay, kListKeyPlay, QT_TRANSLATE_NOOP("Commands", "再生"), K(Qt::Key_Return), L},
    {kListAddFiles, kListKeyAddFiles, QT_TRANSLATE_NOOP("Commands", "ファイルを追加"), K(Qt::Key_A), L},
    {kListAddFolder, kListKeyAddFolder, QT_TRANSLATE_NOOP("Commands", "フォルダから追加"), K(C, Qt::Key_A), L},
    {kListDelete, kListKeyDelete, QT_TRANSLATE_NOOP("Commands", "リストから削除"), K(Qt::Key_Delete), L},
    {kListDeleteAll, kListKeyDeleteAll, QT_TRANSLATE_NOOP("Commands", "リストからすべて削除"),
     K(C, Qt::Key_Delete), L},
    {kListRefresh, kListKeyRefresh, QT_TRANSLATE_NOOP("Commands", "リストの更新"), K(Qt::Key_U), L},
    {kListFileInfo, kListKeyFileInfo, QT_TRANSLATE_NOOP("Commands", "ファイル情報"), K(Qt::Key_I), L},
    {kListPlayingFileInfo, kListKeyPlayingFileInfo, QT_TRANSLATE_NOOP("Commands", "再生ファイル情報"),
     K(C, Qt::Key_I), L},
    {kListInfo, kListKeyInfo, QT_TRANSLATE_NOOP("Commands", "リスト情報"), K(Qt::Key_L), L},
    {kListContinuousTagEdit, kListKeyContinuousTagEdit,
     QT_TRANSLATE_NOOP("Commands", "リスト内連続タグ編集"), K(C, Qt::Key_L), L},
    {kListSavePlaylist, kListKeySavePlaylist, QT_TRANSLATE_NOOP("Commands", "プレイリスト保存"),
     K(Qt::Key_M), L},
    {kListSortPath, kListKeySortPath, QT_TRANSLATE_NOOP("Commands", "ファイルパスでソート"), K(A, Qt::Key_P), L},
    {kListSortFileName, kListKeySortFileName, QT_TRANSLATE_NOOP("Commands", "ファイル名でソート"),
     K(A, Qt::Key_N), L},
    {kListSortSongText, kListKeySortSongText, QT_TRANSLATE_NOOP("Commands", "曲情報でソート"),
     K(A, Qt::Key_I), L},
    {kListReverse, kListKeyReverse, QT_TRANSLATE_NOOP("Commands", "逆順に並び替え"), K(A, Qt::Key_R), L},
    {kListRandom, kListKeyRandom, QT_TRANSLATE_NOOP("Commands", "ランダムに並び替え"), K(A, Qt::Key_S), L},
    // The list cursor keys (no menu item; the list view takes the key ids themselves).
    {kListKeyUp, kListKeyUp, nullptr, K(Qt::Key_Up), L},
    {kListKeyDown, kListKeyDown, nullptr, K(Qt::Key_Down), L},
};

// The row index is the hotkey slot that HotkeyActionName takes. "repeat" has command 0 because it
// has no single command to run.
const HotkeyAction kHotkeys[] = {
    {"play", kPlay, QT_TRANSLATE_NOOP("Commands", "再生")},
    {"stop", kStop, QT_TRANSLATE_NOOP("Commands", "停止")},
    {"pause", kPause, QT_TRANSLATE_NOOP("Commands", "一時停止")},
    {"back", kPreviousSong, QT_TRANSLATE_NOOP("Commands", "前の曲へ")},
    {"next", kNextSong, QT_TRANSLATE_NOOP("Commands", "次の曲へ")},
    {"repeat", 0, QT_TRANSLATE_NOOP("Commands", "リピート")},
    {"shuffle", kShuffle, QT_TRANSLATE_NOOP("Commands", "シャッフル")},
    {"file", kOpenFile, QT_TRANSLATE_NOOP("Commands", "ファイルを開く")},
    {"folder", kOpenFolder, QT_TRANSLATE_NOOP("Commands", "フォルダを開く")},
};

}  // namespace

std::span<const Command> CommandTable() { return kCommands; }

// The scan is linear and returns the first match. Since no number is shared between rows, that
// match is the only one: FindCommand(32900) and FindCommand(32811) both return the kListPlay row.
const Command* FindCommand(int id) {
    for (const Command& c : kCommands)
        if (c.id == id || c.acceleratorId == id) return &c;
    return nullptr;
}

QString ShortcutText(QKeyCombination key) {
    // No key gives an empty string, which makes MenuText leave out the tab as well.
    if (key == QKeyCombination()) return {};
    QString text;
    // Modifiers are always written in the order Ctrl, Alt, Shift. K(C, Qt::Key_Delete) gives
    // "Ctrl+" followed by "Del".
    if (key.keyboardModifiers() & Qt::ControlModifier) text += QLatin1String("Ctrl+");
    if (key.keyboardModifiers() & Qt::AltModifier) text += QLatin1String("Alt+");
    if (key.keyboardModifiers() & Qt::ShiftModifier) text += QLatin1String("Shift+");
    switch (key.key()) {
    case Qt::Key_Return: text += QLatin1String("Enter"); break;  // the key's label
    case Qt::Key_Delete: text += QLatin1String("Del"); break;
    // Any other key is rendered alone by QKeySequence in portable text, after the modifier prefix
    // built above. K(A, Qt::Key_P) gives "Alt+P".
    default: text += QKeySequence(key.key()).toString(QKeySequence::PortableText); break;
    }
    return text;
}

QString CommandText(int id) {
    const Command* c = FindCommand(id);
    // Returns an empty string both for an id that is in no row and for a key-only row.
    if (!c || !c->text) return {};
    return QCoreApplication::translate("Commands", c->text);
}

QString MenuText(int id) {
    const Command* c = FindCommand(id);
    if (!c || !c->text) return {};
    const QString shortcut = ShortcutText(c->key);
    const QString text = QCoreApplication::translate("Commands", c->text);
    // For kShuffle this yields the translated text, a tab, then "Ctrl+S". A command without a key
    // yields the text alone.
    return shortcut.isEmpty() ? text : text + QLatin1Char('\t') + shortcut;
}

std::span<const HotkeyAction> HotkeyActions() { return kHotkeys; }

QString HotkeyActionName(int slot) {
    // Any slot outside 0..8, the nine rows of kHotkeys, returns an empty string instead of
    // indexing past the array.
    if (slot < 0 || slot >= static_cast<int>(std::size(kHotkeys))) return {};
    return QCoreApplication::translate("Commands", kHotkeys[slot].name);
}
