#pragma once
// A line that captures one key combination: pressing keys shows "Ctrl + Shift + Alt + key"
// (modifiers in that order, keys by their keyboard names) and holds it in the capture
// form of HotkeyValue.h. Backspace alone clears it; Tab and Shift+Tab move the focus.

#include <QLineEdit>
#include <cstdint>

class KeyCaptureEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyCaptureEdit(QWidget* parent = nullptr);

    uint16_t hotkey() const { return hotkey_; }
    void setHotkey(uint16_t capture);

signals:
    void hotkeyChanged(uint16_t capture);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent*) override {}

private:
    void showPartial(Qt::KeyboardModifiers mods);
    uint16_t hotkey_ = 0;
};
