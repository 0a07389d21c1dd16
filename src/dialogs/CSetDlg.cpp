/*
 * Builds the two-page settings dialog from the current Settings. On OK it compares each control
 * with its setting, writes only the keys that differ through Store, and applies each change at
 * once through the optional hooks; empty hooks are skipped. The constructor fills the pages before
 * it connects any of this dialog's handlers, so filling them fires none of those handlers.
 * FillSkinList lists the skin folders found under the data folder. While pageEnterMarker is 1, one
 * OK click or one Enter press does nothing except reset it to 0.
 */
#include "dialogs/CSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "dialogs/Cset1Dlg.h"
#include "dialogs/Cset2Dlg.h"
#include "dialogs/CsubDlg.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/FileAssociation.h"
#include "mp3/CMp3Info.h"
#include "mp3/Mp3Analyzer.h"
#include "platform/Settings.h"
#include "songlist/SongList.h"

using dialogs::Q;
using dialogs::S;
namespace fs = std::filesystem;

CSetDlg::CSetDlg(SettingsDialogContext context, SettingsDialogHooks hooks, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)), hooks_(std::move(hooks)) {
    dialogs::ApplyDialogFont(this);
    setWindowTitle(tr("設定"));
    tabs_ = new QTabWidget(this);
    // pageEnterMarker is handed to the first page here; it is cleared below, before the controls
    // are filled.
    page1_ = new Cset1Dlg(pageEnterMarker, tabs_);
    page2_ = new Cset2Dlg(tabs_);
    tabs_->addTab(page1_, tr("プレイヤー関連"));
    tabs_->addTab(page2_, tr("タグ、ソフト関連"));
    auto* ok = new QPushButton(dialogs::OkText(), this);
    auto* cancel = new QPushButton(dialogs::CancelText(), this);
    // OK is the default button, so an Enter press that reaches QDialog presses OK unless
    // keyPressEvent swallows it first.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    pageEnterMarker = 0;
    const Settings& s = ctx_.settings;
    // The association is per user here: the boxes show whether our handler is the default.
    ctx_.association.CheckAssociation(ctx_.mp3Associated, ctx_.m3uAssociated);
    page1_->tray->setChecked(s.tasktrey == 1);
    page1_->taskbar->setChecked(s.taskbar == 1);
    page1_->m3uRelative->setChecked(s.m3usave == 1);
    page1_->topmost->setChecked(s.topmost == 1);
    page1_->notify->setChecked(s.notify == 1);
    page2_->v2gamen->setChecked(s.v2gamen == 1);
    page2_->v1genre->setChecked(s.v1genre == 1);
    page2_->backup->setChecked(s.backup == 1);
    page2_->unsync->setChecked(s.unsync == 1);
    // Values from 0 to 4 select that entry; anything larger leaves the box with no selection,
    // index -1. ApplySettings skips index -1, so for example s.unicode = 7 stays 7 until the user
    // picks an entry.
    page2_->writeMode->setCurrentIndex(s.unicode < 5 ? s.unicode : -1);
    // An out-of-range value shows the first entry instead. For example, s.legacy = 9 in a
    // four-entry box shows entry 0, and OK then writes legacy = 0 because 0 differs from 9.
    page2_->legacy->setCurrentIndex(s.legacy < page2_->legacy->count() ? s.legacy : 0);
    // The same fallback applies as for legacy: a stored value of 3 or more shows entry 0 and is
    // replaced by 0 on OK.
    page1_->language->setCurrentIndex(s.language < 3 ? s.language : 0);
    page2_->hotkeys->setChecked(s.hotkey.set == 1);
    page2_->mp3->setChecked(ctx_.mp3Associated == 1);
    page2_->m3u->setChecked(ctx_.m3uAssociated == 1);
    (s.zyuuhuku == 1 ? page1_->dupPath : s.zyuuhuku == 2 ? page1_->dupName : page1_->dupNone)->setChecked(true);
    // 3 means start folder plus subfolders. Any value outside 1 to 3 selects no loading at start,
    // which OK then writes back as 0.
    switch (s.startload) {
        case 1: page1_->startLast->setChecked(true); break;
        case 2: page1_->startFolder->setChecked(true); break;
        case 3: page1_->startFolder->setChecked(true); page1_->subfolders->setChecked(true); break;
        default: page1_->startNone->setChecked(true); break;
    }
    // This runs only after the start radios and the subfolder box hold their final state.
    page1_->UpdateStartFolderControls();
    page1_->folderEdit->setText(Q(s.startfolder));
    // An empty stored format leaves the edit with the text the page gave it.
    if (!s.musicinfo.empty()) page1_->formatEdit->setText(Q(s.musicinfo));
    // The same fallback applies to the playback method: a stored value of 3 or more shows entry 0
    // and becomes 0 on OK.
    page2_->method->setCurrentIndex(s.dll < 3 ? s.dll : 0);
    FillSkinList();

    connect(tabs_, &QTabWidget::currentChanged, this, &CSetDlg::SelectTab);
    connect(ok, &QPushButton::clicked, this, &CSetDlg::ApplySettings);
    connect(cancel, &QPushButton::clicked, this, &CSetDlg::reject);
    // The hook takes precedence over the built-in chooser; an empty result means cancelled and
    // leaves the edit as it was.
    connect(page1_->browse, &QPushButton::clicked, this, [this] {
        const QString folder = hooks_.browseFolder
                                   ? hooks_.browseFolder()
                                   : dialogs::ChooseFolder(this, dialogs::Tr(dialogs::kMp3FolderChooserTitle));
        if (!folder.isEmpty()) page1_->folderEdit->setText(folder);
    });
    // This only puts kDefaultMusicinfo into the edit; it reaches the settings only on OK.
    connect(page1_->formatDefault, &QPushButton::clicked, this,
            [this] { page1_->formatEdit->setText(QString::fromUtf8(kDefaultMusicinfo)); });
    // Without the hook, the built-in format list opens as a modal CsubDlg in kFormatList mode.
    connect(page1_->formatList, &QPushButton::clicked, this, [this] {
        if (hooks_.openFormatList) {
            hooks_.openFormatList();
            return;
        }
        CsubDlg dlg(this);
        dlg.mode = CsubDlg::kFormatList;
        dlg.exec();
    });
    // Without the hook, this button does nothing.
    connect(page2_->hotkeySetup, &QPushButton::clicked, this, [this] {
        if (hooks_.openHotkeyDialog) hooks_.openHotkeyDialog();
    });
    dialogs::FixDialogSize(this, QSize());
}

