/*
 * Keeps an ini file as its decoded lines, so that a write can change one entry and leave every
 * other line as it was. Parse strips a UTF-8 byte-order mark, decodes the rest as UTF-8 or CP932,
 * notes whether any CRLF appears and splits the text into lines. Get and Set walk those lines,
 * treating "[name]" lines as section starts and "key=value" lines as entries. Serialize joins the
 * lines again with the remembered mark and line ending. Save and WriteValue hand the result to
 * WriteFileAtomically, so the file is always rewritten whole and as UTF-8, even when it was read
 * as CP932.
 */
#include "platform/IniFile.h"

#include "mp3/SafeFile.h"
#include "mp3/TextCodec.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Newline is not in the set because lines reach here already split on it; an all-blank string
// gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Folds ASCII letters only: bytes from 0x80 up must match exactly, so a non-ASCII section or key
// name differs under any case change.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsComment(std::string_view trimmed) {
    return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    std::string_view t = Trim(line);
    // A line like "[a]b" still names section "a"; "[" alone or "[a" without ']' is no section, and
    // "[]" names the empty section.
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view line) {
    std::string_view t = Trim(line);
    // Lines starting with '[' are refused even when they are no section, so "[a=b" never reads as
    // an entry.
    if (t.empty() || IsComment(t) || t.front() == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits, so a value may itself contain '=': "k=a=b" is key "k" with value
    // "a=b", and "=x" gives an empty key.
    return Entry{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

bool HasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

}  // namespace

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    // The mark is stripped before decoding because it would otherwise stay as U+FEFF in front of
    // the first line and hide a "[section]" header there; Serialize writes it back.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        ini.bom_ = true;
        bytes.remove_prefix(3);
    }
    std::string text = text::DecodeLegacyText(bytes);
    // One CRLF anywhere makes every line end in CRLF at the next write.
    ini.crlf_ = text.find("\r\n") != std::string::npos;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(start, end - start);
        // Every CR at a line's end goes (values are trimmed anyway): one kept would be
        // written as a CRLF and turn an LF file into a CRLF file at the next write.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines_.push_back(std::move(line));
        // A final LF ends the loop with start at the end, so "a\n" gives one line and no trailing
        // empty one; Serialize adds an end of line after every line, so a file without a final
        // line break gains one.
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return ini;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Not found or unreadable gives an empty ini with no mark and LF endings, which WriteValue
    // then builds on.
    if (!in) return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (auto name = SectionOf(line)) {
            // A later "[name]" of the same name opens the section again, so keys are searched in
            // every occurrence and the first match wins; lines before the first header belong to
            // no section.
            inSection = EqualsNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto entry = EntryOf(line); entry && EqualsNoCase(entry->key, key))
            return std::string(entry->value);
    }
    return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    auto v = Get(section, key);
    return v ? *v : std::string(fallback);
}

int32_t IniFile::GetInt(std::string_view section, std::string_view key, int32_t fallback) const {
    auto v = Get(section, key);
    // Only a missing or empty value takes the fallback: "ab" and "-" both give 0.
    if (!v || v->empty()) return fallback;
    std::string_view s = *v;
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Accumulate modulo 2^32 like a 32-bit conversion would wrap.
    uint32_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>(s[i] - '0');
    // Example: "-5" accumulates 5, then 0 - 5 is 4294967291, which reads back as -5; "4294967301"
    // wraps to 5.
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
}

// A byte that is not UTF-8 would make the whole file decode as CP932 at the next read,
// changing every other non-ASCII value: such text is refused, not written.
bool IniFile::IsSafeValue(std::string_view value) { return !HasLineBreak(value) && text::IsValidUtf8(value); }

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsSafeValue(section) || !IsSafeValue(key) || !IsSafeValue(value)) return false;
    section = Trim(section);
    key = Trim(key);
    // A ']' would end the header early: "[a]b]" would be read back as section "a".
    if (section.empty() || section.find(']') != std::string_view::npos) return false;
    // A key starting with ';' or '#' would make the line a comment, and one starting with '['
    // would make EntryOf skip it, so the written entry could never be read back.
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' ||
        IsComment(key))
        return false;

    std::string newLine = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    size_t lastEntryLine = 0;  // last non-blank line of the found section
    bool found = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = SectionOf(lines_[i])) {
            // Only the first occurrence of the section is searched: the next header of any name
            // stops the scan there.
            if (found && inSection) break;  // the section ended without the key
            inSection = EqualsNoCase(*name, section);
            if (inSection && !found) {
                found = true;
                lastEntryLine = i;
            }
            continue;
        }
        if (!inSection) continue;
        // A matching entry is rebuilt from its trimmed key, so indentation and spaces around '='
        // are not kept: "  Key = 1" set to 2 becomes "Key=2".
        if (auto entry = EntryOf(lines_[i]); entry && EqualsNoCase(entry->key, key)) {
            // Keep the original spelling of the key and replace the value only.
            lines_[i] = std::string(entry->key) + "=" + std::string(value);
            return true;
        }
        // Comments count as content and blank lines do not, so a new entry goes right after the
        // section's last non-blank line, and blank lines separating it from the next section stay
        // after it.
        if (!Trim(lines_[i]).empty()) lastEntryLine = i;
    }
    if (found) {
        // Example: "[main]", "a=1", "", "[x]" with b=2 gives "[main]", "a=1", "b=2", "", "[x]"; in
        // an empty section the entry goes right below its header.
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntryLine + 1), newLine);
        return true;
    }
    // Neither section nor key exists: both are appended at the end, the section spelled as the
    // caller gave it after trimming.
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(newLine);
    return true;
}

std::string IniFile::Serialize() const {
    std::string out;
    // The lines already hold UTF-8, so a file that was read as CP932 is written back as UTF-8 from
    // then on.
    if (bom_) out = "\xEF\xBB\xBF";
    const char* eol = crlf_ ? "\r\n" : "\n";
    for (const std::string& line : lines_) {
        out += line;
        out += eol;
    }
    return out;
}

bool IniFile::Save(const std::filesystem::path& path) const {
    return WriteFileAtomically(path, Serialize());
}

bool IniFile::WriteValue(const std::filesystem::path& path, std::string_view section,
                         std::string_view key, std::string_view value) {
    IniFile ini = Load(path);
    // A refused value leaves the file untouched; nothing is written.
    if (!ini.Set(section, key, value)) return false;
    return ini.Save(path);
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    return safefile::WriteWholeFile(path.string(), bytes);
}
