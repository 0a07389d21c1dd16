/*
 * Parses genre.txt into parallel display and code lists, and maps a file's ID3v1 byte and ID3v2
 * text to box indices and back. LoadGenreFile reads and decodes the file and hands the text to
 * ParseGenreList. MatchGenres picks the entry each box starts on, or the extra item just past the
 * list, and V1GenreForSelection and V2GenreForSelection turn a chosen index back into tag values.
 * Index 0 and below read back as no genre.
 */
#include "dialogs/GenreList.h"

#include <QCoreApplication>
#include <fstream>
#include <optional>
#include <sstream>

#include "mp3/CMp3Info.h"
#include "dialogs/DialogCommon.h"
#include "mp3/TextCodec.h"

namespace {

std::vector<std::string> SplitSkippingEmpty(const std::string& s, char sep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // The "<=" and the skip of empty pieces give "a//b/" → ["a","b"]; the loop ends once start
    // passes the end.
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string::npos) end = s.size();
        if (end > start) pieces.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    // A prefix longer than s makes compare nonzero, so the result is false.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Number written in parentheses at the start of a code: "(17)Rock" → 17. At most three
// characters may stand between "(" and ")", and the number is what they begin with
// (0 when they begin with no digit). nullopt when the code has no such form.
std::optional<int> LeadingNumber(const std::string& code) {
    if (code.empty() || code[0] != '(') return std::nullopt;
    const size_t close = code.find(')');
    // A "(" without ")" is read like a code without the parenthesised number.
    if (close == std::string::npos || close - 1 > 3) return std::nullopt;
    int n = 0;
    // "(17)Rock" gives 17, "(ab)" gives 0 and "(1a)" gives 1; "(1234)" already gave nullopt for
    // having four characters.
    for (size_t i = 1; i < close && code[i] >= '0' && code[i] <= '9'; ++i) n = n * 10 + (code[i] - '0');
    return n;
}

}  // namespace

GenreList ParseGenreList(const std::string& text) {
    GenreList list;
    const std::vector<std::string> lines = dialogs::SplitTextLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank or whitespace-only lines are dropped without being recorded as skipped.
        if (lines[i].find_first_not_of(" \t") == std::string::npos) continue;
        const std::vector<std::string> pieces = SplitSkippingEmpty(lines[i], '/');
        // "Rock" or "/Rock" leaves one piece and is recorded by its 1-based number. Pieces after
        // the second are ignored: "a/b/c" gives display a and code b.
        if (pieces.size() < 2) {
            list.skippedLines.push_back(static_cast<int>(i + 1));
            continue;
        }
        list.displays.push_back(pieces[0]);
        list.codes.push_back(pieces[1]);
    }
    // A readable file with no usable line is still failed.
    list.failed = list.codes.empty();
    return list;
}

std::string SkippedGenreLinesMessage(const GenreList& list) {
    if (list.skippedLines.empty()) return {};
    std::string numbers;
    // Builds a list such as "3, 7" for the message.
    for (int n : list.skippedLines) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    return QCoreApplication::translate("GenreList", "genre.txt の %1 行目は「表示名/コード」の形ではないため読み飛ばしました")
        .arg(QString::fromStdString(numbers))
        .toStdString();
}

GenreList LoadGenreFile(const std::string& dataFolder) {
    std::ifstream in(dataFolder + "/genre.txt", std::ios::binary);
    if (!in) {
        GenreList failed;
        failed.failed = true;
        return failed;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseGenreList(text::DecodeLegacyText(buffer.str()));
}

GenreSelection MatchGenres(const std::vector<std::string>& codes, uint8_t v1Genre,
                           const std::string& v2Genre, uint8_t v1genreSetting) {
    GenreSelection sel;
    // For example, byte 17 gives the key "(17)".
    const std::string v1Key = "(" + std::to_string(v1Genre) + ")";
    std::string v2Key;
    if (StartsWith(v2Genre, "(")) {
        const size_t close = v2Genre.find(')');
        // "(17)Rock" gives "(17)"; a "(" without ")" leaves the key empty.
        v2Key = close == std::string::npos ? std::string() : v2Genre.substr(0, close + 1);
    } else {
        v2Key = v2Genre;
    }
    const bool v2Paren = StartsWith(v2Key, "(");
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string& entry = codes[i];
        // A later match replaces an earlier one until both indices are set.
        if (StartsWith(entry, v1Key)) sel.v1Index = (v1genreSetting == 1 && v1Key == "(255)") ? 0 : static_cast<int>(i);
        if (v2Paren) {
            if (StartsWith(entry, v2Key)) sel.v2Index = static_cast<int>(i);
        } else {
            // Compares the bare name: "(17)Rock" split at ')' gives "Rock". A code without ')' has
            // no name and matches only an empty v2Key.
            const std::vector<std::string> pieces = SplitSkippingEmpty(entry, ')');
            const std::string name = pieces.size() >= 2 ? pieces[1] : std::string();
            if (v2Key == name) sel.v2Index = static_cast<int>(i);
        }
        if (sel.v1Index >= 0 && sel.v2Index >= 0) break;
    }
    const int extra = static_cast<int>(codes.size());
    if (sel.v1Index < 0) {
        // These codes select the first entry instead of an extra item.
        if ((v1genreSetting == 0 && v1Key == "(247)") ||
            (v1genreSetting == 1 && (v1Key == "(255)" || v1Key == "(247)"))) {
            sel.v1Index = 0;
        } else {
            sel.v1Index = extra;
            sel.v1Extra = v1Key;
        }
    }
    if (sel.v2Index < 0) {
        sel.v2Index = extra;
        // The extra item shows the whole original text, not the parenthesised key.
        sel.v2Extra = v2Genre;
    }
    return sel;
}

uint8_t V1GenreForSelection(const std::vector<std::string>& codes, int s, const std::string& extraText,
                            uint8_t v1genreSetting) {
    // The value for "no genre" depends on the setting: kV1GenreNone for 1, kV1GenreReset
    // otherwise.
    const uint8_t blank = v1genreSetting == 1 ? CMp3Info::kV1GenreNone : CMp3Info::kV1GenreReset;
    if (s <= 0) return blank;
    // An index at or past codes.size() reads extraText. For example, "(300)" parses to 300, which
    // exceeds 255 and gives blank.
    const std::string& code = static_cast<size_t>(s) < codes.size() ? codes[static_cast<size_t>(s)] : extraText;
    const std::optional<int> n = LeadingNumber(code);
    // A number past 255 does not fit the genre byte: the blank value instead.
    return n && *n <= 255 ? static_cast<uint8_t>(*n) : blank;
}

std::string V2GenreForSelection(const std::vector<std::string>& codes, int s, const std::string& extraText) {
    // The first entry and "no selection" both give an empty ID3v2 genre.
    if (s <= 0) return {};
    return static_cast<size_t>(s) < codes.size() ? codes[static_cast<size_t>(s)] : extraText;
}
