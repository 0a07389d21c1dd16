#pragma once
// Renaming a song file from its tag fields.
//
// A rename pattern holds tokens that stand for tag fields: %1ti %1ar %1al %1ye %1cm %1tr for
// the ID3v1 title, artist, album, year, comment and track, and %2ti %2ar %2al %2ye %2cm %2tr
// %2sa %2or %2co %2ur %2en for the ID3v2 title, artist, album, year, comment, track,
// composer, original artist, copyright, URL and encoded-by. The track tokens may be followed
// by one digit n: the track is then padded with leading zeros to at least n characters
// ("%1tr2" with track 5 gives "05"). The file's extension is never part of the pattern.

#include <string>
#include <string_view>

#include "mp3/CMp3Info.h"

// Replaces the first occurrence of each token, in the order listed above, by its value from
// fields (UTF-8). Later tokens are searched in the text as already expanded.
std::string ExpandNameFormat(std::string_view pattern, const CMp3Info& fields);

// True when name holds one of \ / : * ? " < > |.
bool HasForbiddenNameChar(std::string_view name);

// The path the file at path gets when its name becomes name: path's folder, name, and
// path's extension exactly as written (".MP3" stays ".MP3"; a name without extension gets
// none).
std::string RenamedPath(const std::string& path, std::string_view name);

enum class RenameResult : uint8_t {
    Ok = 0,
    EmptyName = 1,      // the name is empty
    ForbiddenChar = 2,  // the name holds one of \ / : * ? " < > |
    Failed = 3,         // missing file, target exists, no permission …
};

// Renames the file at oldPath to newPath without ever replacing an existing file. On any
// failure nothing changed.
RenameResult RenameNoReplace(const std::string& oldPath, const std::string& newPath);

// Checks name (the expanded pattern) and renames the file at path to RenamedPath(path,
// name); newPath receives that path on success.
RenameResult RenameSongFile(const std::string& path, std::string_view name, std::string& newPath);
