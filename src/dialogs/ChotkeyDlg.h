#pragma once
// The global hotkey dialog: nine rows (action, combination), a key-capture control,
// "変更" to give the selected row the captured combination, "元に戻す" to return to the
// stored values, and OK that refuses duplicates and stores only the changed rows.
// While the dialog is open the global hotkeys are unregistered (when they are enabled).
// "変更" refuses a key that types or edits without Ctrl, Alt or Shift, with the reason
// under the key row; combinations that cannot be registered after OK are named in one
// message, shown from the event loop once the dialog has closed.

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "songlist/MessageSink.h"

class QTreeWidget;
class QPushButton;
class QLabel;
class KeyCaptureEdit;

class ChotkeyDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 9;
    // Row texts and their ini keys in section "hotkey"; row r is hotkey id 256 + r.
    static const std::array<const char*, kRows> kActionNames;
    static const std::array<const char*, kRows> kSettingKeys;

    struct Hooks {
        // Registers with the (possibly new) stored values; returns the rows that failed.
        std::function<std::vector<int>()> registerHotkeys;
        std::function<void()> unregisterHotkeys;
        // Writes one row's value to the settings file ("%lu" under its key).
        std::function<void(int row, uint32_t value)> writeKey;
        // The desktop owns the keys (a Wayland session's shortcut portal): the stored
        // values are only its first suggestion, which the dialog says.
        bool managedByDesktop = false;
    };

    // `stored` are the stored settings (updated by OK); `hotkeysEnabled` is setting "set".
    ChotkeyDlg(std::array<uint32_t, kRows>& stored, bool hotkeysEnabled, Hooks hooks,
               MessageSink& messages, QWidget* parent = nullptr);

    // "ホットキーを登録できませんでした: Ctrl+Alt+S, …" for stored values that failed.
    static QString UnregisteredText(const std::vector<uint32_t>& values);

    // Puts a stored value into the capture control and returns its text.
    QString ShowHotkey(uint32_t value);

    // Button handlers (public for tests and for the buttons).
    void OnChange();
    void OnRevert();
    void OnOk();
    void reject() override;  // Cancel, Escape, close box

    uint32_t workingValue(int row) const { return working_[static_cast<size_t>(row)]; }
    QTreeWidget* list() const { return list_; }
    KeyCaptureEdit* capture() const { return capture_; }
    // The line under the key row: why "変更" refused a key (empty otherwise).
    QLabel* refusal() const { return refusal_; }
    QLabel* desktopNote() const { return desktopNote_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int selectedRow() const;
    void FitHeight();

    std::array<uint32_t, kRows>& stored_;
    std::array<uint32_t, kRows> working_{};
    bool enabled_;
    Hooks hooks_;
    MessageSink& messages_;
    QTreeWidget* list_ = nullptr;
    KeyCaptureEdit* capture_ = nullptr;
    QLabel* refusal_ = nullptr;
    QLabel* desktopNote_ = nullptr;
    bool closing_ = false;
};
