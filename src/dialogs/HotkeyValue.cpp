#include "dialogs/HotkeyValue.h"

#include <Qt>
#include <array>
#include <cstdio>

namespace hotkey {
namespace {

struct KeyEntry {
    uint8_t vk;
    int qtKey;
    bool keypad;
    const char* name;
};

// Keys that are not letters, digits or function keys. Keypad keys come first so that a
// lookup by virtual-key code finds them before their main-keyboard twins.
constexpr KeyEntry kKeys[] = {
    {0x60, Qt::Key_0, true, "Num 0"},       {0x61, Qt::Key_1, true, "Num 1"},
    {0x62, Qt::Key_2, true, "Num 2"},       {0x63, Qt::Key_3, true, "Num 3"},
    {0x64, Qt::Key_4, true, "Num 4"},       {0x65, Qt::Key_5, true, "Num 5"},
    {0x66, Qt::Key_6, true, "Num 6"},       {0x67, Qt::Key_7, true, "Num 7"},
    {0x68, Qt::Key_8, true, "Num 8"},       {0x69, Qt::Key_9, true, "Num 9"},
    {0x6A, Qt::Key_Asterisk, true, "Num *"}, {0x6B, Qt::Key_Plus, true, "Num +"},
    {0x6D, Qt::Key_Minus, true, "Num -"},   {0x6E, Qt::Key_Period, true, "Num Del"},
    {0x6F, Qt::Key_Slash, true, "Num /"},
    {0x08, Qt::Key_Backspace, false, "Backspace"},
    {0x09, Qt::Key_Tab, false, "Tab"},
    {0x0D, Qt::Key_Return, false, "Enter"},
    {0x0D, Qt::Key_Enter, false, "Enter"},
    {0x13, Qt::Key_Pause, false, "Pause"},
    {0x14, Qt::Key_CapsLock, false, "Caps Lock"},
    {0x1B, Qt::Key_Escape, false, "Esc"},
    {0x20, Qt::Key_Space, false, "Space"},
    {0x21, Qt::Key_PageUp, false, "Page Up"},
    {0x22, Qt::Key_PageDown, false, "Page Down"},
    {0x23, Qt::Key_End, false, "End"},
    {0x24, Qt::Key_Home, false, "Home"},
    {0x25, Qt::Key_Left, false, "Left"},
    {0x26, Qt::Key_Up, false, "Up"},
    {0x27, Qt::Key_Right, false, "Right"},
    {0x28, Qt::Key_Down, false, "Down"},
    {0x2C, Qt::Key_Print, false, "Prnt Scrn"},
    {0x2D, Qt::Key_Insert, false, "Insert"},
    {0x2E, Qt::Key_Delete, false, "Delete"},
    {0x90, Qt::Key_NumLock, false, "Num Lock"},
    {0x91, Qt::Key_ScrollLock, false, "Scroll Lock"},
    {0xAD, Qt::Key_VolumeMute, false, "Mute"},
    {0xAE, Qt::Key_VolumeDown, false, "Volume Down"},
    {0xAF, Qt::Key_VolumeUp, false, "Volume Up"},
    {0xB0, Qt::Key_MediaNext, false, "Next Track"},
    {0xB1, Qt::Key_MediaPrevious, false, "Previous Track"},
    {0xB2, Qt::Key_MediaStop, false, "Stop"},
    {0xB3, Qt::Key_MediaTogglePlayPause, false, "Play/Pause"},
    {0xB3, Qt::Key_MediaPlay, false, "Play/Pause"},
    {0xBA, Qt::Key_Semicolon, false, ";"},
    {0xBA, Qt::Key_Colon, false, ";"},
    {0xBB, Qt::Key_Equal, false, "="},
    {0xBB, Qt::Key_Plus, false, "="},
    {0xBC, Qt::Key_Comma, false, ","},
    {0xBC, Qt::Key_Less, false, ","},
    {0xBD, Qt::Key_Minus, false, "-"},
    {0xBD, Qt::Key_Underscore, false, "-"},
    {0xBE, Qt::Key_Period, false, "."},
    {0xBE, Qt::Key_Greater, false, "."},
    {0xBF, Qt::Key_Slash, false, "/"},
    {0xBF, Qt::Key_Question, false, "/"},
    {0xC0, Qt::Key_QuoteLeft, false, "`"},
    {0xC0, Qt::Key_AsciiTilde, false, "`"},
    {0xDB, Qt::Key_BracketLeft, false, "["},
    {0xDB, Qt::Key_BraceLeft, false, "["},
    {0xDC, Qt::Key_Backslash, false, "\\"},
    {0xDC, Qt::Key_Bar, false, "\\"},
    {0xDD, Qt::Key_BracketRight, false, "]"},
    {0xDD, Qt::Key_BraceRight, false, "]"},
    {0xDE, Qt::Key_Apostrophe, false, "'"},
    {0xDE, Qt::Key_QuoteDbl, false, "'"},
};

// Shifted digits on a US keyboard, so that Shift+1 (reported as '!') captures as "1".
constexpr std::array<std::pair<int, uint8_t>, 10> kShiftedDigits{{
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'}, {Qt::Key_Asterisk, '8'},
}};

}  // namespace

uint8_t VirtualKeyFromQtKey(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint8_t>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (qtKey - Qt::Key_F1));
    if (!keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint8_t>('0' + (qtKey - Qt::Key_0));
    for (const KeyEntry& e : kKeys)
        if (e.qtKey == qtKey && e.keypad == keypad) return e.vk;
    if (!keypad)
        for (const auto& [key, vk] : kShiftedDigits)
            if (key == qtKey) return vk;
    if (keypad) return VirtualKeyFromQtKey(qtKey, false);
    return 0;
}

bool IsExtendedKey(uint8_t vk) {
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
    if (keypad) *keypad = false;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    for (const KeyEntry& e : kKeys) {
        if (e.vk == vk) {
            if (keypad) *keypad = e.keypad;
            return e.qtKey;
        }
    }
    return 0;
}

std::string KeyName(uint8_t vk, bool extended) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    // Keys that share a scan code with a keypad key read differently without the
    // extended bit, as a keyboard layout names them.
    if (!extended) {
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
    for (const KeyEntry& e : kKeys)
        if (e.vk == vk) return e.name;
    char buf[16];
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
    if (vk != 0) text += KeyName(vk, (mods & kCapExtended) != 0);
    return text;
}

}  // namespace hotkey
