/*
 * Turns a MessageSink request into a modal QMessageBox. Show centres the box on the window the
 * parent callback gives, maps the sink's icon and button set onto Qt's, relabels the buttons and
 * turns the clicked button back into an MsgAnswer. Notify goes through ShowNotice, which ends in
 * Show with an Ok button.
 */
#include "app/MessageBoxSink.h"

#include "app/Messages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

MsgAnswer MessageBoxSink::Show(const std::string& text, MsgTitle title, MsgIcon icon, MsgButtons buttons) {
    QMessageBox box(parent_ ? parent_() : nullptr);
    box.setWindowTitle(TitleText(title));
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == MsgIcon::Warning       ? QMessageBox::Warning
                : icon == MsgIcon::Question    ? QMessageBox::Question
                                               : QMessageBox::Information);
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    // button() returns null for a button the chosen set lacks, so only the buttons present get the
    // translated labels of the "MessageSink" context; Ok keeps Qt's own label.
    if (auto* b = box.button(QMessageBox::Yes)) b->setText(QCoreApplication::translate("MessageSink", "はい(&Y)"));
    if (auto* b = box.button(QMessageBox::No)) b->setText(QCoreApplication::translate("MessageSink", "いいえ(&N)"));
    if (auto* b = box.button(QMessageBox::Cancel)) b->setText(QCoreApplication::translate("MessageSink", "キャンセル"));
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    // Any other result of exec, Ok included, reads as No for a Yes/No box and as Ok for the other
    // sets.
    default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
}

void MessageBoxSink::Notify(const Notice& notice) { ShowNotice(*this, notice); }
