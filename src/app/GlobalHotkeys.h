#pragma once
// The nine global hotkeys as passive key grabs on the X11 root window (through Qt's XCB
// connection). A stored hotkey value keeps its Windows form: virtual-key code in the low
// 16 bits, modifiers Alt 1 / Control 2 / Shift 4 in the high 16 bits, plus 8 for an
// extended key (dropped before registering). The key table of dialogs/HotkeyValue.h gives
// the X keysym of each key code: the same table the hotkey dialog captures keys with.
// On a platform other than xcb (Wayland without XWayland, offscreen) every registration
// fails; the caller reports the combinations that failed.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

struct HotkeyGrab {
    uint32_t keysym = 0;
    uint16_t modifiers = 0;  // X modifier mask: Shift, Control, Mod1 (Alt)
};

// The grab for a stored hotkey value; nothing for 0 or an unknown key.
std::optional<HotkeyGrab> TranslateHotkey(uint32_t value);

class GlobalHotkeys : public QObject, public QAbstractNativeEventFilter {
public:
    using Handler = std::function<void(int id)>;
    explicit GlobalHotkeys(Handler handler, QObject* parent = nullptr);
    ~GlobalHotkeys() override;

    // Grabs the key combination of `value` under `id`. False when it cannot be grabbed
    // (unknown key, no X server, or another program holds the combination).
    bool Register(int id, uint32_t value);
    void Unregister(int id);
    bool IsRegistered(int id) const { return grabs_.count(id) != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Active {
        std::vector<uint8_t> keycodes;
        uint16_t modifiers = 0;
    };
    bool Available();
    void Ungrab(const Active& a);

    Handler handler_;
    void* connection_ = nullptr;  // xcb_connection_t*
    uint32_t root_ = 0;
    void* keySymbols_ = nullptr;  // xcb_key_symbols_t*
    std::map<int, Active> grabs_;
};
