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

const char* const CsubDlg::kFormatListText =
    "%ti -タイトル  %ar -アーティスト\n%al -アルバム  %ye -リリース年\n%co -コメント  %tr -トラック\n%fn -ファイル名";

namespace {

std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

std::string CsubDlg::ListInfoText(int32_t songCount, int64_t totalSeconds, int64_t totalKilobytes) {
    const uint32_t s = static_cast<uint32_t>(totalSeconds);
    const uint32_t b = static_cast<uint32_t>(totalKilobytes);
    std::string text = Format("総曲数  %d\n\n", songCount);
    if (s >= 3600)
        text += Format("総時間  %u：%02u：%02u (%u：%02u)\n\n", s / 3600, (s % 3600) / 60, s % 60, s / 60, s % 60);
    else
        text += Format("総時間  %u：%02u\n\n", s / 60, s % 60);
    if (b < 1048576)
        text += Format("総ファイルサイズ  %u.%uMB (%uKB)", b / 1024, std::min<uint32_t>((b % 1024) / 100, 9), b);
    else
        text += Format("総ファイルサイズ  %u.%uGB (%uKB)", b / 1048576, std::min<uint32_t>((b % 1048576) / 100000, 9), b);
    return text;
}

std::string CsubDlg::LengthText(int32_t songLength) {
    return Format("曲時間  %d：%02d", songLength / 60, songLength % 60);
}

std::string CsubDlg::PositionText(int32_t position) {
    return Format("%d:%02d", position / 60, position % 60);
}

CsubDlg::CsubDlg(QWidget* parent) : QDialog(parent) {
    dialogs::ApplyDialogFont(this);
    setWindowTitle(QStringLiteral("リスト情報"));
    info_ = new QLabel(QStringLiteral("総曲数  999"), this);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_->setTextFormat(Qt::PlainText);

    group_ = new QGroupBox(QStringLiteral("再生位置"), this);
    edit_ = new QLineEdit(group_);
    edit_->setFixedWidth(90);
    unit_ = new QLabel(QStringLiteral("(分:秒)"), group_);
    length_ = new QLabel(QStringLiteral("曲時間　999:99"), group_);
    auto* groupLayout = new QGridLayout(group_);
    groupLayout->addWidget(edit_, 0, 0);
    groupLayout->addWidget(unit_, 0, 1);
    groupLayout->addWidget(length_, 1, 0, 1, 2);
    groupLayout->setColumnStretch(2, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ok->setDefault(true);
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
    dialogs::FixDialogSize(this, QSize(280, 0));
}

void CsubDlg::Prepare() {
    prepared_ = true;
    const bool seek = mode == kSeek;
    info_->setVisible(!seek);
    group_->setVisible(seek);
    cancel_->setVisible(seek);
    if (seek) {
        setWindowTitle(QStringLiteral("シーク"));
        length_->setText(dialogs::Q(LengthText(songLength)));
        positionText = PositionText(position);
        edit_->setText(dialogs::Q(positionText));
        edit_->setFocus();
        edit_->selectAll();
    } else if (mode == kListInfo) {
        setWindowTitle(QStringLiteral("リスト情報"));
        info_->setText(dialogs::Q(ListInfoText(songCount, totalSeconds, totalKilobytes)));
    } else {
        setWindowTitle(QStringLiteral("曲情報書式一覧"));
        info_->setText(QString::fromUtf8(kFormatListText));
    }
    // Fixed at the size of the chosen mode's content.
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
}

void CsubDlg::showEvent(QShowEvent* e) {
    if (!prepared_) Prepare();
    QDialog::showEvent(e);
}

void CsubDlg::accept() {
    if (mode == kSeek) positionText = dialogs::S(edit_->text());
    QDialog::accept();
}
