/*
 * Turns stored hotkey values into passive X key grabs and runs a handler when one is pressed.
 * TranslateHotkey gives the keysym and the Shift/Control/Alt mask. Register releases the id's old
 * grab and connects on first use, through Available, which works only on the xcb platform. It then
 * grabs every keycode of the keysym under four lock-key variants, undoing them all if any grab
 * fails. The native event filter matches root-window key presses against the grabs and queues the
 * handler with the hotkey's id. The destructor releases every grab.
 */
#include "app/GlobalHotkeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "dialogs/HotkeyValue.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>

namespace {

// A press's state is masked to these three, so Caps Lock, Num Lock and other bits never prevent a
// match.
constexpr uint16_t kModMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// Lock modifiers that must not stop a hotkey: Caps Lock and Num Lock (Mod2).
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

}  // namespace

std::optional<HotkeyGrab> TranslateHotkey(uint32_t value) {
    if (value == 0) return std::nullopt;
    // Example: value 0x00030041 looks up the keysym of key code 0x41 and leaves modifier bits 3,
    // which means Alt plus Control.
    uint32_t keysym = hotkey::KeysymForVirtualKey(static_cast<uint16_t>(value & 0xFFFF));
    if (keysym == 0) return std::nullopt;
    uint32_t mods = value >> 16;
    // Example: bits 11 (the mark plus Alt and Control) become 3.
    if (mods >= 8) mods -= 8;  // the extended-key mark of the key-capture control
    HotkeyGrab g;
    g.keysym = keysym;
    if (mods & 1) g.modifiers |= XCB_MOD_MASK_1;
    if (mods & 2) g.modifiers |= XCB_MOD_MASK_CONTROL;
    if (mods & 4) g.modifiers |= XCB_MOD_MASK_SHIFT;
    return g;
}

GlobalHotkeys::GlobalHotkeys(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

GlobalHotkeys::~GlobalHotkeys() {
    if (connection_) {
        // Grabs are released and flushed before the filter is removed; all of this is skipped when
        // no connection was ever made.
        for (auto& [id, a] : grabs_) Ungrab(a);
        xcb_flush(static_cast<xcb_connection_t*>(connection_));
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    if (keySymbols_) xcb_key_symbols_free(static_cast<xcb_key_symbols_t*>(keySymbols_));
}

bool GlobalHotkeys::Available() {
    if (connection_) return true;
    // On success the connection is cached, so later calls return at once; on failure nothing is
    // stored and each Register tries again.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return false;
    auto* c = x11->connection();
    connection_ = c;
    // Grabs go on the root window of the connection's first screen.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    keySymbols_ = xcb_key_symbols_alloc(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void GlobalHotkeys::Ungrab(const Active& a) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    for (uint8_t code : a.keycodes)
        for (uint16_t lock : kLockVariants) xcb_ungrab_key(c, code, root_, a.modifiers | lock);
}

bool GlobalHotkeys::Register(int id, uint32_t value) {
    // Re-registering an id always drops its old grab first, so a failed registration leaves that
    // id without a hotkey.
    Unregister(id);
    std::optional<HotkeyGrab> grab = TranslateHotkey(value);
    if (!grab || !Available()) return false;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    Active active;
    active.modifiers = grab->modifiers;
    xcb_keycode_t* codes =
        xcb_key_symbols_get_keycode(static_cast<xcb_key_symbols_t*>(keySymbols_), grab->keysym);
    if (!codes) return false;
    // One keysym can sit on several keycodes; xcb's list ends with XCB_NO_SYMBOL and must be
    // released with free.
    for (xcb_keycode_t* p = codes; *p != XCB_NO_SYMBOL; ++p) active.keycodes.push_back(*p);
    std::free(codes);
    if (active.keycodes.empty()) return false;

    bool ok = true;
    for (uint8_t code : active.keycodes) {
        for (uint16_t lock : kLockVariants) {
            // The arguments after the connection: owner_events 1, the root window, the modifiers
            // with one lock variant, the keycode, and asynchronous pointer and keyboard modes.
            xcb_void_cookie_t cookie =
                xcb_grab_key_checked(c, 1, root_, grab->modifiers | lock, code,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Each checked grab waits for the server's answer, so a conflict is seen here and not
            // as a later asynchronous error.
            if (xcb_generic_error_t* err = xcb_request_check(c, cookie)) {
                std::free(err);
                ok = false;  // another client holds this combination
            }
        }
    }
    if (!ok) {
        // Every variant is released, including those that succeeded, so a partial grab is never
        // left behind.
        Ungrab(active);
        xcb_flush(c);
        return false;
    }
    grabs_[id] = std::move(active);
    return true;
}

void GlobalHotkeys::Unregister(int id) {
    auto it = grabs_.find(id);
    if (it == grabs_.end()) return;
    Ungrab(it->second);
    xcb_flush(static_cast<xcb_connection_t*>(connection_));
    grabs_.erase(it);
}

bool GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    // Masking off the top bit lets key presses delivered by SendEvent match as well.
    if ((ev->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
    if (key->event != root_) return false;
    // Example: Control+Alt with Num Lock on carries Mod2 as well; masking leaves Control|Mod1,
    // which equals the grab's modifiers.
    uint16_t mods = key->state & kModMask;
    for (const auto& [id, a] : grabs_) {
        if (a.modifiers != mods) continue;
        for (uint8_t code : a.keycodes) {
            if (code == key->detail) {
                int hit = id;
                // Run the command after the event is consumed: it may open a dialog.
                QMetaObject::invokeMethod(this, [this, hit] { handler_(hit); }, Qt::QueuedConnection);
                return true;
            }
        }
    }
    return false;
}
