/*
 * Measures and cuts text by the bytes it takes once text::Utf8ToCp932Lossy converts it, validates
 * ID3v1 fields against those limits, and watches page widgets. The validator converts the whole
 * text again after each character it removes. PageEventFilter writes through references to two
 * bytes its owner keeps, so those bytes must outlive the filter. The filter never consumes an
 * event.
 */
#include "dialogs/TagFieldWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

#include "mp3/TextCodec.h"

namespace tagfields {

size_t Cp932Length(const std::string& utf8) { return text::Utf8ToCp932Lossy(utf8).size(); }

// Steps through the text one UTF-8 sequence at a time, taking the length from the lead byte, and
// converts each sequence alone. It stops before the first one that would pass the limit. Example:
// limit 3 and "aXb", where X takes 2 bytes: a gives 1, X gives 3, b would give 4, so "aX" is
// returned.
std::string CutToCp932(const std::string& utf8, size_t bytes) {
    size_t used = 0, end = 0;
    while (end < utf8.size()) {
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(utf8[end]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        // For a truncated last sequence, this keeps end from moving past size(), so the loop still
        // ends.
        len = std::min(len, utf8.size() - end);
        const size_t width = text::Utf8ToCp932Lossy(utf8.substr(end, len)).size();
        if (used + width > bytes) break;
        used += width;
        end += len;
    }
    return utf8.substr(0, end);
}

QValidator::State Cp932LimitValidator::validate(QString& input, int& pos) const {
    if (Cp932Length(input.toStdString()) <= max_) return Acceptable;
    // Removes characters backwards from the cursor, taking a surrogate pair as one, until the text
    // fits; the cursor stays where removal stopped. If the text is still too long once nothing is
    // left before the cursor, Invalid rejects the edit.
    int end = std::clamp(pos, 0, static_cast<int>(input.size()));
    while (end > 0 && Cp932Length(input.toStdString()) > max_) {
        int start = end - 1;
        if (start > 0 && input[start].isLowSurrogate() && input[start - 1].isHighSurrogate()) --start;
        input.remove(start, end - start);
        end = start;
    }
    pos = end;
    return Cp932Length(input.toStdString()) <= max_ ? Acceptable : Invalid;
}

QValidator::State V1TrackValidator::validate(QString& input, int& pos) const {
    for (const QChar c : input)
        if (c < u'0' || c > u'9') return Invalid;
    // A value over 255, or one too long for toULongLong (ok false), becomes "255" with the cursor
    // at its end.
    if (input.isEmpty()) return Acceptable;
    bool ok = false;
    const qulonglong value = input.toULongLong(&ok);
    if (ok && value <= kMaxTrack) return Acceptable;
    input = QString::number(kMaxTrack);
    pos = static_cast<int>(input.size());
    if (onCut_) onCut_();
    return Acceptable;
}

QCheckBox* NewHoldBox(QWidget* parent) {
    auto* box = new QCheckBox(QStringLiteral("."), parent);
    box->setToolTip(QCoreApplication::translate("TagFields", "保持"));
    return box;
}

void InsertSorted(QComboBox* box, const QString& text) {
    int i = 0;
    while (i < box->count() && QString::compare(box->itemText(i), text, Qt::CaseInsensitive) <= 0) ++i;
    // insertItem may change the current item and with it the edit text, so the typed text is saved
    // and put back.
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
    // Returns false, so every event still reaches the watched widget.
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
