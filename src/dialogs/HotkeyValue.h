#pragma once
// Hotkey values in their two forms, and the one key table that the key-capture control,
// the stored values, their names and the global grab all read.
//
// Stored form (ini section "hotkey"): 32 bits, the Windows virtual-key code in the low
// 16 bits, modifiers in the high 16 bits: Alt 1, Control 2, Shift 4, extended key 8.
// Capture form (what the key-capture control holds): 16 bits, the key code in the low
// byte, modifiers in the high byte: Shift 1, Control 2, Alt 4, extended key 8.
// The two conventions differ only in Shift and Alt, which trade places.

#include <cstdint>
#include <string>

namespace hotkey {

inline constexpr uint32_t kModAlt = 1, kModControl = 2, kModShift = 4, kModExtended = 8;
inline constexpr uint32_t kCapShift = 1, kCapControl = 2, kCapAlt = 4, kCapExtended = 8;

// Exchanges bits 1 and 4 when exactly one of them is set; used in both directions.
constexpr uint32_t SwapShiftAlt(uint32_t mods) {
    const bool b1 = mods & 1u, b4 = mods & 4u;
    return b1 != b4 ? (mods ^ 5u) : mods;
}

constexpr uint16_t StoredToCapture(uint32_t stored) {
    return static_cast<uint16_t>(((SwapShiftAlt(stored >> 16) & 0xFFu) << 8) | (stored & 0xFFu));
}
constexpr uint32_t CaptureToStored(uint16_t capture) {
    return (SwapShiftAlt(capture >> 8) << 16) | (capture & 0xFFu);
}

// What a key may be used for on its own, without Ctrl, Alt or Shift.
enum class KeyUse : uint8_t {
    NeedsModifier,  // types a character or edits/moves in every program (letters, Space, arrows…)
    StandsAlone,    // function keys, media keys, the keypad
};

// One row of the key table.
struct KeyInfo {
    uint8_t vk;          // Windows virtual-key code (the stored form)
    int qtKey;           // Qt::Key the capture control receives
    bool keypad;         // the Qt key arrives with Qt::KeypadModifier
    uint32_t keysym;     // X keysym the global grab asks for
    const char* name;    // as a keyboard shows it
    KeyUse use;
};

// The table row of a virtual-key code (the first when several Qt keys share it);
// nullptr when the key is unknown. Letters, digits and F1…F24 are built from ranges.
const KeyInfo* FindKey(uint8_t vk);

// Virtual-key code for a Qt key (Qt::Key value), 0 when the key has none.
uint8_t VirtualKeyFromQtKey(int qtKey, bool keypad);
// Whether the key is an "extended" key (arrows, Insert, Delete, Home, End, Page Up/Down,
// keypad divide, media keys).
bool IsExtendedKey(uint8_t vk);
// Qt key for a virtual-key code (0 when unknown); keypad set for keypad keys.
int QtKeyFromVirtualKey(uint8_t vk, bool* keypad = nullptr);
// X keysym for a virtual-key code, 0 when the table has none.
uint32_t KeysymForVirtualKey(uint16_t vk);

// Name of a key as a keyboard shows it ("A", "F5", "Space", "Num 0", "Page Up" …).
std::string KeyName(uint8_t vk, bool extended);

// Text of a capture value: the modifiers present in the order Control, Shift, Alt, each
// followed by " + ", then the key's name. Empty for 0.
std::string CaptureText(uint16_t capture);
// The same for a stored value in the short form of messages: "Ctrl+Alt+S".
std::string ShortText(uint32_t stored);

// Whether a capture value may be stored: a key that types or edits needs Ctrl, Alt or
// Shift with it, or grabbing it would take it from every program on the desktop.
bool AcceptableAlone(uint16_t capture);

}  // namespace hotkey
