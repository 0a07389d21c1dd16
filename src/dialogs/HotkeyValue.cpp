/*
 * Translates between one-byte virtual-key codes, Qt key values and X keysyms, and names keys for
 * display. Letters, digits and F1 to F24 live in a static table built on first use and are found
 * by arithmetic; every other key is a row of kKeys found by linear search. FindKey is the lookup
 * behind QtKeyFromVirtualKey, KeysymForVirtualKey, KeyName and AcceptableAlone. A capture value
 * holds the virtual key in its low byte and kCap* modifier flags in its high byte, which
 * CaptureText, ShortText and AcceptableAlone take apart.
 */
#include "dialogs/HotkeyValue.h"

#include <Qt>
#include <array>
#include <cstdio>

namespace hotkey {
namespace {

// One-letter aliases keep the table rows short.
constexpr KeyUse N = KeyUse::NeedsModifier, A = KeyUse::StandsAlone;

// X keysyms (X11/keysymdef.h, X11/XF86keysym.h). Punctuation keysyms are the Latin-1
// characters the keys type unshifted on a US layout.
constexpr uint32_t XK_space = 0x20, XK_0 = 0x30, XK_a = 0x61, XK_F1 = 0xffbe;

// Keys that are not letters, digits or function keys. Keypad keys come first so that a
// lookup by virtual-key code finds them before their main-keyboard twins; a virtual-key
// code with several Qt keys (Enter and Return, ";" and ":") has its main row first.
constexpr KeyInfo kKeys[] = {
    {0x60, Qt::Key_0, true, 0xffb0, "Num 0", A},       {0x61, Qt::Key_1, true, 0xffb1, "Num 1", A},
    {0x62, Qt::Key_2, true, 0xffb2, "Num 2", A},       {0x63, Qt::Key_3, true, 0xffb3, "Num 3", A},
    {0x64, Qt::Key_4, true, 0xffb4, "Num 4", A},       {0x65, Qt::Key_5, true, 0xffb5, "Num 5", A},
    {0x66, Qt::Key_6, true, 0xffb6, "Num 6", A},       {0x67, Qt::Key_7, true, 0xffb7, "Num 7", A},
    {0x68, Qt::Key_8, true, 0xffb8, "Num 8", A},       {0x69, Qt::Key_9, true, 0xffb9, "Num 9", A},
    {0x6A, Qt::Key_Asterisk, true, 0xffaa, "Num *", A}, {0x6B, Qt::Key_Plus, true, 0xffab, "Num +", A},
    {0x6D, Qt::Key_Minus, true, 0xffad, "Num -", A},   {0x6E, Qt::Key_Period, true, 0xffae, "Num Del", A},
    {0x6F, Qt::Key_Slash, true, 0xffaf, "Num /", A},
    {0x08, Qt::Key_Backspace, false, 0xff08, "Backspace", N},
    {0x09, Qt::Key_Tab, false, 0xff09, "Tab", N},
    {0x0D, Qt::Key_Return, false, 0xff0d, "Enter", N},
    {0x0D, Qt::Key_Enter, false, 0xff0d, "Enter", N},
    {0x13, Qt::Key_Pause, false, 0xff13, "Pause", A},
    {0x14, Qt::Key_CapsLock, false, 0xffe5, "Caps Lock", N},
    {0x1B, Qt::Key_Escape, false, 0xff1b, "Esc", N},
    {0x20, Qt::Key_Space, false, XK_space, "Space", N},
    {0x21, Qt::Key_PageUp, false, 0xff55, "Page Up", N},
    {0x22, Qt::Key_PageDown, false, 0xff56, "Page Down", N},
    {0x23, Qt::Key_End, false, 0xff57, "End", N},
    {0x24, Qt::Key_Home, false, 0xff50, "Home", N},
    {0x25, Qt::Key_Left, false, 0xff51, "Left", N},
    {0x26, Qt::Key_Up, false, 0xff52, "Up", N},
    {0x27, Qt::Key_Right, false, 0xff53, "Right", N},
    {0x28, Qt::Key_Down, false, 0xff54, "Down", N},
    {0x2C, Qt::Key_Print, false, 0xff61, "Prnt Scrn", A},
    {0x2D, Qt::Key_Insert, false, 0xff63, "Insert", N},
    {0x2E, Qt::Key_Delete, false, 0xffff, "Delete", N},
    {0x90, Qt::Key_NumLock, false, 0xff7f, "Num Lock", N},
    {0x91, Qt::Key_ScrollLock, false, 0xff14, "Scroll Lock", A},
    {0xAD, Qt::Key_VolumeMute, false, 0x1008ff12, "Mute", A},
    {0xAE, Qt::Key_VolumeDown, false, 0x1008ff11, "Volume Down", A},
    {0xAF, Qt::Key_VolumeUp, false, 0x1008ff13, "Volume Up", A},
    {0xB0, Qt::Key_MediaNext, false, 0x1008ff17, "Next Track", A},
    {0xB1, Qt::Key_MediaPrevious, false, 0x1008ff16, "Previous Track", A},
    {0xB2, Qt::Key_MediaStop, false, 0x1008ff15, "Stop", A},
    {0xB3, Qt::Key_MediaTogglePlayPause, false, 0x1008ff14, "Play/Pause", A},
    {0xB3, Qt::Key_MediaPlay, false, 0x1008ff14, "Play/Pause", A},
    {0xBA, Qt::Key_Semicolon, false, 0x3b, ";", N},
    {0xBA, Qt::Key_Colon, false, 0x3b, ";", N},
    {0xBB, Qt::Key_Equal, false, 0x3d, "=", N},
    {0xBB, Qt::Key_Plus, false, 0x3d, "=", N},
    {0xBC, Qt::Key_Comma, false, 0x2c, ",", N},
    {0xBC, Qt::Key_Less, false, 0x2c, ",", N},
    {0xBD, Qt::Key_Minus, false, 0x2d, "-", N},
    {0xBD, Qt::Key_Underscore, false, 0x2d, "-", N},
    {0xBE, Qt::Key_Period, false, 0x2e, ".", N},
    {0xBE, Qt::Key_Greater, false, 0x2e, ".", N},
    {0xBF, Qt::Key_Slash, false, 0x2f, "/", N},
    {0xBF, Qt::Key_Question, false, 0x2f, "/", N},
    {0xC0, Qt::Key_QuoteLeft, false, 0x60, "`", N},
    {0xC0, Qt::Key_AsciiTilde, false, 0x60, "`", N},
    {0xDB, Qt::Key_BracketLeft, false, 0x5b, "[", N},
    {0xDB, Qt::Key_BraceLeft, false, 0x5b, "[", N},
    {0xDC, Qt::Key_Backslash, false, 0x5c, "\\", N},
    {0xDC, Qt::Key_Bar, false, 0x5c, "\\", N},
    {0xDD, Qt::Key_BracketRight, false, 0x5d, "]", N},
    {0xDD, Qt::Key_BraceRight, false, 0x5d, "]", N},
    {0xDE, Qt::Key_Apostrophe, false, 0x27, "'", N},
    {0xDE, Qt::Key_QuoteDbl, false, 0x27, "'", N},
};

// Shifted digits on a US keyboard, so that Shift+1 (reported as '!') captures as "1".
constexpr std::array<std::pair<int, uint8_t>, 10> kShiftedDigits{{
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'}, {Qt::Key_Asterisk, '8'},
}};

// Rows of the range-built keys, made once: letters, digits, F1…F24.
struct RangeKeys {
    std::array<KeyInfo, 26 + 10 + 24> rows{};
    std::array<std::string, 26 + 10 + 24> names;
    RangeKeys() {
        size_t i = 0;
        auto add = [&](int vk, int qtKey, uint32_t keysym, std::string name, KeyUse use) {
            names[i] = std::move(name);
            // Each row's name points into this object's names, so those pointers stay valid only
            // while the single static instance lives; copying or moving a RangeKeys would leave
            // the rows pointing elsewhere.
            rows[i] = {static_cast<uint8_t>(vk), qtKey, false, keysym, names[i].c_str(), use};
            ++i;
        };
        // Order matters: letters fill rows 0–25, digits 26–35 and F keys 36–59, the offsets
        // FindKey uses.
        for (int c = 0; c < 26; ++c)
            add('A' + c, Qt::Key_A + c, XK_a + static_cast<uint32_t>(c), std::string(1, static_cast<char>('A' + c)), N);
        for (int d = 0; d < 10; ++d)
            add('0' + d, Qt::Key_0 + d, XK_0 + static_cast<uint32_t>(d), std::string(1, static_cast<char>('0' + d)), N);
        for (int f = 0; f < 24; ++f)
            add(0x70 + f, Qt::Key_F1 + f, XK_F1 + static_cast<uint32_t>(f), "F" + std::to_string(f + 1), A);
    }
};

const RangeKeys& Ranges() {
    static const RangeKeys r;
    return r;
}

}  // namespace

const KeyInfo* FindKey(uint8_t vk) {
    if (vk >= 'A' && vk <= 'Z') return &Ranges().rows[static_cast<size_t>(vk - 'A')];
    if (vk >= '0' && vk <= '9') return &Ranges().rows[26 + static_cast<size_t>(vk - '0')];
    // For example, vk 0x72 maps to row 36 + 2, which is F3.
    if (vk >= 0x70 && vk <= 0x87) return &Ranges().rows[36 + static_cast<size_t>(vk - 0x70)];
    // The first matching row wins, so 0x0D gives the Return row, not the Enter row.
    for (const KeyInfo& e : kKeys)
        if (e.vk == vk) return &e;
    return nullptr;
}

uint8_t VirtualKeyFromQtKey(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint8_t>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (qtKey - Qt::Key_F1));
    // Keypad digits skip this range and reach the keypad rows of kKeys, vks 0x60 to 0x69.
    if (!keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint8_t>('0' + (qtKey - Qt::Key_0));
    for (const KeyInfo& e : kKeys)
        if (e.qtKey == qtKey && e.keypad == keypad) return e.vk;
    // Shifted punctuation maps back to its digit key: '!' gives '1'. An asterisk without the
    // keypad flag gives '8', while with it the table gives 0x6A.
    if (!keypad)
        for (const auto& [key, vk] : kShiftedDigits)
            if (key == qtKey) return vk;
    // A keypad key with no keypad row is retried as a main-keyboard key: keypad Enter becomes
    // 0x0D.
    if (keypad) return VirtualKeyFromQtKey(qtKey, false);
    return 0;
}

bool IsExtendedKey(uint8_t vk) {
    // These are the keys for which the capture's extended bit changes the name KeyName gives.
    switch (vk) {
        case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
        case 0x28: case 0x2D: case 0x2E: case 0x6F: case 0x90:
        case 0xAD: case 0xAE: case 0xAF: case 0xB0: case 0xB1: case 0xB2: case 0xB3:
            return true;
        default:
            return false;
    }
}

int QtKeyFromVirtualKey(uint8_t vk, bool* keypad) {
    const KeyInfo* k = FindKey(vk);
    // keypad may be null; an unknown vk gives false and 0.
    if (keypad) *keypad = k && k->keypad;
    return k ? k->qtKey : 0;
}

uint32_t KeysymForVirtualKey(uint16_t vk) {
    // Only one-byte codes appear in the tables.
    if (vk > 0xFF) return 0;
    const KeyInfo* k = FindKey(static_cast<uint8_t>(vk));
    return k ? k->keysym : 0;
}

std::string KeyName(uint8_t vk, bool extended) {
    // Keys that share a scan code with a keypad key read differently without the
    // extended bit, as a keyboard layout names them.
    if (!extended) {
        // Without the bit, for example, 0x24 reads "Num 7"; with it, FindKey gives "Home".
        switch (vk) {
            case 0x21: return "Num 9";
            case 0x22: return "Num 3";
            case 0x23: return "Num 1";
            case 0x24: return "Num 7";
            case 0x25: return "Num 4";
            case 0x26: return "Num 8";
            case 0x27: return "Num 6";
            case 0x28: return "Num 2";
            case 0x2D: return "Num 0";
            case 0x2E: return "Num Del";
            default: break;
        }
    }
    if (const KeyInfo* k = FindKey(vk)) return k->name;
    char buf[16];
    // An unknown key prints its code as two hex digits, such as "Key 0A".
    std::snprintf(buf, sizeof buf, "Key %02X", vk);
    return buf;
}

std::string CaptureText(uint16_t capture) {
    const uint8_t vk = capture & 0xFF;
    const uint8_t mods = capture >> 8;
    std::string text;
    if (mods & kCapControl) text += "Ctrl + ";
    if (mods & kCapShift) text += "Shift + ";
    if (mods & kCapAlt) text += "Alt + ";
    // With vk 0 only the modifiers remain, as in "Ctrl + ".
    if (vk != 0) text += KeyName(vk, (mods & kCapExtended) != 0);
    return text;
}

std::string ShortText(uint32_t stored) {
    const uint16_t capture = StoredToCapture(stored);
    const uint8_t mods = capture >> 8;
    std::string text;
    // Same order as CaptureText, but without spaces, as in "Ctrl+Shift+A".
    if (mods & kCapControl) text += "Ctrl+";
    if (mods & kCapShift) text += "Shift+";
    if (mods & kCapAlt) text += "Alt+";
    if ((capture & 0xFF) != 0) text += KeyName(capture & 0xFF, (mods & kCapExtended) != 0);
    return text;
}

bool AcceptableAlone(uint16_t capture) {
    if (capture == 0) return true;  // an empty row: no hotkey
    // The extended bit does not count as a modifier. Ctrl+A and F5 alone pass; A alone and any key
    // missing from the tables do not.
    if ((capture >> 8) & (kCapShift | kCapControl | kCapAlt)) return true;
    const KeyInfo* k = FindKey(capture & 0xFF);
    return k && k->use == KeyUse::StandsAlone;
}

}  // namespace hotkey
