/*
 * Maps the settings record to ini entries through one table: each row names a section and key, how
 * the value is read, its default and a function that points at the matching member. LoadSettings
 * reads every row into a fresh record. StoreSettings first checks all changes against the table,
 * then applies each one both to the member, by the same reading rules, and to the loaded ini, and
 * saves the file once. StoredNumber formats numbers so that they read back as the same 32-bit
 * value.
 */
#include "platform/Settings.h"

#include "mp3/TextCodec.h"
#include "platform/IniFile.h"

#include <variant>

namespace {

// Each kind fixes the pointer type ReadKey takes out of FieldRef: Flag and Byte use uint8_t,
// Integer int32_t, Hotkey uint32_t and String std::string; a row whose member has another type
// throws std::bad_variant_access when it is read.
enum class Kind { Flag, Byte, Integer, String, Hotkey };

using FieldRef = std::variant<uint8_t*, int32_t*, uint32_t*, std::string*>;

// defaultNumber serves the numeric kinds and defaultText the String kind; a string value keeps at
// most buffer - 1 bytes (see CutToBuffer).
struct KeyInfo {
    const char* section;
    const char* key;
    Kind kind;
    int32_t defaultNumber;
    const char* defaultText;
    size_t buffer;  // strings only
    FieldRef (*field)(Settings&);
};

// The lambda captures nothing, so it converts to the plain function pointer KeyInfo stores; it
// returns the address of the member inside whichever record it is given.
#define REDOZ_FIELD(expr) [](Settings& s) -> FieldRef { return &s.expr; }

// Load order: section "main" up to unsync, the hotkey section, then skin.
const KeyInfo kKeys[] = {
    {"main", "mainwindowshow", Kind::Flag, 1, nullptr, 0, REDOZ_FIELD(mainwindowshow)},
    {"main", "listwindowshow", Kind::Flag, 1, nullptr, 0, REDOZ_FIELD(listwindowshow)},
    {"main", "mainwindowx", Kind::Integer, 0, nullptr, 0, REDOZ_FIELD(mainwindowx)},
    {"main", "mainwindowy", Kind::Integer, 0, nullptr, 0, REDOZ_FIELD(mainwindowy)},
    {"main", "listwindowx", Kind::Integer, 0, nullptr, 0, REDOZ_FIELD(listwindowx)},
    {"main", "listwindowy", Kind::Integer, 0, nullptr, 0, REDOZ_FIELD(listwindowy)},
    {"main", "repeat", Kind::Byte, 0, nullptr, 0, REDOZ_FIELD(repeat)},
    {"main", "shuffle", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(shuffle)},
    {"main", "dll", Kind::Byte, 0, nullptr, 0, REDOZ_FIELD(dll)},
    {"main", "taskbar", Kind::Flag, 1, nullptr, 0, REDOZ_FIELD(taskbar)},
    {"main", "tasktrey", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(tasktrey)},
    {"main", "m3usave", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(m3usave)},
    {"main", "topmost", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(topmost)},
    {"main", "zyuuhuku", Kind::Byte, 0, nullptr, 0, REDOZ_FIELD(zyuuhuku)},
    {"main", "startload", Kind::Byte, 0, nullptr, 0, REDOZ_FIELD(startload)},
    {"main", "startfolder", Kind::String, 0, "", 2000, REDOZ_FIELD(startfolder)},
    {"main", "musicinfo", Kind::String, 0, kDefaultMusicinfo, 500, REDOZ_FIELD(musicinfo)},
    {"main", "v2gamen", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(v2gamen)},
    {"main", "v1genre", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(v1genre)},
    {"main", "backup", Kind::Flag, 1, nullptr, 0, REDOZ_FIELD(backup)},
    {"main", "unicode", Kind::Byte, 1, nullptr, 0, REDOZ_FIELD(unicode)},
    {"main", "unsync", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(unsync)},
    {"main", "legacy", Kind::Byte, 0, nullptr, 0, REDOZ_FIELD(legacy)},
    {"main", "language", Kind::Byte, 0, nullptr, 0, REDOZ_FIELD(language)},
    {"main", "notify", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(notify)},
    {"hotkey", "set", Kind::Flag, 0, nullptr, 0, REDOZ_FIELD(hotkey.set)},
    {"hotkey", "play", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.play)},
    {"hotkey", "stop", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.stop)},
    {"hotkey", "pause", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.pause)},
    {"hotkey", "back", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.back)},
    {"hotkey", "next", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.next)},
    {"hotkey", "repeat", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.repeat)},
    {"hotkey", "shuffle", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.shuffle)},
    {"hotkey", "file", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.file)},
    {"hotkey", "folder", Kind::Hotkey, 0, nullptr, 0, REDOZ_FIELD(hotkey.folder)},
    {"main", "skin", Kind::String, 0, kDefaultSkinName, 2000, REDOZ_FIELD(skin)},
};

#undef REDOZ_FIELD

// Uses the same ASCII-only folding as the ini reader, so FindKey accepts any spelling the ini
// would match.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Each section and key pair appears once in the table, so the first match is the only one; names
// the table lacks give nullptr, which callers treat as a refusal.
const KeyInfo* FindKey(std::string_view section, std::string_view key) {
    for (const KeyInfo& k : kKeys)
        if (SameAscii(section, k.section) && SameAscii(key, k.key)) return &k;
    return nullptr;
}

