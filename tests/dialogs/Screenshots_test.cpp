// Not a check: pictures of the dialogs for a person to look at. Run with
//   REDOZ_SHOT_DIR=/some/folder dialogs_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// and REDOZ_SHOT_LANG=en for the English dialogs (the file names get "-en"). The Japanese
// pictures load Qt's own Japanese texts, as the program does, for the file choosers.
#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTimer>

#include "EveryDialog.h"
#include "dialogs/Cset1Dlg.h"
#include "dialogs/DialogCommon.h"

namespace {

QString ShotPath(const std::string& name) {
    const bool english = qgetenv("REDOZ_SHOT_LANG") == "en";
    return QString::fromLocal8Bit(qgetenv("REDOZ_SHOT_DIR")) + QLatin1Char('/') + QString::fromStdString(name) +
           (english ? QStringLiteral("-en.png") : QStringLiteral(".png"));
}

// Saves the file dialog `open` shows, then cancels it.
void SaveChooser(const std::function<void()>& open, const char* name) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            QApplication::processEvents();
            chooser->grab().save(ShotPath(name));
            chooser->reject();
        }
    });
    poll.start(50);
    open();
}

class Screenshots : public EveryDialogTest {};

TEST_F(Screenshots, DISABLED_Dialogs) {
    if (qgetenv("REDOZ_SHOT_DIR").isEmpty()) GTEST_SKIP() << "REDOZ_SHOT_DIR not set";
    std::unique_ptr<EnglishTranslation> english;
    QTranslator qtJapanese;
    if (qgetenv("REDOZ_SHOT_LANG") == "en")
        english = std::make_unique<EnglishTranslation>();
    else if (qtJapanese.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtJapanese);
    ForEachDialog([](QDialog& dialog, const std::string& name) {
        EXPECT_TRUE(dialog.grab().save(ShotPath(name))) << name;
    });

    std::vector<std::string> favourites = {"Jazz", "/music/Jazz"};
    CfavoriteDlg fav(favourites, root.string(), messages);
    SaveChooser([&] { fav.OnFolder(); }, "favorites-folder-chooser");
    SaveChooser([&] { fav.OnFile(); }, "favorites-file-chooser");

    AssociationEnv env;
    env.iniPath = root / "x.ini";
    FileAssociation association(env);
    uint8_t mp3 = 0, m3u = 0;
    settings.startload = 2;
    CSetDlg set(SettingsDialogContext{settings, root / "x.ini", list, currentInfo, messages, (root / "data").string(),
                                      association, mp3, m3u},
                SettingsDialogHooks{});
    SaveChooser([&] { set.page1()->browse->click(); }, "settings-browse-chooser");
    // The player's folder chooser, with its box for the subfolders.
    bool subfolders = false;
    SaveChooser([&] { dialogs::ChooseFolder(nullptr, dialogs::Tr(dialogs::kMp3FolderChooserTitle), &subfolders); },
                "player-folder-chooser");
}

}  // namespace
