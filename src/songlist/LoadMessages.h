#pragma once
// The message boxes of loading, with their exact texts, titles and icons.

#include <string>
#include <string_view>

class MessageSink;

namespace loadmsg {

inline constexpr const char* kFullWhileAdding = "総曲数が999曲に達しました、読み込みを終了します";
inline constexpr const char* kFullBeforeDialog = "999曲までしか読み込めません";
inline constexpr const char* kNotLoaded = "読み込めなかったファイルがあります";
inline constexpr const char* kNoMp3InDroppedFolder = "フォルダ以下にmp3ファイルがありません";
inline constexpr const char* kNoMp3InFavoriteFolder = "フォルダにmp3ファイルがありません";
inline constexpr const char* kNoMp3InChosenFolder = "1曲もmp3ファイルを読み込めませんでした";
inline constexpr const char* kPlaylistNotOpened = "m3uファイルを読み込めませんでした";
inline constexpr const char* kNoFolderPath = "フォルダが取得できませんでした";
inline constexpr const char* kNothingToSave = "１曲も読み込まれていません";
inline constexpr const char* kSaveFailed = "m3uファイルを作成できませんでした";
inline constexpr const char* kSaveDone = "m3uファイルを作成しました";

// At most this many names of a failure collection are shown; the rest are counted.
inline constexpr int kMaxNamesShown = 50;
// At most this many bytes of one name are shown (a file name has at most 255 bytes; a
// longer "name" comes from a bad playlist line).
inline constexpr size_t kMaxNameBytesShown = 300;

// kind 0 text and title with the warning icon, 1 with the information icon, 2 the
// full-before-a-dialog box, 3 the full-while-adding box; other kinds show nothing.
void ShowLoadMessage(MessageSink& sink, const std::string& text, const std::string& title,
                     int kind);

// The not-loaded box for a failure collection ("\n" + name per file); nothing when the
// collection is empty.
void ShowNotLoaded(MessageSink& sink, const std::string& failures);
// The text of that box: kNotLoaded followed by the collection, cut after kMaxNamesShown
// names with a count of the rest; each name shown as by ShownName.
std::string NotLoadedText(const std::string& failures);
// A file name or path as a box shows it: valid UTF-8 (DisplayText), cut to
// kMaxNameBytesShown bytes with "…" after a cut.
std::string ShownName(std::string_view name);

void ShowNoMp3InDroppedFolder(MessageSink& sink, const std::string& folder);
void ShowNoMp3InFavoriteFolder(MessageSink& sink, const std::string& folder);

}  // namespace loadmsg
