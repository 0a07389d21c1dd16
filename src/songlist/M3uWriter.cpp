#include "songlist/M3uWriter.h"

#include "mp3/SafeFile.h"
#include "songlist/M3uPathUri.h"

std::string M3uLineFor(const std::string& songPath, const std::string& playlistPath,
                       bool relative) {
    // A line end inside a path would split the line: such a path is written as a file URI.
    if (songPath.find_first_of("\r\n") != std::string::npos) return PathToFileUri(songPath);
    if (!relative) return songPath;
    const size_t slash = playlistPath.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : playlistPath.substr(0, slash + 1);
    if (!dir.empty() && songPath.size() > dir.size() && songPath.compare(0, dir.size(), dir) == 0) {
        return songPath.substr(dir.size());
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
