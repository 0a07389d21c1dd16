#pragma once
// genre.txt and the matching of a file's genres to its entries.
//
// Each line of genre.txt is "display/code": the display part is an item of both genre
// boxes, the code part (e.g. "(17)Rock") is the ID3v2 genre text and begins with the
// ID3v1 genre number in parentheses. The first line is the no-genre entry.

#include <cstdint>
#include <string>
#include <vector>

struct GenreList {
    std::vector<std::string> displays;  // items of the genre boxes, in file order
    std::vector<std::string> codes;     // genreCodes, one per display
    std::vector<int> skippedLines;      // 1-based numbers of the lines left out
    bool failed = false;                // missing file, or no usable line
};

// Parses the text of genre.txt (lines split at '/', empty pieces skipped). A line without
// both a display and a code part is left out and its number kept; blank lines are left
// out silently. The other lines make the list.
GenreList ParseGenreList(const std::string& text);
// The one message about left-out lines ("" when none was left out).
std::string SkippedGenreLinesMessage(const GenreList& list);
// Reads dataFolder/genre.txt (UTF-8 or CP932). A missing file gives a failed, empty list.
GenreList LoadGenreFile(const std::string& dataFolder);

// Which entry each box selects for a record's genres. An index equal to codes.size()
// means "the extra item", whose text is returned in v1Extra / v2Extra.
struct GenreSelection {
    int v1Index = -1;
    int v2Index = -1;
    std::string v1Extra;
    std::string v2Extra;
};
GenreSelection MatchGenres(const std::vector<std::string>& codes, uint8_t v1Genre,
                           const std::string& v2Genre, uint8_t v1genreSetting);

// The ID3v1 genre byte for the selected item s of the ID3v1 box (extraText is the extra
// item's text when s is past the codes).
uint8_t V1GenreForSelection(const std::vector<std::string>& codes, int s,
                            const std::string& extraText, uint8_t v1genreSetting);
// The ID3v2 genre text for the selected item s of the ID3v2 box.
std::string V2GenreForSelection(const std::vector<std::string>& codes, int s,
                                const std::string& extraText);
