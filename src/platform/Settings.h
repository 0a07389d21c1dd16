#pragma once
// Every user setting of redoz3uduruv.ini, one member per key, named exactly as the key.
// Section "main" holds the window state, play modes and options; section "hotkey" the
// global-hotkey switch and the nine hotkey values (virtual-key code in the low 16 bits,
// modifiers Alt 1, Control 2, Shift 4, plus 8 for an extended key, in the high 16 bits).
//
// Reading never fails: a missing file, section or key gives the default. Flags and bytes
// keep only the low 8 bits of the stored number; strings are cut to their buffer size
// minus one byte without splitting a character; hotkey values are unsigned decimal text
// read up to the first non-digit.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class IniFile;

inline constexpr const char* kIniFileName = "redoz3uduruv.ini";
// The built-in skin's name as the ini stores it: a value (the settings dialog shows its own label).
inline constexpr const char* kDefaultSkinName = "デフォルト";
inline constexpr const char* kDefaultMusicinfo = "%ar - %ti";

struct HotkeySettings {
    uint8_t set = 0;
    uint32_t play = 0;
    uint32_t stop = 0;
    uint32_t pause = 0;
    uint32_t back = 0;
    uint32_t next = 0;
    uint32_t repeat = 0;
    uint32_t shuffle = 0;
    uint32_t file = 0;
    uint32_t folder = 0;

    // The nine values in hotkey-id order (ids 256 … 264).
    static constexpr int kCount = 9;
    static constexpr std::array<const char*, kCount> kKeys = {
        "play", "stop", "pause", "back", "next", "repeat", "shuffle", "file", "folder"};
    uint32_t& Value(int index);
    uint32_t Value(int index) const;
};

struct Settings {
    // section "main"
    uint8_t mainwindowshow = 1;
    uint8_t listwindowshow = 1;
    int32_t mainwindowx = 0;
    int32_t mainwindowy = 0;
    int32_t listwindowx = 0;
    int32_t listwindowy = 0;
    uint8_t repeat = 0;
    uint8_t shuffle = 0;
    uint8_t dll = 0;
    uint8_t taskbar = 1;
    uint8_t tasktrey = 0;
    uint8_t m3usave = 0;
    uint8_t topmost = 0;
    uint8_t zyuuhuku = 0;
    uint8_t startload = 0;
    std::string startfolder;                  // buffer 2000
    std::string musicinfo = kDefaultMusicinfo;  // buffer 500
    uint8_t v2gamen = 0;
    uint8_t v1genre = 0;
    uint8_t backup = 1;
    // The tag editor's write mode for new tags: 1, "v2.3(UTF-16)", in a fresh ini, which
    // every other program reads; an ini that holds another value keeps it.
    uint8_t unicode = 1;
    uint8_t unsync = 0;
    // How legacy tag text (ID3v1, ID3v2 encoding 0) is read: 0 guessed per tag, 1 CP932,
    // 2 Latin-1 (Windows-1252), 3 and up the other code pages of text::SettingCodepages (GBK,
    // Big5, CP949, CP1251, KOI8-R, CP1250, ...).
    uint8_t legacy = 0;
    // The language of the windows and messages: 0 follows the desktop locale, 1 Japanese,
    // 2 English. Read once at start-up; a change applies at the next start.
    uint8_t language = 0;
    // 1: tell the desktop (a notification) which song starts.
    uint8_t notify = 0;
    std::string skin = kDefaultSkinName;  // buffer 2000
    // section "hotkey"
    HotkeySettings hotkey;
};

// Reads every key of both sections (the association backup keys are read by their owner).
Settings LoadSettings(const IniFile& ini);
Settings LoadSettings(const std::filesystem::path& iniPath);

// Writes one key and updates its member together with the file. The value is given as
// text in the key's stored form ("%d" numbers, "%lu" hotkey values, strings unchanged)
// and is read back into the member by the same rules as LoadSettings. Returns false when
// the key is unknown, the value holds a line break, or the file cannot be written (the
// member is then still updated, so the running program keeps the user's choice).
bool StoreSetting(Settings& settings, const std::filesystem::path& iniPath,
                  std::string_view section, std::string_view key, std::string_view value);
bool StoreSetting(Settings& settings, const std::filesystem::path& iniPath,
                  std::string_view section, std::string_view key, int64_t value);

// One key's new value for StoreSettings, as text in the key's stored form.
struct SettingChange {
    std::string section;
    std::string key;
    std::string value;
};
// The stored form of a number for a key: "%lu" for a hotkey value, "%d" for any other.
std::string StoredNumber(std::string_view section, std::string_view key, int64_t value);

// Writes several keys in one whole-file write and updates their members: a process killed
// meanwhile leaves the file with all of the old values or all of the new ones, and every
// other key and line as it was. Returns false, changing nothing, when a key is unknown or
// a value holds a line break; false after updating the members when the file cannot be
// written.
bool StoreSettings(Settings& settings, const std::filesystem::path& iniPath,
                   const std::vector<SettingChange>& changes);

// The conversion rules, exposed for the dialogs that parse the same forms.
uint32_t ParseHotkeyValue(std::string_view text);
// Longest prefix of at most bufferSize - 1 bytes that does not split a UTF-8 character.
std::string CutToBuffer(std::string_view text, size_t bufferSize);
