/*
 * Turns a rename pattern into a file name and renames a song file to it. ExpandNameFormat replaces
 * tokens with tag values from a fixed table. RenameSongFile checks the expanded name, builds the
 * target with RenamedPath (same folder, old extension) and renames through safefile::RenameDurably
 * in no-replace mode.
 */
#include "mp3/NameFormat.h"

#include "mp3/SafeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The ID3v1 track is a number printed in decimal without padding; the ID3v2 track is the stored
// text as it stands.
std::string TrackText(const CMp3Info& fields, bool v1) {
    return v1 ? std::to_string(fields.v1Track) : fields.v2Track;
}

// field reads a string member of the record; for the two track tokens it is null, and v1Track
// chooses which track is read.
struct Token {
    const char* text;
    std::string CMp3Info::*field;  // nullptr for the track tokens
    bool v1Track;
};

const Token kTokens[] = {
    {"%1ti", &CMp3Info::v1Title, false},    {"%1ar", &CMp3Info::v1Artist, false},
    {"%1al", &CMp3Info::v1Album, false},    {"%1ye", &CMp3Info::v1Year, false},
    {"%1cm", &CMp3Info::v1Comment, false},  {"%1tr", nullptr, true},
    {"%2ti", &CMp3Info::v2Title, false},    {"%2ar", &CMp3Info::v2Artist, false},
    {"%2al", &CMp3Info::v2Album, false},    {"%2ye", &CMp3Info::v2Year, false},
    {"%2cm", &CMp3Info::v2Comment, false},  {"%2tr", nullptr, false},
    {"%2sa", &CMp3Info::v2Composer, false}, {"%2or", &CMp3Info::v2OrigArtist, false},
    {"%2co", &CMp3Info::v2Copyright, false}, {"%2ur", &CMp3Info::v2Url, false},
    {"%2en", &CMp3Info::v2EncodedBy, false},
};

}  // namespace

std::string ExpandNameFormat(std::string_view pattern, const CMp3Info& fields) {
    std::string text(pattern);
    for (const auto& token : kTokens) {
        const size_t at = text.find(token.text);
        if (at == std::string::npos) continue;
        size_t length = 4;
        std::string value;
        if (token.field) {
            value = fields.*(token.field);
        } else {
            // A digit right after a track token is the minimum width; any other character
            // is the user's own text and stays.
            size_t width = 0;
            // Example: "%1tr3" with v1Track 7 gives width 3 and consumes 5 characters, so "7"
            // becomes "007". A longer value is never cut, and "%2tr0" consumes the digit without
            // padding.
            if (at + 4 < text.size() && text[at + 4] >= '0' && text[at + 4] <= '9') {
                width = static_cast<size_t>(text[at + 4] - '0');
                length = 5;
            }
            value = TrackText(fields, token.v1Track);
            if (value.size() < width) value.insert(0, width - value.size(), '0');
        }
        text.replace(at, length, value);
    }
    return text;
}

bool HasForbiddenNameChar(std::string_view name) {
    return name.find_first_of("\\/:*?\"<>|") != std::string_view::npos;
}

std::string RenamedPath(const std::string& path, std::string_view name) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    std::string extension;
    // The dot must lie after the last slash, so "/a.b/song" gets no extension, and neither does
    // "/m/.mp3", whose dot starts the name.
    if (dot != std::string::npos && dot > nameStart) extension = path.substr(dot);
    return path.substr(0, nameStart) + std::string(name) + extension;
}

RenameResult RenameNoReplace(const std::string& oldPath, const std::string& newPath) {
    // Never over an existing file; the folders are synced so that the new name survives
    // power loss.
    return safefile::RenameDurably(oldPath, newPath, nullptr, safefile::RenameMode::NoReplace) ? RenameResult::Ok
                                                                                              : RenameResult::Failed;
}

RenameResult RenameSongFile(const std::string& path, std::string_view name, std::string& newPath) {
    if (name.empty()) return RenameResult::EmptyName;
    if (HasForbiddenNameChar(name)) return RenameResult::ForbiddenChar;
    std::string target = RenamedPath(path, name);
    RenameResult result = RenameNoReplace(path, target);
    // newPath is written only on success and is left as it was on every failure.
    if (result == RenameResult::Ok) newPath = std::move(target);
    return result;
}
