/*
 * Edits one global hotkey per action row in a working array copied from the caller's stored array.
 * A key-capture control both takes new keys and turns stored values into row text. If hotkeys are
 * enabled, they are unregistered when the dialog opens and registered again once on the way out,
 * either by OnOk after the changed rows are written or by reject; closing_ keeps the second path
 * from running after the first. OnOk refuses duplicate keys, and rows that fail to register are
 * reported in a message box after the dialog has closed.
 */
#include "dialogs/ChotkeyDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/DialogCommon.h"
#include "dialogs/HotkeyValue.h"
#include "dialogs/KeyCaptureEdit.h"

// The names are only marked for translation under the "ChotkeyDlg" context and are translated with
// tr where used; their order is the row order.
const std::array<const char*, ChotkeyDlg::kRows> ChotkeyDlg::kActionNames = {
    QT_TRANSLATE_NOOP("ChotkeyDlg", "再生"),       QT_TRANSLATE_NOOP("ChotkeyDlg", "停止"),       QT_TRANSLATE_NOOP("ChotkeyDlg", "一時停止"),
    QT_TRANSLATE_NOOP("ChotkeyDlg", "前の曲へ"),   QT_TRANSLATE_NOOP("ChotkeyDlg", "次の曲へ"),   QT_TRANSLATE_NOOP("ChotkeyDlg", "リピート"),
    QT_TRANSLATE_NOOP("ChotkeyDlg", "シャッフル"), QT_TRANSLATE_NOOP("ChotkeyDlg", "ファイルを開く"), QT_TRANSLATE_NOOP("ChotkeyDlg", "フォルダを開く")};
// The keys are in the same row order as kActionNames.
const std::array<const char*, ChotkeyDlg::kRows> ChotkeyDlg::kSettingKeys = {
    "play", "stop", "pause", "back", "next", "repeat", "shuffle", "file", "folder"};

ChotkeyDlg::ChotkeyDlg(std::array<uint32_t, kRows>& stored, bool hotkeysEnabled, Hooks hooks,
                       MessageSink& messages, QWidget* parent)
    : QDialog(parent), stored_(stored), enabled_(hotkeysEnabled), hooks_(std::move(hooks)),
      messages_(messages) {
    dialogs::ApplyDialogFont(this);
    setWindowTitle(tr("グローバルホットキー設定"));
    // This is matched by the registration in OnOk or reject.
    if (enabled_ && hooks_.unregisterHotkeys) hooks_.unregisterHotkeys();

    list_ = new QTreeWidget(this);
    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("処理"), tr("ホットキー")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    list_->setColumnWidth(0, 150);
    list_->setColumnWidth(1, 150);
    list_->setMinimumSize(306, 200);
    for (int r = 0; r < kRows; ++r) {
        // working_ starts as a copy of the stored values; stored_ changes only in OnOk.
        working_[static_cast<size_t>(r)] = stored_[static_cast<size_t>(r)];
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, tr(kActionNames[static_cast<size_t>(r)]));
    }

    capture_ = new KeyCaptureEdit(this);
    auto* change = new QPushButton(tr("変更"), this);
    auto* revert = new QPushButton(dialogs::RevertText(), this);
    auto* ok = new QPushButton(dialogs::OkText(), this);
    auto* cancel = new QPushButton(dialogs::CancelText(), this);
    for (QPushButton* b : {change, revert, ok, cancel}) b->setAutoDefault(false);
    ok->setDefault(true);

    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(tr("ホットキー"), this));
    keyRow->addWidget(capture_, 1);
    keyRow->addWidget(change);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(revert);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    refusal_ = new QLabel(this);
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #b00000"));
    refusal_->hide();
    desktopNote_ = new QLabel(
        tr("このデスクトップではホットキーをデスクトップが管理しています。ここで選んだキーは"
           "候補として渡されます。実際のキーはデスクトップのショートカット設定で確認・変更してください。"),
        this);
    desktopNote_->setWordWrap(true);
    desktopNote_->setVisible(hooks_.managedByDesktop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(desktopNote_);
    layout->addWidget(list_);
    layout->addLayout(keyRow);
    layout->addWidget(refusal_);
    layout->addLayout(buttons);

    // Each row's text comes from the capture control, so fill it row by row.
    for (int r = 0; r < kRows; ++r)
        list_->topLevelItem(r)->setText(1, ShowHotkey(working_[static_cast<size_t>(r)]));
    list_->setCurrentItem(list_->topLevelItem(0));
    list_->setFocus();
    // The fill loop left the control showing the last row's key, so this resets it to row 0, the
    // current row.
    ShowHotkey(working_[0]);

    // Clicks and arrow keys both move the current row; the control follows it.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The row index comes from the item's position among the top-level items.
        if (item) ShowHotkey(working_[static_cast<size_t>(list_->indexOfTopLevelItem(item))]);
    });
    connect(change, &QPushButton::clicked, this, &ChotkeyDlg::OnChange);
    connect(revert, &QPushButton::clicked, this, &ChotkeyDlg::OnRevert);
    connect(ok, &QPushButton::clicked, this, &ChotkeyDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &ChotkeyDlg::reject);
    dialogs::FixDialogSize(this, QSize());
    FitHeight();
}

