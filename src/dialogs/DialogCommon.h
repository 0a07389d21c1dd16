#pragma once
// Small helpers shared by every dialog: the Japanese dialog font, the fixed dialog
// frame, the titled file and folder choosers, and the texts several dialogs share
// (translation context "Dialogs").

#include <QCoreApplication>
#include <QString>
#include <string>
#include <vector>

class QDialog;
class QSize;
class QWidget;

namespace dialogs {

// Face name of the dialog font, with IPAPGothic and Noto Sans CJK JP as substitutes.
inline constexpr const char* kDialogFontFace = "ＭＳ Ｐゴシック";

// Gives the widget (and so its children) the dialog font at 10 points.
void ApplyDialogFont(QWidget* widget);

// Items of the ID3v2 write-mode boxes (tag editor and settings), in Id3v2WriteMode order
// (format names, the same in every language), and the note beside each box on which of
// them write the legacy code page.
inline constexpr const char* kWriteModeNames[] = {"v2.3", "v2.3(UTF-16)", "v2.4", "v2.4(UTF-16)", "v2.4(UTF-8)"};
inline constexpr const char* kLegacyWriteModeNote = QT_TRANSLATE_NOOP("Dialogs", "v2.3/v2.4はCP932(旧形式)");

// Fixes the dialog at its laid-out size (at least `atLeast`): the window manager offers
// neither resizing nor maximising.
void FixDialogSize(QDialog* dialog, const QSize& atLeast);

// Title of the folder chooser wherever a folder of MP3 files is chosen (source text; shown
// through Tr()).
inline constexpr const char* kMp3FolderChooserTitle =
    QT_TRANSLATE_NOOP("Dialogs", "mp3ファイルを取得するフォルダを選択してください (m3uは読み込みません)");

// The translation of a text marked in context "Dialogs" (the constants above).
QString Tr(const char* source);
// Buttons several dialogs carry: one source text each.
QString OkText();
QString CancelText();
QString RevertText();  // "元に戻す": back to the loaded or stored values

// A modal folder chooser with the title and our own labels. With includeSubfolders it
// carries the box "サブフォルダも含む" and reports its state there. Empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, bool* includeSubfolders = nullptr);
// A modal chooser of one existing file, with the title, the name filter and our own labels.
QString ChooseExistingFile(QWidget* parent, const QString& title, const QString& filter);

// Splits a text file's contents into lines; a CR before the LF (files made on Windows)
// is dropped, and a final line without LF still counts.
std::vector<std::string> SplitTextLines(const std::string& text);

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace dialogs
