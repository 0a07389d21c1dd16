#include "dialogs/TagFieldWidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "mp3/TextCodec.h"

namespace tagfields {

size_t Cp932Length(const std::string& utf8) { return text::Utf8ToCp932Lossy(utf8).size(); }

std::string CutToCp932(const std::string& utf8, size_t bytes) {
    size_t used = 0, end = 0;
    while (end < utf8.size()) {
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(utf8[end]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        len = std::min(len, utf8.size() - end);
        const size_t width = text::Utf8ToCp932Lossy(utf8.substr(end, len)).size();
        if (used + width > bytes) break;
        used += width;
        end += len;
    }
    return utf8.substr(0, end);
}

QValidator::State Cp932LimitValidator::validate(QString& input, int&) const {
    return Cp932Length(input.toStdString()) <= max_ ? Acceptable : Invalid;
}

void InsertSorted(QComboBox* box, const QString& text) {
    int i = 0;
    while (i < box->count() && QString::compare(box->itemText(i), text, Qt::CaseInsensitive) <= 0) ++i;
    const QString edit = box->isEditable() ? box->currentText() : QString();
    box->insertItem(i, text);
    if (box->isEditable()) box->setEditText(edit);
}

bool PageEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const QVariant code = watched->property("focusCode");
        if (code.isValid()) focusedField_ = static_cast<uint8_t>(code.toInt());
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && watched->property("artistEdit").toBool())
            edit->deselect();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !watched->property("takesEnter").toBool())
            pageEnterMarker_ = 1;
    }
    return false;
}

void PageEventFilter::Watch(QWidget* widget, int focusCode) {
    if (focusCode >= 0) widget->setProperty("focusCode", focusCode);
    widget->installEventFilter(this);
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit()) {
        if (focusCode >= 0) box->lineEdit()->setProperty("focusCode", focusCode);
        box->lineEdit()->setProperty("artistEdit", true);
        box->lineEdit()->installEventFilter(this);
    }
}

}  // namespace tagfields
