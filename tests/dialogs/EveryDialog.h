#pragma once
// Every dialog of the module as a user sees it, one after another, for the checks and the
// pictures that must cover them all: the tag editor (both pages, a file with and one
// without an ID3v2 tag), the settings (both pages), the hotkeys, the favourites, and the
// small dialog's three modes. Optionally in English, through the program's translation.
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TagEditorFixture.h"
#include "dialogs/CSetDlg.h"
#include "dialogs/CfavoriteDlg.h"
#include "dialogs/ChotkeyDlg.h"
#include "dialogs/CsubDlg.h"
#include "dialogs/Cv1tagDlg.h"
#include "dialogs/FileAssociation.h"
#include "dialogs/KeyCaptureEdit.h"

// The English translation as the build makes it; installed for the lifetime of the object.
class EnglishTranslation {
public:
    EnglishTranslation() {
        loaded_ = translator_.load(QString::fromUtf8(REDOZ_ENGLISH_QM));
        if (loaded_) QCoreApplication::installTranslator(&translator_);
    }
    ~EnglishTranslation() {
        if (loaded_) QCoreApplication::removeTranslator(&translator_);
    }
    bool loaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

class EveryDialogTest : public TagEditorTest {
protected:
    using Visit = std::function<void(QDialog& dialog, const std::string& name)>;

    static void Show(QDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
    }

    // Shows each dialog, each of its tab pages in turn, and calls `visit` while it is shown.
    void ForEachDialog(const Visit& visit) {
        AddSong("mutagen_v24.mp3", "tagged.mp3");
        AddSong("cbr128.mp3", "plain.mp3");
        {
            auto dlg = Open(0, true);
            dlg->v1Page()->SetPresent(1);
            dlg->v1Page()->SetTrack(300);  // shows the note beside the track
            VisitTabs(*dlg, *dlg->tabs(), {"tag-v1", "tag-v2-own-tag"}, visit);
        }
        {
            auto dlg = Open(1);
            VisitTabs(*dlg, *dlg->tabs(), {"tag-v1-no-tag", "tag-v2-no-tag"}, visit);
        }
        {
            AssociationEnv env;
            env.dataHome = root / "share";
            env.configHome = root / "config";
            env.executable = "/usr/bin/true";
            env.iniPath = root / "x.ini";
            FileAssociation association(env);
            uint8_t mp3 = 0, m3u = 0;
            settings.startload = 2;
            CSetDlg dlg(SettingsDialogContext{settings, root / "x.ini", list, currentInfo, messages,
                                              (root / "data").string(), association, mp3, m3u},
                        SettingsDialogHooks{});
            VisitTabs(dlg, *dlg.findChild<QTabWidget*>(), {"settings-page1", "settings-page2"}, visit);
        }
        {
            std::array<uint32_t, ChotkeyDlg::kRows> keys{};
            keys[0] = 196688;  // Ctrl+Alt+P, so that the list shows a combination
            ChotkeyDlg dlg(keys, true, ChotkeyDlg::Hooks{}, messages);
            Show(dlg);
            visit(dlg, "hotkeys");
            // A bare letter refused, with the reason under the key row.
            QKeyEvent bareR(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg.capture(), &bareR);
            dlg.OnChange();
            visit(dlg, "hotkeys-refused");
        }
        {
            std::array<uint32_t, ChotkeyDlg::kRows> keys{};
            keys[5] = 393298;  // Ctrl+Shift+R
            ChotkeyDlg::Hooks hooks;
            hooks.managedByDesktop = true;  // a Wayland session's shortcut portal
            ChotkeyDlg dlg(keys, true, hooks, messages);
            Show(dlg);
            visit(dlg, "hotkeys-desktop");
        }
        {
            std::vector<std::string> favourites = {"Jazz", "/music/Jazz", "Best", "/music/best.m3u"};
            CfavoriteDlg dlg(favourites, root.string(), messages);
            Show(dlg);
            visit(dlg, "favorites");
        }
        for (const auto& [mode, name] : {std::pair{CsubDlg::kSeek, "seek"}, std::pair{CsubDlg::kListInfo, "list-info"},
                                         std::pair{CsubDlg::kFormatList, "format-list"}}) {
            CsubDlg dlg;
            dlg.mode = mode;
            dlg.songLength = 3599;
            dlg.position = 61;
            dlg.songCount = 1234;
            dlg.totalSeconds = 360000;
            dlg.totalKilobytes = 99999999;
            Show(dlg);
            visit(dlg, name);
        }
    }

private:
    static void VisitTabs(QDialog& dialog, QTabWidget& tabs, const std::vector<std::string>& names,
                          const Visit& visit) {
        Show(dialog);
        for (size_t i = 0; i < names.size(); ++i) {
            tabs.setCurrentIndex(static_cast<int>(i));
            QApplication::processEvents();
            visit(dialog, names[i]);
        }
        dialog.reject();
    }
};
