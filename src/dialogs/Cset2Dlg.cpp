/*
 * Builds the second settings page. Four tag-editor checkboxes come first, then a grid of label and
 * control rows for the ID3v2 write mode, the legacy code page, global hotkeys, file association
 * and playback method. Like the first page, it only creates and exposes controls; the owner reads
 * and sets their indexes and check states.
 */
#include "dialogs/Cset2Dlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogCommon.h"
#include "mp3/TextCodec.h"

Cset2Dlg::Cset2Dlg(QWidget* parent) : QWidget(parent) {
    v2gamen = new QCheckBox(tr("リスト内連続タグ編集時の編集画面の初期表示をv2編集画面にする"), this);
    v1genre = new QCheckBox(tr("ID3v1タグのジャンルの空欄番号を255にする"), this);
    backup = new QCheckBox(tr("ID3v2タグの編集時にバックアップファイルを作成する"), this);
    unsync = new QCheckBox(tr("ID3v2タグの新規編集時に非同期化を行う "), this);
    writeMode = new QComboBox(this);
    // The items come from dialogs::kWriteModeNames, the same table the tag editor uses for its own
    // write-mode box, so one index means the same mode in both places.
    for (const char* m : dialogs::kWriteModeNames) writeMode->addItem(QString::fromUtf8(m));
    legacy = new QComboBox(this);
    // The "legacy" setting is the item's index (0 to 2 as older versions stored them, then the
    // other common code pages); a code page's name is the same in every language, the
    // language it serves is said in the interface's own.
    legacy->addItem(tr("自動"));
    // subspan(1) skips the first code-page entry, whose place is taken by the "自動" item added just
    // above. Every item from index 1 on therefore sits at the same index as its entry in
    // SettingCodepages(), which is what lets the combo index be stored as the setting.
    for (const text::SettingCodepage& c : text::SettingCodepages().subspan(1))
        legacy->addItem(QCoreApplication::translate("Codepages", c.label));
    legacy->setToolTip(tr("ID3v1タグと文字コード指定のないID3v2タグの文字を読むときの文字コード\n"
                          "自動: タグごとに判定します (ASCII / UTF-8 / CP932 / Latin-1)\n"
                          "ほかの文字コードは、中国語、韓国語、ロシア語などのタグを読むときに選びます"));
    hotkeys = new QCheckBox(tr("有効"), this);
    hotkeySetup = new QPushButton(tr("設定"), this);
    hotkeySetup->setAutoDefault(false);
    mp3 = new QCheckBox(QStringLiteral(".MP3"), this);
    m3u = new QCheckBox(QStringLiteral(".M3U"), this);
    method = new QComboBox(this);
    for (const char* m : {"MCI", "DirectShow", "VBMP3"}) method->addItem(QString::fromUtf8(m));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(tr("ID3v2タグ新規編集時のデフォルト書き込みモード"), this), row, 0);
    grid->addWidget(writeMode, row, 1, 1, 2);
    // row++ is applied to the last widget of each row, so the next addWidget calls land on the
    // following grid row.
    grid->addWidget(new QLabel(dialogs::Tr(dialogs::kLegacyWriteModeNote), this), row++, 3);
    grid->addWidget(new QLabel(tr("旧形式のタグの文字コード"), this), row, 0);
    grid->addWidget(legacy, row++, 1, 1, 2);
    grid->addWidget(new QLabel(tr("グローバルホットキー"), this), row, 0);
    grid->addWidget(hotkeys, row, 1);
    grid->addWidget(hotkeySetup, row++, 2);
    grid->addWidget(new QLabel(tr("関連付け"), this), row, 0);
    grid->addWidget(mp3, row, 1);
    grid->addWidget(m3u, row++, 2);
    grid->addWidget(new QLabel(tr("再生方法"), this), row, 0);
    grid->addWidget(method, row++, 1, 1, 2);
    // Only column 3 stretches, so the note takes the spare width and the controls in columns 1 and
    // 2 keep their natural size.
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    for (QCheckBox* c : {v2gamen, v1genre, backup, unsync}) layout->addWidget(c);
    layout->addLayout(grid);
    layout->addStretch(1);
}
