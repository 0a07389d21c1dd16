/*
 * Implements a small dialog with three modes. The static text builders are pure functions that
 * turn totals and second counts into display strings. The dialog shows either the information
 * label (list info or format tokens) or the seek group, according to mode. Callers set the public
 * fields and then show or exec the dialog. The first showEvent runs Prepare, which fills the
 * controls and fixes the window size to that mode's content. In seek mode, OK copies the edit's
 * text back into positionText.
 */
#include "dialogs/CsubDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "dialogs/DialogCommon.h"

// QT_TRANSLATE_NOOP only marks the text for extraction under the "CsubDlg" context; Prepare
// translates it at run time with tr.
const char* const CsubDlg::kFormatListText = QT_TRANSLATE_NOOP(
    "CsubDlg", "%ti -タイトル  %ar -アーティスト\n%al -アルバム  %ye -リリース年\n%co -コメント  %tr -トラック\n%fn -ファイル名");

namespace {

// snprintf always terminates buf and cuts output beyond 255 bytes, which is ample for the short
// "%d:%02d" used here.
std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Two digits, zero-padded: the seconds and minutes of a time.
QString TwoDigits(long long n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// Both totals are narrowed to 32 bits before any arithmetic. Three lines joined by blank lines are
// returned, each translated on its own.
std::string CsubDlg::ListInfoText(int32_t songCount, int64_t totalSeconds, int64_t totalKilobytes) {
    const uint32_t s = static_cast<uint32_t>(totalSeconds);
    const uint32_t b = static_cast<uint32_t>(totalKilobytes);
    // Three lines, each a whole text of its own, separated by an empty line.
    const QString count = tr("総曲数  %1").arg(songCount);
    // At 3600 seconds or more, the text shows hours, minutes and seconds plus the total minutes:
    // 3725 gives "1：02：05 (62：05)". Below that it shows only minutes and seconds: 125 gives
    // "2：05".
    const QString time = s >= 3600 ? tr("総時間  %1：%2：%3 (%4：%5)")
                                         .arg(s / 3600)
                                         .arg(TwoDigits((s % 3600) / 60))
                                         .arg(TwoDigits(s % 60))
                                         .arg(s / 60)
                                         .arg(TwoDigits(s % 60))
                                   : tr("総時間  %1：%2").arg(s / 60).arg(TwoDigits(s % 60));
    // Sizes below 1048576 KB are shown in MB, with one decimal taken from the remainder divided by
    // 100 and capped at 9: 1500 KB gives 1 and 476/100=4, so "1.4MB (1500KB)". The GB form uses
    // the same idea with 1048576 and 100000: 1572864 KB gives 1 and 524288/100000=5, so "1.5GB".
    const QString size = b < 1048576
                             ? tr("総ファイルサイズ  %1.%2MB (%3KB)").arg(b / 1024).arg(std::min<uint32_t>((b % 1024) / 100, 9)).arg(b)
                             : tr("総ファイルサイズ  %1.%2GB (%3KB)")
                                   .arg(b / 1048576)
                                   .arg(std::min<uint32_t>((b % 1048576) / 100000, 9))
                                   .arg(b);
    return dialogs::S(count + QStringLiteral("\n\n") + time + QStringLiteral("\n\n") + size);
}

// Whole minutes, then two-digit seconds: 245 gives "曲時間  4：05".
std::string CsubDlg::LengthText(int32_t songLength) {
    return dialogs::S(tr("曲時間  %1：%2").arg(songLength / 60).arg(TwoDigits(songLength % 60)));
}

// Plain "m:ss" with an ASCII colon, unlike LengthText's full-width one: 75 gives "1:15". This is
// the text the seek edit starts with.
std::string CsubDlg::PositionText(int32_t position) {
    return Format("%d:%02d", position / 60, position % 60);
}

CsubDlg::CsubDlg(QWidget* parent) : QDialog(parent) {
    dialogs::ApplyDialogFont(this);
    setWindowTitle(tr("リスト情報"));
    info_ = new QLabel(this);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_->setTextFormat(Qt::PlainText);

    group_ = new QGroupBox(tr("再生位置"), this);
    edit_ = new QLineEdit(group_);
    edit_->setFixedWidth(90);
    unit_ = new QLabel(tr("(分:秒)"), group_);
    length_ = new QLabel(group_);
    auto* groupLayout = new QGridLayout(group_);
    groupLayout->addWidget(edit_, 0, 0);
    groupLayout->addWidget(unit_, 0, 1);
    groupLayout->addWidget(length_, 1, 0, 1, 2);
    groupLayout->setColumnStretch(2, 1);

    auto* ok = new QPushButton(dialogs::OkText(), this);
    auto* cancel = new QPushButton(dialogs::CancelText(), this);
    ok->setDefault(true);
    // The cancel button is kept so that Prepare can hide it outside seek mode, where only OK is
    // shown.
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, &CsubDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CsubDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info_, 1);
    layout->addWidget(group_, 1);
    layout->addLayout(buttons);
    // This first fixed size is provisional; Prepare fixes the size again once the mode's content
    // is known.
    dialogs::FixDialogSize(this, QSize(280, 0));
}

// prepared_ is set first, so showEvent runs Prepare only once. A caller that changes mode after
// the first show has to call Prepare itself.
void CsubDlg::Prepare() {
    prepared_ = true;
    // Any mode other than kSeek or kListInfo falls through to the format-list branch.
    const bool seek = mode == kSeek;
    info_->setVisible(!seek);
    group_->setVisible(seek);
    cancel_->setVisible(seek);
    if (seek) {
        setWindowTitle(tr("シーク"));
        length_->setText(dialogs::Q(LengthText(songLength)));
        positionText = PositionText(position);
        edit_->setText(dialogs::Q(positionText));
        edit_->setFocus();
        // With all the text selected, a typed position replaces the old one entirely.
        edit_->selectAll();
    } else if (mode == kListInfo) {
        setWindowTitle(tr("リスト情報"));
        info_->setText(dialogs::Q(ListInfoText(songCount, totalSeconds, totalKilobytes)));
    } else {
        setWindowTitle(tr("曲情報書式一覧"));
        info_->setText(tr(kFormatListText));
    }
    // Fixed at the size of the chosen mode's content.
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
}

void CsubDlg::showEvent(QShowEvent* e) {
    if (!prepared_) Prepare();
    QDialog::showEvent(e);
}

// Only OK in seek mode overwrites positionText, with the raw typed text and no parsing. Cancel, or
// any other mode, leaves it as it was.
void CsubDlg::accept() {
    if (mode == kSeek) positionText = dialogs::S(edit_->text());
    QDialog::accept();
}
