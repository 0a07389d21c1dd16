// The song-text formatter ("musicinfo"): text inserted for one token is never searched for
// another, the time field is always there and SongTextWithoutTime takes exactly it away.
//
// Input: NUL-separated format, path, then the ID3v2 title, artist, album, year, comment,
// track and the ID3v1 title, artist, album, year, comment; the last piece's first bytes give
// the length in seconds and the ID3v1 track.

#include <algorithm>
#include <string>

#include "FuzzInput.h"
#include "songlist/SongText.h"

namespace {

// '%' in a field value stands in for this byte in the second build; the format never holds it.
constexpr char kStandIn = '\x01';

std::string Replaced(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14) return 0;
    auto p = fuzz::SplitPieces(data, size, 14);
    p.resize(14);
    const std::string& format = p[0];
    CMp3Info record;
    record.path = p[1];
    std::string* fields[] = {&record.v2Title, &record.v2Artist,  &record.v2Album, &record.v2Year,
                             &record.v2Comment, &record.v2Track, &record.v1Title, &record.v1Artist,
                             &record.v1Album, &record.v1Year,    &record.v1Comment};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = p[2 + i];
    const std::string& numbers = p[13];
    for (size_t i = 0; i < 4 && i < numbers.size(); ++i)
        record.lengthSeconds = (record.lengthSeconds << 8) | static_cast<uint8_t>(numbers[i]);
    if (numbers.size() > 4) record.v1Track = static_cast<uint8_t>(numbers[4]);

    const uint8_t flags = ParseMusicinfo(format);
    const std::string text = BuildSongText(record, format, flags);

    // The time field: "%3u:%02u  ", then the tag text.
    const std::string_view tagText = SongTextWithoutTime(text);
    char time[32];
    const int timeLength = std::snprintf(time, sizeof time, "%3u:%02u  ", record.lengthSeconds / 60,
                                         record.lengthSeconds % 60);
    if (text.compare(0, static_cast<size_t>(timeLength), time) != 0) fuzz::Fail("time field missing", text);
    if (tagText.size() + static_cast<size_t>(timeLength) != text.size())
        fuzz::Fail("SongTextWithoutTime does not cut exactly the time field", text);

    // Field values holding tokens: the same text as with those '%' replaced by a stand-in.
    if (format.find(kStandIn) != std::string::npos || record.path.find(kStandIn) != std::string::npos) return 0;
    CMp3Info plain = record;
    bool anyPercent = false;
    for (std::string CMp3Info::*field : {&CMp3Info::v2Title, &CMp3Info::v2Artist, &CMp3Info::v2Album,
                                         &CMp3Info::v2Year, &CMp3Info::v2Comment, &CMp3Info::v2Track,
                                         &CMp3Info::v1Title, &CMp3Info::v1Artist, &CMp3Info::v1Album,
                                         &CMp3Info::v1Year, &CMp3Info::v1Comment}) {
        if ((record.*field).find(kStandIn) != std::string::npos) return 0;
        anyPercent |= (record.*field).find('%') != std::string::npos;
        plain.*field = Replaced(record.*field, '%', kStandIn);
    }
    if (!anyPercent) return 0;
    const std::string plainText = Replaced(BuildSongText(plain, format, flags), kStandIn, '%');
    if (plainText != text) fuzz::Fail("a field value was searched for tokens", text + " | " + plainText);
    return 0;
}
