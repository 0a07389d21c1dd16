/*
 * Builds the first settings page as a plain widget whose controls are public members, so the
 * settings dialog can read and set them directly. The constructor lays out the controls. It
 * connects the three start-up radio buttons to UpdateStartFolderControls, which enables the folder
 * edit, "参照" and the subfolder box only while the folder choice is checked. Every child widget is
 * filtered by this page, so a Return or Enter pressed anywhere on it sets the marker byte that the
 * owning dialog checks before acting on its OK.
 */
#include "dialogs/Cset1Dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// pageEnterMarker_ is a reference kept for the page's whole life, so the byte passed in must
// outlive this widget, because eventFilter writes to it on every Enter.
Cset1Dlg::Cset1Dlg(uint8_t& pageEnterMarker, QWidget* parent) : QWidget(parent), pageEnterMarker_(pageEnterMarker) {
    tray = new QCheckBox(tr("タスクトレイ"), this);
    taskbar = new QCheckBox(tr("タスクバー"), this);
    m3uRelative = new QCheckBox(tr("m3uファイルを相対パスで作成する"), this);
    topmost = new QCheckBox(tr("プレイヤーを常に最前面に表示する"), this);
    notify = new QCheckBox(tr("曲の開始をデスクトップに通知する"), this);

    auto* dupGroup = new QGroupBox(tr("重複読込時の読込除外設定"), this);
    dupNone = new QRadioButton(tr("なし"), dupGroup);
    dupPath = new QRadioButton(tr("同じファイルパス"), dupGroup);
    dupName = new QRadioButton(tr("同じファイル名"), dupGroup);
    auto* dupLayout = new QHBoxLayout(dupGroup);
    dupLayout->addWidget(dupNone);
    dupLayout->addWidget(dupPath);
    dupLayout->addWidget(dupName);
    dupLayout->addStretch(1);

    auto* startGroup = new QGroupBox(tr("起動時の読込設定"), this);
    startNone = new QRadioButton(tr("なし"), startGroup);
    startLast = new QRadioButton(tr("前回終了時のリスト"), startGroup);
    startFolder = new QRadioButton(tr("指定したフォルダ"), startGroup);
    subfolders = new QCheckBox(tr("サブフォルダを含む"), startGroup);
    folderEdit = new QLineEdit(startGroup);
    browse = new QPushButton(tr("参照"), startGroup);
    // With auto-default off, "参照" does not become the default button when it takes focus, so Enter
    // in the folder edit does not press it.
    browse->setAutoDefault(false);
    auto* startLayout = new QGridLayout(startGroup);
    startLayout->addWidget(startNone, 0, 0);
    startLayout->addWidget(startLast, 0, 1);
    startLayout->addWidget(startFolder, 0, 2);
    startLayout->addWidget(subfolders, 0, 3);
    // The folder edit spans columns 0 to 2 under the three radio buttons, and "参照" sits in column
    // 3 under the subfolder box.
    startLayout->addWidget(folderEdit, 1, 0, 1, 3);
    startLayout->addWidget(browse, 1, 3);

    formatEdit = new QLineEdit(this);
    formatDefault = new QPushButton(tr("デフォルト"), this);
    formatList = new QPushButton(tr("書式一覧"), this);
    formatDefault->setAutoDefault(false);
    formatList->setAutoDefault(false);
    skin = new QComboBox(this);

    auto* checks = new QGridLayout;
    checks->addWidget(tray, 0, 0);
    checks->addWidget(taskbar, 0, 1);
    checks->addWidget(m3uRelative, 1, 0, 1, 2);
    checks->addWidget(topmost, 2, 0, 1, 2);
    checks->addWidget(notify, 3, 0, 1, 2);
    auto* format = new QHBoxLayout;
    format->addWidget(new QLabel(tr("曲情報の書式"), this));
    format->addWidget(formatEdit, 1);
    format->addWidget(formatDefault);
    format->addWidget(formatList);
    auto* skinRow = new QHBoxLayout;
    skinRow->addWidget(new QLabel(tr("使用するスキン"), this));
    skinRow->addWidget(skin, 1);
    language = new QComboBox(this);
    // The languages by their own names, so either is found whatever the current one is.
    language->addItems({tr("自動"), QStringLiteral("日本語"), QStringLiteral("English")});
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(new QLabel(tr("言語"), this));
    languageRow->addWidget(language);
    languageRow->addWidget(new QLabel(tr("言語の変更は次回の起動から有効になります。"), this), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(checks);
    layout->addWidget(dupGroup);
    layout->addWidget(startGroup);
    layout->addLayout(format);
    layout->addLayout(skinRow);
    layout->addLayout(languageRow);
    layout->addStretch(1);

    // The lambda ignores the toggled state and re-reads startFolder. Leaving the folder choice
    // also toggles startFolder off, so the folder controls become disabled then. Nothing here sets
    // their initial state, so they stay enabled until a toggle or an explicit call.
    for (QRadioButton* r : {startNone, startLast, startFolder})
        connect(r, &QRadioButton::toggled, this, [this] { UpdateStartFolderControls(); });
    // findChildren searches recursively, so the widgets inside both group boxes are filtered too.
    // Only children that exist at this point are covered.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void Cset1Dlg::UpdateStartFolderControls() {
    const bool on = startFolder->isChecked();
    folderEdit->setEnabled(on);
    browse->setEnabled(on);
    subfolders->setEnabled(on);
}

bool Cset1Dlg::eventFilter(QObject*, QEvent* e) {
    // Enter on this page is marked so that the dialog's OK does nothing.
    if (e->type() == QEvent::KeyPress) {
        // Both the main Return key and the keypad Enter set the marker to 1. Returning false
        // always lets the key continue to the widget, so the focused control still handles it
        // normally.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) pageEnterMarker_ = 1;
    }
    return false;
}
