#include "app/GlobalHotkeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>

namespace {

// X keysym values (X11/keysymdef.h, X11/XF86keysym.h).
constexpr uint32_t XK_space = 0x20, XK_0 = 0x30, XK_a = 0x61;
constexpr uint32_t XK_BackSpace = 0xff08, XK_Tab = 0xff09, XK_Return = 0xff0d, XK_Pause = 0xff13,
                   XK_Escape = 0xff1b, XK_Home = 0xff50, XK_Left = 0xff51, XK_Up = 0xff52,
                   XK_Right = 0xff53, XK_Down = 0xff54, XK_Prior = 0xff55, XK_Next = 0xff56,
                   XK_End = 0xff57, XK_Print = 0xff61, XK_Insert = 0xff63, XK_Delete = 0xffff,
                   XK_KP_0 = 0xffb0, XK_KP_Multiply = 0xffaa, XK_KP_Add = 0xffab,
                   XK_KP_Subtract = 0xffad, XK_KP_Decimal = 0xffae, XK_KP_Divide = 0xffaf,
                   XK_F1 = 0xffbe, XK_Scroll_Lock = 0xff14, XK_Num_Lock = 0xff7f,
                   XK_Caps_Lock = 0xffe5;
// Punctuation keysyms are their Latin-1 characters.
constexpr uint32_t XK_apostrophe = 0x27, XK_comma = 0x2c, XK_minus = 0x2d, XK_period = 0x2e,
                   XK_slash = 0x2f, XK_semicolon = 0x3b, XK_equal = 0x3d, XK_bracketleft = 0x5b,
                   XK_backslash = 0x5c, XK_bracketright = 0x5d, XK_grave = 0x60;
constexpr uint32_t XF86XK_AudioLowerVolume = 0x1008ff11, XF86XK_AudioMute = 0x1008ff12,
                   XF86XK_AudioRaiseVolume = 0x1008ff13, XF86XK_AudioPlay = 0x1008ff14,
                   XF86XK_AudioStop = 0x1008ff15, XF86XK_AudioPrev = 0x1008ff16,
                   XF86XK_AudioNext = 0x1008ff17;

// Windows virtual-key codes of the keys that have no range rule below.
struct VkKeysym {
    uint16_t vk;
    uint32_t keysym;
};
constexpr VkKeysym kSingleKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab}, {0x0D, XK_Return}, {0x13, XK_Pause},
    {0x1B, XK_Escape}, {0x20, XK_space}, {0x21, XK_Prior}, {0x22, XK_Next},
    {0x23, XK_End}, {0x24, XK_Home}, {0x25, XK_Left}, {0x26, XK_Up},
    {0x27, XK_Right}, {0x28, XK_Down}, {0x2C, XK_Print}, {0x2D, XK_Insert},
    {0x2E, XK_Delete}, {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},
    {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume},
    {0xAF, XF86XK_AudioRaiseVolume}, {0xB0, XF86XK_AudioNext}, {0xB1, XF86XK_AudioPrev},
    {0xB2, XF86XK_AudioStop}, {0xB3, XF86XK_AudioPlay},
    {0xFA, XF86XK_AudioPlay},  // VK_PLAY
    {0x14, XK_Caps_Lock}, {0x90, XK_Num_Lock}, {0x91, XK_Scroll_Lock},
    // The US-layout punctuation keys (VK_OEM_*), by the character they type unshifted.
    {0xBA, XK_semicolon}, {0xBB, XK_equal}, {0xBC, XK_comma}, {0xBD, XK_minus},
    {0xBE, XK_period}, {0xBF, XK_slash}, {0xC0, XK_grave}, {0xDB, XK_bracketleft},
    {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

constexpr uint16_t kModMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// Lock modifiers that must not stop a hotkey: Caps Lock and Num Lock (Mod2).
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

}  // namespace

uint32_t KeysymForVirtualKey(uint16_t vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);  // keypad digits
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);    // F1 … F24
    for (const VkKeysym& k : kSingleKeys)
        if (k.vk == vk) return k.keysym;
    return 0;
}

std::optional<HotkeyGrab> TranslateHotkey(uint32_t value) {
    if (value == 0) return std::nullopt;
    uint32_t keysym = KeysymForVirtualKey(static_cast<uint16_t>(value & 0xFFFF));
    if (keysym == 0) return std::nullopt;
    uint32_t mods = value >> 16;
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
        for (auto& [id, a] : grabs_) Ungrab(a);
        xcb_flush(static_cast<xcb_connection_t*>(connection_));
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    if (keySymbols_) xcb_key_symbols_free(static_cast<xcb_key_symbols_t*>(keySymbols_));
}

bool GlobalHotkeys::Available() {
    if (connection_) return true;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return false;
    auto* c = x11->connection();
    connection_ = c;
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
    Unregister(id);
    std::optional<HotkeyGrab> grab = TranslateHotkey(value);
    if (!grab || !Available()) return false;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    Active active;
    active.modifiers = grab->modifiers;
    xcb_keycode_t* codes =
        xcb_key_symbols_get_keycode(static_cast<xcb_key_symbols_t*>(keySymbols_), grab->keysym);
    if (!codes) return false;
    for (xcb_keycode_t* p = codes; *p != XCB_NO_SYMBOL; ++p) active.keycodes.push_back(*p);
    std::free(codes);
    if (active.keycodes.empty()) return false;

    bool ok = true;
    for (uint8_t code : active.keycodes) {
        for (uint16_t lock : kLockVariants) {
            xcb_void_cookie_t cookie =
                xcb_grab_key_checked(c, 1, root_, grab->modifiers | lock, code,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* err = xcb_request_check(c, cookie)) {
                std::free(err);
                ok = false;  // another client holds this combination
            }
        }
    }
    if (!ok) {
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
    if ((ev->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
    if (key->event != root_) return false;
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
