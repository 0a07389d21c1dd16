#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>

#include "platform/DataFolder.h"
#include "platform/Settings.h"

namespace {

UiLanguage g_current = UiLanguage::Japanese;

// The translators live as long as the program; installing one again replaces nothing.
QTranslator* g_ours = nullptr;
QTranslator* g_qt = nullptr;

void Remove(QTranslator*& t) {
    if (!t) return;
    QCoreApplication::removeTranslator(t);
    delete t;
    t = nullptr;
}

// An installed program reads the catalogue installed beside its data
// (<exe>/../share/redoz3uduruv/translations); one run from its build folder, or an
// installation without the file, reads the copy embedded at build time.
bool LoadOurCatalogue(QTranslator& t) {
    const std::filesystem::path exe = ExecutableFolder();
    if (!exe.empty()) {
        const std::filesystem::path installed =
            exe.parent_path() / "share" / "redoz3uduruv" / "translations";
        if (t.load(QStringLiteral("redoz3uduruv_en"), QString::fromStdString(installed.string())))
            return true;
    }
    return t.load(QStringLiteral(":/i18n/redoz3uduruv_en.qm"));
}

}  // namespace

std::string MessagesLocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

UiLanguage LanguageOfLocale(const std::string& localeName) {
    // The language part ends at '_', '.', '@' or the end: "ja", "ja_JP.UTF-8", "ja.eucJP".
    if (localeName.size() >= 2 && localeName[0] == 'j' && localeName[1] == 'a' &&
        (localeName.size() == 2 || localeName[2] == '_' || localeName[2] == '.' ||
         localeName[2] == '@'))
        return UiLanguage::Japanese;
    return UiLanguage::English;
}

UiLanguage ChooseLanguage(uint8_t setting, const std::string& localeName) {
    switch (static_cast<LanguageSetting>(setting)) {
    case LanguageSetting::Japanese: return UiLanguage::Japanese;
    case LanguageSetting::English: return UiLanguage::English;
    case LanguageSetting::Auto: break;
    }
    return LanguageOfLocale(localeName);
}

bool InstallTranslators(QCoreApplication& app, UiLanguage language) {
    Remove(g_ours);
    Remove(g_qt);
    g_current = language;
    if (language == UiLanguage::English) {
        g_ours = new QTranslator(&app);
        if (!LoadOurCatalogue(*g_ours)) {
            delete g_ours;
            g_ours = nullptr;
            return false;
        }
        QCoreApplication::installTranslator(g_ours);
        return true;
    }
    // Japanese is the source language: only Qt's own texts need a catalogue.
    g_qt = new QTranslator(&app);
    if (!g_qt->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete g_qt;
        g_qt = nullptr;
        return false;
    }
    QCoreApplication::installTranslator(g_qt);
    return true;
}

void RemoveTranslators() {
    Remove(g_ours);
    Remove(g_qt);
    g_current = UiLanguage::Japanese;
}

UiLanguage SetUpLanguage(QCoreApplication& app) {
    uint8_t setting = 0;
    const std::filesystem::path folder = DataFolder();
    if (!folder.empty()) setting = LoadSettings(folder / kIniFileName).language;
    const UiLanguage language = ChooseLanguage(setting, MessagesLocaleFromEnvironment());
    InstallTranslators(app, language);
    return language;
}

UiLanguage CurrentUiLanguage() { return g_current; }
