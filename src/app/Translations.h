#pragma once
// The language of the user interface. Japanese is the source language of every text;
// English comes from translations/redoz3uduruv_en.ts, compiled to a .qm that is embedded in
// the program (":/i18n/") and installed to <prefix>/share/redoz3uduruv/translations.

#include <cstdint>
#include <string>

class QCoreApplication;

enum class UiLanguage : uint8_t { Japanese, English };

// The ini value of "language" in [main]. The numbers are stored: never renumber them.
enum class LanguageSetting : uint8_t { Auto = 0, Japanese = 1, English = 2 };

// The locale name that decides the messages' language, as the C library does:
// the first non-empty of LC_ALL, LC_MESSAGES and LANG; empty when none is set.
std::string MessagesLocaleFromEnvironment();

// "ja", "ja_JP.UTF-8", "ja_JP@…" → Japanese; anything else ("C", "en_US", "", "jav") → English.
UiLanguage LanguageOfLocale(const std::string& localeName);

// The stored setting (an unknown number counts as auto) applied to the locale name.
UiLanguage ChooseLanguage(uint8_t setting, const std::string& localeName);

// Installs the translators for `language` into the application: ours for English, Qt's
// own (qtbase_ja) for Japanese so the standard buttons and file choosers speak Japanese.
// Returns false when a needed catalogue could not be loaded (the texts then stay
// Japanese or Qt's English).
bool InstallTranslators(QCoreApplication& app, UiLanguage language);

// Takes every translator out again (the source texts, Qt's English).
void RemoveTranslators();

// Reads the setting from the data folder's ini, picks the language from it and the
// environment, and installs the translators. Call right after the QApplication exists.
UiLanguage SetUpLanguage(QCoreApplication& app);

// The language installed by the last SetUpLanguage / InstallTranslators (Japanese before).
UiLanguage CurrentUiLanguage();
