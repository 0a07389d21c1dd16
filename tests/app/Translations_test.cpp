/*
 * Checks how the interface language is picked and applied. A locale name gives Japanese only when
 * its language part is exactly lowercase "ja", and a stored setting of 1 or 2 forces Japanese or
 * English while 0 and other values follow the locale. The messages locale comes from LC_ALL, then
 * LC_MESSAGES, then LANG, skipping empty values. Installed catalogues translate both the menu
 * texts and Qt's own strings. The environment and catalogue tests undo their changes so later
 * tests start from the same state.
 */
#include "app/Translations.h"
#include "ui/CommandIds.h"
#include "ui/Commands.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// "jam" and "jv_ID" start with the same letters as "ja", so a plain prefix match would wrongly
// call them Japanese.
TEST(Translations, LocaleNamesPickJapaneseOnlyForJa) {
    struct Case {
        const char* locale;
        UiLanguage expected;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", UiLanguage::Japanese}, {"ja_JP.eucJP", UiLanguage::Japanese},
        {"ja", UiLanguage::Japanese},          {"ja.UTF-8", UiLanguage::Japanese},
        {"ja_JP@cjknarrow", UiLanguage::Japanese},
        {"en_US.UTF-8", UiLanguage::English},  {"C.UTF-8", UiLanguage::English},
        {"C", UiLanguage::English},            {"POSIX", UiLanguage::English},
        {"", UiLanguage::English},             {"jv_ID", UiLanguage::English},
        {"jam", UiLanguage::English},          {"de_DE", UiLanguage::English},
        {"JA_JP", UiLanguage::English},  // locale names are case-sensitive
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.expected) << c.locale;
}

TEST(Translations, SettingOverridesLocaleAndUnknownValuesMeanAuto) {
    struct Case {
        uint8_t setting;
        const char* locale;
        UiLanguage expected;
    };
    // Unknown settings act as automatic: 3 with "ja_JP.UTF-8" gives Japanese, and 255 with "C"
    // gives English, just as 0 would.
    const Case cases[] = {
        {0, "ja_JP.UTF-8", UiLanguage::Japanese}, {0, "en_GB.UTF-8", UiLanguage::English},
        {1, "en_GB.UTF-8", UiLanguage::Japanese}, {2, "ja_JP.UTF-8", UiLanguage::English},
        {3, "ja_JP.UTF-8", UiLanguage::Japanese}, {255, "C", UiLanguage::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLanguage(c.setting, c.locale), c.expected) << int(c.setting) << " " << c.locale;
}

TEST(Translations, EnvironmentPrecedenceIsLcAllThenLcMessagesThenLang) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    // Remembering whether each variable existed lets the restore loop unset it again instead of
    // leaving it set to an empty string.
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
    }
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("LC_MESSAGES", "", 1);  // empty counts as unset
    unsetenv("LC_ALL");
    EXPECT_EQ(MessagesLocaleFromEnvironment(), "ja_JP.UTF-8");
    setenv("LC_MESSAGES", "en_US.UTF-8", 1);
    EXPECT_EQ(MessagesLocaleFromEnvironment(), "en_US.UTF-8");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(MessagesLocaleFromEnvironment(), "ja_JP.UTF-8");
    for (int i = 0; i < 3; ++i) {
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
        else unsetenv(names[i]);
    }
}

// The embedded English catalogue loads and translates; in Japanese, Qt's own buttons
// come from Qt's Japanese catalogue.
TEST(Translations, InstalledCataloguesTranslate) {
    // Dereferences the application instance, so a QCoreApplication must already exist when this
    // test runs.
    QCoreApplication& app = *QCoreApplication::instance();
    ASSERT_TRUE(InstallTranslators(app, UiLanguage::English));
    EXPECT_EQ(CurrentUiLanguage(), UiLanguage::English);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(MenuText(cmd::kShuffle), "Shuffle\tCtrl+S");

    ASSERT_TRUE(InstallTranslators(app, UiLanguage::Japanese));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    EXPECT_EQ(MenuText(cmd::kShuffle), QStringLiteral("シャッフル\tCtrl+S"));
    // Once the translators are removed, Qt falls back to the untranslated source text.
    RemoveTranslators();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

}  // namespace