// Focuses the first control of the page just shown and records the page as 1 for tab index 0, or 2
// for any other index.
void CSetDlg::SelectTab(int index) {
    if (index == 0) {
        page1_->tray->setFocus();
        currentSettingsPage_ = 1;
    } else {
        page2_->v2gamen->setFocus();
        currentSettingsPage_ = 2;
    }
}

// Rebuilds the skin box: the default item first, then the sorted folder names, then it selects the
// stored skin.
void CSetDlg::FillSkinList() {
    // Each item carries the skin's stored name as its data; only the default skin's label
    // is translated, its stored name stays "デフォルト".
    QComboBox* box = page1_->skin;
    box->clear();
    box->addItem(tr("デフォルト"), QString::fromUtf8(kDefaultSkinName));
    std::vector<std::string> titles;
    std::error_code ec;
    // Errors end the loop without a report; a missing skin folder leaves only the default item in
    // the box.
    for (fs::directory_iterator it(fs::path(ctx_.dataFolder) / "skin", ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        std::string name = it->path().filename().string();
        // The name is cut at its last dot, so a folder "night.v2" becomes "night", and two folders
        // that cut to the same name give two equal items.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name = name.substr(0, dot);
        // A folder carrying the default name is skipped so that the default appears once, at index
        // 0.
        if (name == kDefaultSkinName) continue;
        titles.push_back(name);
    }
    // The order of a folder listing is the file system's; sort it for a stable list.
    std::sort(titles.begin(), titles.end());
    for (const std::string& t : titles) box->addItem(Q(t), Q(t));
    const QString wanted = Q(ctx_.settings.skin);
    int selected = 0;
    // The scan starts at 1, so the default is chosen only when no other item's data starts with
    // the stored name. The test ignores case and the first match in sorted order wins, so "Blue"
    // picks "blue" before "blueSky".
    for (int i = 1; i < box->count(); ++i)
        if (box->itemData(i).toString().startsWith(wanted, Qt::CaseInsensitive)) {
            selected = i;
            break;
        }
    box->setCurrentIndex(selected);
}

// Writes the key into the "main" section of the ini at ctx_.iniPath, passing ctx_.settings along.
// ApplySettings ignores the returned result.
bool CSetDlg::Store(const char* key, int64_t value) {
    return StoreSetting(ctx_.settings, ctx_.iniPath, "main", key, value);
}
bool CSetDlg::Store(const char* key, const std::string& value) {
    return StoreSetting(ctx_.settings, ctx_.iniPath, "main", key, std::string_view(value));
}

// For each control this reads its value, compares it with the setting, and on a difference stores
// the key and runs the matching hooks. Unchanged settings cost no write and no hook call.
void CSetDlg::ApplySettings() {
    // A marker of 1 consumes this click: nothing is stored and the dialog stays open.
    if (pageEnterMarker == 1) {
        pageEnterMarker = 0;
        return;
    }
    Settings& s = ctx_.settings;
    // The helper calls a hook only when it is set, so callers may leave any hook empty.
    auto call = [](const auto& f, auto... args) {
        if (f) f(args...);
    };
    const uint8_t tray = page1_->tray->isChecked() ? 1 : 0;
    if (tray != s.tasktrey) {
        Store("tasktrey", tray);
        call(hooks_.setTrayIcon, tray == 1);
        if (tray == 0) {
            const bool mainShown = hooks_.mainWindowShown && hooks_.mainWindowShown();
            const bool listShown = hooks_.listWindowShown && hooks_.listWindowShown();
            // Without the tray icon a hidden program could not be reached again.
            if (!mainShown && !listShown) {
                // The frame is now shown, so mainwindowshow is stored as 1 to match.
                call(hooks_.showMainFrame, true);
                Store("mainwindowshow", 1);
            }
        }
    }
    const uint8_t taskbar = page1_->taskbar->isChecked() ? 1 : 0;
    if (taskbar != s.taskbar) {
        Store("taskbar", taskbar);
        // The order is hide, switch the tool-window state, then show again. The frame ends shown,
        // hence mainwindowshow = 1.
        call(hooks_.showMainFrame, false);
        call(hooks_.setToolWindow, taskbar == 0);
        call(hooks_.showMainFrame, true);
        Store("mainwindowshow", 1);
        // The title text is updated only when the taskbar button comes back.
        if (taskbar == 1) call(hooks_.updateTitleText);
    }
    const uint8_t m3u = page1_->m3uRelative->isChecked() ? 1 : 0;
    if (m3u != s.m3usave) Store("m3usave", m3u);
    const uint8_t notify = page1_->notify->isChecked() ? 1 : 0;
    if (notify != s.notify) Store("notify", notify);
    const uint8_t topmost = page1_->topmost->isChecked() ? 1 : 0;
    if (topmost != s.topmost) {
        Store("topmost", topmost);
        // Both frames are hidden around the topmost change. Each is shown again only if its stored
        // show flag is 1.
        call(hooks_.showMainFrame, false);
        call(hooks_.showListFrame, false);
        call(hooks_.setTopmost, topmost == 1);
        if (s.mainwindowshow == 1) call(hooks_.showMainFrame, true);
        if (s.listwindowshow == 1) call(hooks_.showListFrame, true);
    }
    const uint8_t dup = page1_->dupPath->isChecked() ? 1 : page1_->dupName->isChecked() ? 2 : 0;
    if (dup != s.zyuuhuku) {
        Store("zyuuhuku", dup);
        // The song list gets the new duplicate mode as well as the settings.
        ctx_.list.zyuuhuku = dup;
    }
    // This is the inverse of the constructor's switch. For example, "folder" with subfolders
    // checked gives 3.
    const uint8_t start = page1_->startLast->isChecked()     ? 1
                          : page1_->startFolder->isChecked() ? (page1_->subfolders->isChecked() ? 3 : 2)
                                                             : 0;
    if (start != s.startload) Store("startload", start);
    const std::string folder = S(page1_->folderEdit->text());
    if (folder != s.startfolder) Store("startfolder", folder);
    const std::string format = S(page1_->formatEdit->text());
    if (format != s.musicinfo) {
        Store("musicinfo", format);
        // s.musicinfo is read after Store. The song texts are then rebuilt with the open song and
        // the windows redrawn.
        ctx_.list.SetMusicinfo(s.musicinfo);
        ctx_.list.RebuildAllTexts(ctx_.currentInfo);
        call(hooks_.refreshWindows);
    }
    const uint8_t v2gamen = page2_->v2gamen->isChecked() ? 1 : 0;
    if (v2gamen != s.v2gamen) Store("v2gamen", v2gamen);
    const uint8_t v1genre = page2_->v1genre->isChecked() ? 1 : 0;
    if (v1genre != s.v1genre) {
        Store("v1genre", v1genre);
        ctx_.list.v1genre = v1genre;
    }
    const uint8_t backup = page2_->backup->isChecked() ? 1 : 0;
    if (backup != s.backup) Store("backup", backup);
    const int unicode = page2_->writeMode->currentIndex();
    // Index -1, meaning no entry selected (see the constructor), never overwrites the stored
    // value.
    if (unicode >= 0 && unicode != s.unicode) Store("unicode", unicode);
    const uint8_t unsync = page2_->unsync->isChecked() ? 1 : 0;
    if (unsync != s.unsync) Store("unsync", unsync);
    const int legacy = page2_->legacy->currentIndex();
    if (legacy >= 0 && legacy != s.legacy) {
        Store("legacy", legacy);
        // s.legacy is read after Store, then turned into a code page for SetLegacyPreference.
        SetLegacyPreference(LegacyCodepageFromSetting(s.legacy));
    }
    // Read at start-up only: the page says the change applies at the next start.
    const int language = page1_->language->currentIndex();
    if (language >= 0 && language != s.language) Store("language", language);
    const uint8_t hotkeys = page2_->hotkeys->isChecked() ? 1 : 0;
    if (hotkeys != s.hotkey.set) {
        // The hotkey flag lives in the "hotkey" section, so StoreSetting is called directly rather
        // than through Store.
        StoreSetting(s, ctx_.iniPath, "hotkey", "set", hotkeys);
        call(hotkeys == 1 ? hooks_.registerHotkeys : hooks_.unregisterHotkeys);
    }
    const bool mp3 = page2_->mp3->isChecked(), m3uBox = page2_->m3u->isChecked();
    // The association is applied only when either box differs from the state read in the
    // constructor; both flags are passed by reference.
    if (mp3 != (ctx_.mp3Associated == 1) || m3uBox != (ctx_.m3uAssociated == 1))
        ctx_.association.ApplyAssociation(mp3, m3uBox, ctx_.mp3Associated, ctx_.m3uAssociated, ctx_.messages);
    // With no skin item selected, s.skin is set to the default in memory only: no key is written
    // and no skin is reloaded.
    if (page1_->skin->currentIndex() < 0) {
        s.skin = kDefaultSkinName;
    } else {
        // Skins are compared by item data, the stored name, not by the possibly translated label.
        const std::string skin = S(page1_->skin->currentData().toString());
        if (skin != s.skin) {
            Store("skin", skin);
            call(hooks_.reloadSkin);
        }
    }
    const int dll = page2_->method->currentIndex();
    if (dll >= 0 && dll != s.dll) Store("dll", dll);
    // The dialog closes as accepted whether or not anything changed.
    accept();
}

void CSetDlg::keyPressEvent(QKeyEvent* e) {
    // While the marker is 1, one Enter press is swallowed and clears it. Any other key, or Enter
    // once the marker is 0, goes to QDialog.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && pageEnterMarker == 1) {
        pageEnterMarker = 0;
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
