// The rename pattern: the expanded name is no longer than the pattern, every field value and
// the track padding together; a pattern without '%' stays as it is; and the renamed path
// keeps the song's folder and extension, so renaming twice equals renaming once with the
// second name.
//
// Input: NUL-separated pattern, path, second name, then the ID3v1 title, artist, album,
// year, comment and the ID3v2 title, artist, album, year, comment, track, composer, original
// artist, copyright, URL, encoded-by; the last piece's first byte is the ID3v1 track.

#include <string>

#include "FuzzInput.h"
#include "mp3/NameFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14) return 0;
    auto p = fuzz::SplitPieces(data, size, 20);
    p.resize(20);
    const std::string &pattern = p[0], &path = p[1], &secondName = p[2];
    CMp3Info fields;
    std::string CMp3Info::*const members[] = {
        &CMp3Info::v1Title,   &CMp3Info::v1Artist,   &CMp3Info::v1Album,       &CMp3Info::v1Year,
        &CMp3Info::v1Comment, &CMp3Info::v2Title,    &CMp3Info::v2Artist,      &CMp3Info::v2Album,
        &CMp3Info::v2Year,    &CMp3Info::v2Comment,  &CMp3Info::v2Track,       &CMp3Info::v2Composer,
        &CMp3Info::v2OrigArtist, &CMp3Info::v2Copyright, &CMp3Info::v2Url,    &CMp3Info::v2EncodedBy};
    size_t valueBytes = 0;
    for (size_t i = 0; i < std::size(members); ++i) {
        fields.*members[i] = p[3 + i];
        valueBytes += p[3 + i].size();
    }
    if (!p[19].empty()) fields.v1Track = static_cast<uint8_t>(p[19][0]);
    valueBytes += 3;  // the ID3v1 track as a number

    const std::string name = ExpandNameFormat(pattern, fields);
    // 17 tokens, each replaced once; a track token may add up to 9 characters of padding.
    if (name.size() > pattern.size() + valueBytes + 2 * 9) fuzz::Fail("expanded name longer than its parts");
    if (pattern.find('%') == std::string::npos && name != pattern) fuzz::Fail("a pattern without tokens changed");

    if (name.empty() || HasForbiddenNameChar(name) || HasForbiddenNameChar(secondName)) return 0;
    const std::string once = RenamedPath(path, name);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (once.compare(0, folder.size(), folder) != 0) fuzz::Fail("renamed path left the folder", once);
    // The extension is found again only when the first name cannot pose as one.
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > folder.size();
    if ((hasExtension || name.find('.') == std::string::npos) &&
        RenamedPath(once, secondName) != RenamedPath(path, secondName))
        fuzz::Fail("renaming twice differs from renaming once", once);
    return 0;
}
