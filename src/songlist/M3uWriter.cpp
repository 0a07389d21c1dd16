#include "songlist/M3uWriter.h"

#include "mp3/SafeFile.h"
#include "mp3/TextCodec.h"
#include "songlist/M3uPathUri.h"

namespace {

// A relative line the reader would take for something else: a comment ("#x.mp3"), a
// Windows drive or share ("C:\\x", "\\x"), a file URI.
bool RelativeLineMisread(std::string_view line) {
    if (line.empty()) return false;
    if (line.front() == '#' || line.front() == '\\') return true;
    // A byte-order mark at the start of the file is dropped by readers.
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
    if (line.size() >= 2 && line[1] == ':' &&
        ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z')))
        return true;
    return line.compare(0, 7, "file://") == 0;
}

}  // namespace

std::string M3uLineFor(const std::string& songPath, const std::string& playlistPath,
                       bool relative) {
    // A line end inside a path would split the line, and a path that is not UTF-8 would
    // make the whole playlist read as CP932: such a path is written as a file URI, which
    // carries any byte.
    if (songPath.find_first_of("\r\n") != std::string::npos || !text::IsValidUtf8(songPath))
        return PathToFileUri(songPath);
    if (!relative) return songPath;
    const size_t slash = playlistPath.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : playlistPath.substr(0, slash + 1);
    if (!dir.empty() && songPath.size() > dir.size() && songPath.compare(0, dir.size(), dir) == 0) {
        std::string line = songPath.substr(dir.size());
        return RelativeLineMisread(line) ? "./" + line : line;
    }
    // Any other song: its absolute path, which is also its path from the file system root.
    return songPath;
}


uint8_t SaveM3u(const std::vector<std::string>& songPaths, const std::string& playlistPath,
                uint8_t relative) {
    if (playlistPath.empty()) return 1;
    std::string contents;
    for (const std::string& path : songPaths) {
        contents += M3uLineFor(path, playlistPath, relative == 1);
        contents += "\r\n";
    }

    // Written beside the playlist and renamed over it: the old file stays whole until the
    // new one is complete.
    return safefile::WriteWholeFile(playlistPath, contents) ? 0 : 1;
}
