/*
 * Turns Qt key presses into a 16-bit capture value: the high byte holds the Shift, Control and Alt
 * flags of the event, plus the extended bit when the key's table row calls for it, and the low
 * byte holds the virtual-key code. setHotkey is the one place that stores the value and redraws
 * the text. A modifier pressed alone only redraws a partial text, and releasing it redraws the
 * stored value. event() catches Tab with Ctrl or Alt before QLineEdit can use it to move the
 * focus.
 */
#include "dialogs/KeyCaptureEdit.h"

#include <QKeyEvent>

#include "dialogs/HotkeyValue.h"

namespace {

// Keypad and Meta flags are dropped here; only Shift, Control and Alt reach the capture byte.
uint8_t CaptureModifiers(Qt::KeyboardModifiers mods) {
    uint8_t m = 0;
    if (mods & Qt::ShiftModifier) m |= hotkey::kCapShift;
    if (mods & Qt::ControlModifier) m |= hotkey::kCapControl;
    if (mods & Qt::AltModifier) m |= hotkey::kCapAlt;
    return m;
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
           key == Qt::Key_Super_R;
}

}  // namespace

KeyCaptureEdit::KeyCaptureEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setText(QString());
}

void KeyCaptureEdit::setHotkey(uint16_t capture) {
    hotkey_ = capture;
    setText(QString::fromStdString(hotkey::CaptureText(capture)));
}

bool KeyCaptureEdit::event(QEvent* e) {
    // Tab with a modifier other than Shift is a combination to capture, not a focus move.
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
            (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void KeyCaptureEdit::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (IsModifierKey(key)) {
        showPartial(mods);
        return;
    }
    if (key == Qt::Key_Backspace && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        setHotkey(0);
        emit hotkeyChanged(0);
        return;
    }
    // Shift+Tab arrives as Backtab and is mapped back to Tab, so it gets Tab's code while the
    // Shift flag comes from mods.
    int qtKey = key == Qt::Key_Backtab ? Qt::Key_Tab : key;
    const uint8_t vk = hotkey::VirtualKeyFromQtKey(qtKey, (mods & Qt::KeypadModifier) != 0);
    // A key without a virtual-key code is passed on to the parent, and the stored value stays as
    // it was.
    if (vk == 0) {
        e->ignore();
        return;
    }
    // Example: Ctrl+Shift+Left gives the modifier byte 1|2|8 = 0x0B, since arrows are extended
    // keys.
    uint8_t m = CaptureModifiers(mods);
    if (hotkey::IsExtendedKey(vk)) m |= hotkey::kCapExtended;
    setHotkey(static_cast<uint16_t>((m << 8) | vk));
    emit hotkeyChanged(hotkey_);
}

void KeyCaptureEdit::keyReleaseEvent(QKeyEvent* e) {
    // Releasing modifiers without a key puts the held combination back.
    if (IsModifierKey(e->key())) setHotkey(hotkey_);
}

void KeyCaptureEdit::showPartial(Qt::KeyboardModifiers mods) {
    setText(QString::fromStdString(hotkey::CaptureText(static_cast<uint16_t>(CaptureModifiers(mods) << 8))));
}
