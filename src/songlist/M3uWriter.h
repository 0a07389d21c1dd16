#pragma once
// M3U playlist writing: one line per song, CRLF after every line, no header, UTF-8 as the
// paths are stored. With relative writing a song below the playlist's folder is written
// relative to it ("./" in front when the line would read as a comment, a Windows path or
// a URI); every other song is written with its full path. A path that is not valid UTF-8
// or holds a line end is written as a percent-encoded file:// URI, so the file stays
// UTF-8 and every path reads back byte for byte. The file is written
// beside its final place and renamed over it, so a failed write never leaves a truncated
// playlist.

#include <cstdint>
#include <string>
#include <vector>

// The line written for `songPath` into the playlist `playlistPath`.
std::string M3uLineFor(const std::string& songPath, const std::string& playlistPath,
                       bool relative);

// Writes the playlist: 0 success, 1 when it could not be created or written (nothing
// changes on disk then). `relative` 1 relative writing, any other value full paths.
uint8_t SaveM3u(const std::vector<std::string>& songPaths, const std::string& playlistPath,
                uint8_t relative);

// The relative switch of the save command: setting "m3usave", inverted while Shift is held.
inline uint8_t M3uRelativeSwitch(uint8_t m3usave, bool shiftHeld) {
    uint8_t value = m3usave == 1 ? 1 : 0;
    return shiftHeld ? static_cast<uint8_t>(1 - value) : value;
}
