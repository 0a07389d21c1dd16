#pragma once
// The tag tool's texts in the user's language. Japanese is the source of every text; the
// English ones come from the program's compiled catalogue (the .qm file the player loads,
// built into the tool), read here without Qt so that the tool starts as fast as a plain
// C++ program. lupdate collects the texts from their QT_TRANSLATE_NOOP marks.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace tagtool {

// Whether the locale variables ask for Japanese: the first of LC_ALL, LC_MESSAGES, LANG that
// is set and not empty starts with "ja". Anything else (C, POSIX, en_US, unset) is English.
bool WantsJapanese(const char* lcAll, const char* lcMessages, const char* lang);

// Picks the language from the environment; main calls it once before printing anything.
void ChooseLanguage();

// The text of (context, source) in the chosen language: source itself in Japanese (or when
// the catalogue lacks it), else its English translation.
std::string Tr(const char* context, const char* source);
// The same in the tool's own context, "TagTool".
inline std::string Tr(const char* source) { return Tr("TagTool", source); }

// text with %1 … %9 replaced by args (a placeholder without an argument stays).
std::string Format(std::string_view text, std::initializer_list<std::string_view> args);

// The translation of (context, source) in a compiled Qt catalogue (.qm bytes), as UTF-8;
// nullopt when the catalogue holds none.
std::optional<std::string> QmTranslation(std::string_view qm, std::string_view context, std::string_view source);

}  // namespace tagtool
