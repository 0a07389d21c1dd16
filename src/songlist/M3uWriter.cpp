#include "songlist/M3uWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

namespace {

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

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
    std::string tempPath = playlistPath + ".tmpXXXXXX";
    int fd = ::mkstemp(tempPath.data());
    if (fd < 0) return 1;
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(playlistPath.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            ::close(fd);
            ::unlink(tempPath.c_str());
            return 1;
        }
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tempPath.c_str(), playlistPath.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return 1;
    }
    return 0;
}
