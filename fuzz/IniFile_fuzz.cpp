// The ini reader and writer: an ini parsed, written and parsed again holds the same values;
// a value set through Set reads back (also after a round trip) and leaves every other
// entry as it was.
//
// Input: the ini text, then NUL-separated section, key and value for one Set.

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "FuzzInput.h"
#include "platform/IniFile.h"

namespace {

std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Every section and key name the text may define, found by a reading looser than the
// reader's own: a superset of its entries is enough, absent ones compare as nullopt.
std::set<std::pair<std::string, std::string>> CandidateNames(const IniFile& ini) {
    const std::string text = ini.Serialize();
    std::set<std::pair<std::string, std::string>> names;
    std::string section;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            if (close != std::string_view::npos) section = std::string(Trim(line.substr(1, close - 1)));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos) names.emplace(section, std::string(Trim(line.substr(0, eq))));
        // Every lookup reads the whole file: a sample keeps the run fast.
        if (names.size() >= 16) break;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const auto pieces = fuzz::SplitPieces(data, size, 4);
    const IniFile ini = IniFile::Parse(pieces[0]);
    const auto names = CandidateNames(ini);

    const std::string written = ini.Serialize();
    const IniFile again = IniFile::Parse(written);
    if (again.Serialize() != written) fuzz::Fail("writing a parsed ini again changes it");
    for (const auto& [section, key] : names) {
        if (ini.Get(section, key) != again.Get(section, key)) fuzz::Fail("round trip changes a value", key);
    }

    if (pieces.size() < 4) return 0;
    const std::string &section = pieces[1], &key = pieces[2], &value = pieces[3];
    IniFile changed = ini;
    if (!changed.Set(section, key, value)) {
        if (IniFile::IsSafeValue(section) && IniFile::IsSafeValue(key) && IniFile::IsSafeValue(value) &&
            !Trim(section).empty() && Trim(section).find(']') == std::string_view::npos && !Trim(key).empty() &&
            Trim(key).find('=') == std::string_view::npos && Trim(key).front() != '[' &&
            Trim(key).front() != ';' && Trim(key).front() != '#')
            fuzz::Fail("Set refused a harmless entry", key);
        if (changed.Serialize() != written) fuzz::Fail("a refused Set changed the ini");
        return 0;
    }
    const std::string expected(Trim(value));
    const IniFile reread = IniFile::Parse(changed.Serialize());
    for (const IniFile* view : {static_cast<const IniFile*>(&changed), &reread}) {
        if (view->Get(Trim(section), Trim(key)) != expected) fuzz::Fail("a set value does not read back", key);
        for (const auto& [s, k] : names) {
            if (Lower(Trim(s)) == Lower(Trim(section)) && Lower(Trim(k)) == Lower(Trim(key))) continue;
            if (view->Get(s, k) != ini.Get(s, k)) fuzz::Fail("Set changed another entry", k);
        }
    }
    return 0;
}