// Lays out, takes the height needed at the current width, and fixes the size to it, never going
// below the layout's minimum height. Called again whenever the refusal text appears or disappears.
void ChotkeyDlg::FitHeight() {
    // The wrapped lines above and below the list take the height their text needs at the
    // dialog's fixed width.
    layout()->activate();
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    setFixedSize(width(), std::max(h, layout()->totalMinimumSize().height()));
}

// Joins the short texts of the given values with ", " into one sentence.
QString ChotkeyDlg::UnregisteredText(const std::vector<uint32_t>& values) {
    QStringList names;
    for (uint32_t v : values) names << QString::fromStdString(hotkey::ShortText(v));
    return tr("ホットキーを登録できませんでした: %1").arg(names.join(QStringLiteral(", ")));
}

// Puts the stored value into the capture control and returns the control's text, so each call also
// changes what the control shows.
QString ChotkeyDlg::ShowHotkey(uint32_t value) {
    capture_->setHotkey(hotkey::StoredToCapture(value));
    return capture_->text();
}

int ChotkeyDlg::selectedRow() const {
    const auto selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

// The captured key is set on the selected row only. A key refused when used alone shows the
// refusal text and leaves the row unchanged.
void ChotkeyDlg::OnChange() {
    const int row = selectedRow();
    if (row < 0) return;
    const uint16_t captured = capture_->hotkey();
    if (!hotkey::AcceptableAlone(captured)) {
        refusal_->setText(
            tr("「%1」だけでは設定できません。文字・記号・移動などのキーは Ctrl、Alt、Shift の"
               "どれかと組み合わせてください（そのままでは、ほかのすべてのプログラムでそのキーが"
               "使えなくなります）。単独で使えるのはファンクションキー、メディアキー、テンキーです。")
                .arg(QString::fromStdString(hotkey::CaptureText(captured))));
        refusal_->show();
        FitHeight();
        return;
    }
    // Any earlier refusal is removed and the height refitted before the key is taken.
    if (refusal_->isVisibleTo(this)) {
        refusal_->hide();
        refusal_->clear();
        FitHeight();
    }
    // The captured key is converted to the stored form, and the row text comes from the same
    // captured key.
    working_[static_cast<size_t>(row)] = hotkey::CaptureToStored(capture_->hotkey());
    list_->topLevelItem(row)->setText(1, QString::fromStdString(hotkey::CaptureText(capture_->hotkey())));
}

// Every row goes back to its stored value. The capture control then shows the selected row's key,
// or value 0 when nothing is selected.
void ChotkeyDlg::OnRevert() {
    for (int r = 0; r < kRows; ++r) {
        working_[static_cast<size_t>(r)] = stored_[static_cast<size_t>(r)];
        list_->topLevelItem(r)->setText(1, ShowHotkey(working_[static_cast<size_t>(r)]));
    }
    const int row = selectedRow();
    ShowHotkey(row >= 0 ? working_[static_cast<size_t>(row)] : 0);
}

void ChotkeyDlg::OnOk() {
    // Every pair of rows is compared; value 0 is excluded, so any number of rows may have no key.
    for (int i = 0; i < kRows; ++i)
        for (int j = i + 1; j < kRows; ++j)
            if (working_[static_cast<size_t>(i)] != 0 && working_[static_cast<size_t>(i)] == working_[static_cast<size_t>(j)]) {
                messages_.Show(dialogs::S(tr("同じキーが設定されている箇所があります")), kTitleProgram, MsgIcon::Information);
                return;
            }
    for (int r = 0; r < kRows; ++r) {
        const size_t i = static_cast<size_t>(r);
        if (working_[i] != stored_[i]) {
            // Only rows that differ are passed to writeKey and copied into stored_.
            if (hooks_.writeKey) hooks_.writeKey(r, working_[i]);
            stored_[i] = working_[i];
        }
    }
    std::vector<int> failed;
    // Registration runs only when enabled and returns the rows that failed.
    if (enabled_ && hooks_.registerHotkeys) failed = hooks_.registerHotkeys();
    // This is set before accept so that a later reject does not register a second time.
    closing_ = true;
    accept();
    if (failed.empty()) return;
    std::vector<uint32_t> values;
    for (int row : failed)
        if (row >= 0 && row < kRows) values.push_back(stored_[static_cast<size_t>(row)]);
    const std::string text =
        (UnregisteredText(values) + QLatin1Char('\n') +
         tr("ほかのプログラムが使っているか、このデスクトップでは登録できないキーです。"))
            .toStdString();
    // The box runs from the event loop after the dialog has closed, not inside the OK
    // button's click; the sink outlives the dialog.
    MessageSink* sink = &messages_;
    QMetaObject::invokeMethod(
        qApp, [sink, text] { sink->Show(text, kTitleProgram, MsgIcon::Warning); }, Qt::QueuedConnection);
}

// Closing without OK re-registers the stored keys unregistered in the constructor; closing_ limits
// this to once.
void ChotkeyDlg::reject() {
    if (!closing_ && enabled_ && hooks_.registerHotkeys) hooks_.registerHotkeys();
    closing_ = true;
    QDialog::reject();
}

void ChotkeyDlg::keyPressEvent(QKeyEvent* e) {
    // Enter is no dialog key here: it never presses OK.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    // All other keys, Escape included, get QDialog's handling.
    QDialog::keyPressEvent(e);
}
