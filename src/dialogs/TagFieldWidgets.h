#pragma once
// Helpers for the tag editor's fields: a validator that limits a field to the bytes it
// takes in CP932 (what an ID3v1 tag stores), cutting UTF-8 text to a CP932 byte width
// without splitting a character, sorted insertion into the artist boxes, and an event
// filter that reports which field got the focus and marks Enter pressed inside a page.

#include <QObject>
#include <QValidator>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QWidget;

namespace tagfields {

// CP932 bytes the UTF-8 text takes (a character without a CP932 form counts as the one
// '?' byte it would be written as).
size_t Cp932Length(const std::string& utf8);
// Longest prefix of the UTF-8 text that takes at most `bytes` CP932 bytes.
std::string CutToCp932(const std::string& utf8, size_t bytes);

// Keeps a field within `maxBytes` CP932 bytes. Text typed or pasted past the limit is cut
// at its end (the part just before the cursor), by whole characters, so that a paste
// keeps what fits and a keystroke at the limit changes nothing.
class Cp932LimitValidator : public QValidator {
public:
    Cp932LimitValidator(size_t maxBytes, QObject* parent) : QValidator(parent), max_(maxBytes) {}
    State validate(QString& input, int& pos) const override;

private:
    size_t max_;
};

// The ID3v1 track byte: digits only, a larger number becomes kMaxTrack and onCut is called.
class V1TrackValidator : public QValidator {
public:
    static constexpr int kMaxTrack = 255;
    V1TrackValidator(std::function<void()> onCut, QObject* parent) : QValidator(parent), onCut_(std::move(onCut)) {}
    State validate(QString& input, int& pos) const override;

private:
    std::function<void()> onCut_;
};

// A hold box: the "." check box beside a field, with the tooltip "保持".
QCheckBox* NewHoldBox(QWidget* parent);

// Inserts an item where a case-insensitive sort puts it; the edit text is left alone.
void InsertSorted(QComboBox* box, const QString& text);

// Installed on a page's fields: focus-in sets `focusedField` to the field's code (the
// widget's "focusCode" property); Enter/Return sets `pageEnterMarker` to 1 (except in
// widgets that take Enter themselves, marked with the property "takesEnter").
class PageEventFilter : public QObject {
public:
    PageEventFilter(uint8_t& focusedField, uint8_t& pageEnterMarker, QObject* parent)
        : QObject(parent), focusedField_(focusedField), pageEnterMarker_(pageEnterMarker) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Installs the filter on the widget and, for a combo box, on its line edit too. A
    // negative code leaves FocusedField alone when the widget gets the focus.
    void Watch(QWidget* widget, int focusCode);

private:
    uint8_t& focusedField_;
    uint8_t& pageEnterMarker_;
};

}  // namespace tagfields