// Reads one key from the ini (or its default when missing) into its member.
void ReadKey(const KeyInfo& k, const IniFile& ini, Settings& s) {
    FieldRef field = k.field(s);
    switch (k.kind) {
    case Kind::Flag:
    case Kind::Byte:
        *std::get<uint8_t*>(field) =
            static_cast<uint8_t>(ini.GetInt(k.section, k.key, k.defaultNumber) & 0xFF);
        break;
    case Kind::Integer: {
        // Window positions: a value no desktop reaches (an edited or damaged ini) falls back
        // to the default, so that position plus window size cannot overflow.
        constexpr int32_t kMaxPosition = 1 << 20;
        const int32_t value = ini.GetInt(k.section, k.key, k.defaultNumber);
        *std::get<int32_t*>(field) = value >= -kMaxPosition && value <= kMaxPosition ? value : k.defaultNumber;
        break;
    }
    case Kind::String:
        *std::get<std::string*>(field) =
            CutToBuffer(ini.GetString(k.section, k.key, k.defaultText), k.buffer);
        break;
    case Kind::Hotkey:
        *std::get<uint32_t*>(field) = ParseHotkeyValue(CutToBuffer(ini.GetString(k.section, k.key, "0"), 128));
        break;
    }
}

}  // namespace

uint32_t& HotkeySettings::Value(int index) {
    // Precondition: 0 <= index < kCount, with index 0 as play and the rest in the order of this
    // list.
    uint32_t* values[kCount] = {&play, &stop, &pause, &back, &next, &repeat, &shuffle, &file, &folder};
    return *values[index];
}

uint32_t HotkeySettings::Value(int index) const {
    // Forwards to the non-const overload, which only takes an address; the value is returned by
    // copy.
    return const_cast<HotkeySettings*>(this)->Value(index);
}

uint32_t ParseHotkeyValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    uint64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + static_cast<uint64_t>(text[i] - '0');
        // The check runs after every digit, so n never exceeds UINT32_MAX by more than one step:
        // "4294967296" gives 4294967295.
        if (n > UINT32_MAX) return UINT32_MAX;  // saturates like an unsigned conversion
    }
    return static_cast<uint32_t>(n);
}

std::string CutToBuffer(std::string_view text, size_t bufferSize) {
    // A buffer of size N holds N - 1 bytes of text, so size 0 leaves nothing; text::CutUtf8 never
    // cuts inside a UTF-8 character.
    if (bufferSize == 0) return {};
    return text::CutUtf8(text, bufferSize - 1);
}

Settings LoadSettings(const IniFile& ini) {
    Settings s;
    // Every row is read, so each member in the table ends up with either its ini value or the
    // table's default, whatever the record's own initial values were.
    for (const KeyInfo& k : kKeys) ReadKey(k, ini, s);
    return s;
}

Settings LoadSettings(const std::filesystem::path& iniPath) {
    return LoadSettings(IniFile::Load(iniPath));
}

bool StoreSetting(Settings& settings, const std::filesystem::path& iniPath,
                  std::string_view section, std::string_view key, std::string_view value) {
    return StoreSettings(settings, iniPath, {{std::string(section), std::string(key), std::string(value)}});
}

bool StoreSetting(Settings& settings, const std::filesystem::path& iniPath,
                  std::string_view section, std::string_view key, int64_t value) {
    // Unknown keys are refused before formatting, since StoredNumber has no rule for them.
    if (!FindKey(section, key)) return false;
    return StoreSetting(settings, iniPath, section, key, StoredNumber(section, key, value));
}

std::string StoredNumber(std::string_view section, std::string_view key, int64_t value) {
    const KeyInfo* k = FindKey(section, key);
    if (!k) return {};
    // The value is narrowed to 32 bits before formatting: a hotkey given -1 is stored as
    // "4294967295", and another key given 4294967297 as "1".
    return k->kind == Kind::Hotkey ? std::to_string(static_cast<uint32_t>(value))
                                   : std::to_string(static_cast<int32_t>(value));
}

bool StoreSettings(Settings& settings, const std::filesystem::path& iniPath,
                   const std::vector<SettingChange>& changes) {
    std::vector<const KeyInfo*> keys;
    // All changes are checked before anything is touched: one unknown key or unsafe value returns
    // false with neither the record nor the file changed.
    for (const SettingChange& c : changes) {
        const KeyInfo* k = FindKey(c.section, c.key);
        if (!k || !IniFile::IsSafeValue(c.value)) return false;
        keys.push_back(k);
    }
    IniFile ini = IniFile::Load(iniPath);
    for (size_t i = 0; i < changes.size(); ++i) {
        const KeyInfo& k = *keys[i];
        // The member reads the value back by the rules of LoadSettings.
        IniFile single;
        // A one-entry ini lets ReadKey apply the cut, clamp and default rules to this value alone;
        // the file itself keeps the value as given, uncut.
        single.Set(k.section, k.key, changes[i].value);
        ReadKey(k, single, settings);
        // When the same key is changed twice, the later change replaces the earlier one in both
        // the member and the file.
        ini.Set(k.section, k.key, changes[i].value);
    }
    // The members are already updated at this point, so a failed save returns false with the
    // record holding the new values and the file the old ones.
    return ini.Save(iniPath);
}
