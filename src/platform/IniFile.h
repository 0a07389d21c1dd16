#pragma once
// Our own ini ("private profile") reader and writer.
//
// Sections are "[name]" lines, entries "key=value" lines below them; section and key
// names compare case-insensitively (ASCII), whitespace around names and values is
// ignored. Lines starting with ';' or '#' are comments. A write replaces one value and
// keeps every other line, comment and blank line exactly as it was; it creates the file,
// the section and the key as needed. Files are read as UTF-8 when the bytes are valid
// UTF-8, else decoded from CP932 (files brought over from Windows), and always written
// as UTF-8 through a temporary file that is renamed over the old one, so a crash leaves
// either the old or the new file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    IniFile() = default;

    // Reads a file; a missing or unreadable file gives an empty ini.
    static IniFile Load(const std::filesystem::path& path);
    static IniFile Parse(std::string_view bytes);

    // The value of a key, trimmed; nullopt when the section or the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
    // Decimal integer with an optional sign, read up to the first non-digit ("12ab" is 12,
    // "ab" is 0); the fallback only when the key is missing or its value empty.
    int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) const;

    // Sets one value in memory. Refuses (false) a value, key or section containing a line
    // break or bytes that are not UTF-8, a key containing '=' or starting with '[', and a
    // section containing ']', because each of those would change other entries of the file.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Serialize() const;
    // Atomic replace of the file at path; false on any I/O error (the old file stays).
    bool Save(const std::filesystem::path& path) const;

    // Load + Set + Save: one key written to the file.
    static bool WriteValue(const std::filesystem::path& path, std::string_view section,
                           std::string_view key, std::string_view value);

    // No line break, valid UTF-8.
    static bool IsSafeValue(std::string_view value);

private:
    std::vector<std::string> lines_;
    bool crlf_ = false;
    bool bom_ = false;
};

// Writes bytes to path via a temporary file in the same folder, flushed and renamed over
// path. Keeps the old file's permission bits. False on any error (path unchanged).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
