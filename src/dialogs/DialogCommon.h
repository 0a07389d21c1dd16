#pragma once
// Small helpers shared by every dialog: the Japanese dialog font and the one byte the
// tag editor and the settings dialog use to keep Enter inside a page from pressing
// the host's default button.

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace dialogs {

// Face name of the dialog font, with IPAPGothic and Noto Sans CJK JP as substitutes.
inline constexpr const char* kDialogFontFace = "ＭＳ Ｐゴシック";

// Gives the widget (and so its children) the dialog font at 10 points.
void ApplyDialogFont(QWidget* widget);

// Splits a text file's contents into lines; a CR before the LF (files made on Windows)
// is dropped, and a final line without LF still counts.
std::vector<std::string> SplitTextLines(const std::string& text);

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace dialogs
