// Not a check: pictures of the dialogs for a person to look at. Run with
//   REDOZ_SHOT_DIR=/some/folder dialogs_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "TagEditorFixture.h"
#include "dialogs/CSetDlg.h"
#include "dialogs/Cset1Dlg.h"
#include "dialogs/CfavoriteDlg.h"
#include "dialogs/ChotkeyDlg.h"
#include "dialogs/KeyCaptureEdit.h"
#include "dialogs/CsubDlg.h"
#include "dialogs/Cv1tagDlg.h"
#include "dialogs/Cv2tagDlg.h"
#include "dialogs/FileAssociation.h"

namespace {

QString ShotPath(const char* name) {
    return QString::fromLocal8Bit(qgetenv("REDOZ_SHOT_DIR")) + QLatin1Char('/') + QLatin1String(name) +
           QStringLiteral(".png");
}

void Save(QWidget* w, const char* name) {
    w->show();
    QTest::qWaitForWindowExposed(w);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(ShotPath(name))) << name;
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

class Screenshots : public TagEditorTest {};

TEST_F(Screenshots, DISABLED_Dialogs) {
    if (qgetenv("REDOZ_SHOT_DIR").isEmpty()) GTEST_SKIP() << "REDOZ_SHOT_DIR not set";
    AddSong("mutagen_v24.mp3", "tagged.mp3");
    AddSong("cbr128.mp3", "plain.mp3");
    {
        auto dlg = Open(0, true);
        dlg->v1Page()->SetPresent(1);
        dlg->v1Page()->SetTrack(300);  // shows the note
        Save(dlg.get(), "tag-v1");
        dlg->tabs()->setCurrentIndex(1);
        Save(dlg.get(), "tag-v2-own-tag");
        dlg->reject();
    }
    {
        auto dlg = Open(1);
        dlg->tabs()->setCurrentIndex(1);
        Save(dlg.get(), "tag-v2-no-tag");
        dlg->reject();
    }

    std::vector<std::string> favourites = {"Jazz", "/music/Jazz", "Best", "/music/best.m3u"};
    CfavoriteDlg fav(favourites, root.string(), messages);
    Save(&fav, "favorites-open");
    SaveChooser([&] { fav.OnFolder(); }, "favorites-folder-chooser");
    SaveChooser([&] { fav.OnFile(); }, "favorites-file-chooser");
    fav.reject();

    AssociationEnv env;
    env.dataHome = root / "share";
    env.configHome = root / "config";
    env.executable = "/usr/bin/true";
    env.iniPath = root / "x.ini";
    FileAssociation association(env);
    uint8_t mp3 = 0, m3u = 0;
    settings.startload = 2;
    CSetDlg set(SettingsDialogContext{settings, root / "x.ini", list, currentInfo, messages, (root / "data").string(),
                                      association, mp3, m3u},
                SettingsDialogHooks{});
    Save(&set, "settings-page1");
    set.SelectTab(1);
    set.findChild<QTabWidget*>()->setCurrentIndex(1);
    Save(&set, "settings-page2");
    set.findChild<QTabWidget*>()->setCurrentIndex(0);
    SaveChooser([&] { set.page1()->browse->click(); }, "settings-browse-chooser");
    set.reject();

    std::array<uint32_t, ChotkeyDlg::kRows> keys{};
    ChotkeyDlg hot(keys, true, ChotkeyDlg::Hooks{}, messages);
    Save(&hot, "hotkeys");
    // A bare letter refused, with the reason under the key row.
    QKeyEvent bareR(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier);
    QCoreApplication::sendEvent(hot.capture(), &bareR);
    hot.OnChange();
    Save(&hot, "hotkeys-refused");
    hot.reject();
    ChotkeyDlg::Hooks portalHooks;
    portalHooks.managedByDesktop = true;
    keys[5] = (6u << 16) | 'R';
    ChotkeyDlg managed(keys, true, portalHooks, messages);
    Save(&managed, "hotkeys-desktop");
    managed.reject();
    CsubDlg sub;
    sub.mode = CsubDlg::kSeek;
    sub.songLength = 245;
    Save(&sub, "seek");
    sub.reject();
}

}  // namespace
