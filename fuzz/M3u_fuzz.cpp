// The M3U reader and writer. Round trip: songs written to a playlist (full paths or
// relative ones) read back as the same paths in the same order. Raw: any playlist bytes
// load without a crash, a hang or a leak, and never more than the song limit.
//
// Input: a first byte of flags (bit 0: relative writing; bit 1: raw mode), then for the
// round trip NUL-separated song paths, each one's first byte choosing the playlist's folder
// or another one, the rest '/'-separated names created as files below it; in raw mode the
// rest is the playlist itself.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "songlist/M3uWriter.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScratchPrefix = "redoz-m3u-fuzz.";

fs::path ScratchOf(pid_t pid) { return fs::path("/dev/shm") / (kScratchPrefix + std::to_string(pid)); }

// A scratch folder on a memory file system, emptied before every input. A run that found a
// fault ends by abort and leaves its folder: those of gone processes are removed here.
const fs::path& Scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/dev/shm", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kScratchPrefix, 0) != 0) continue;
            const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(kScratchPrefix)));
            if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
        }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(ScratchOf(::getpid()), ignored);
        });
        return ScratchOf(::getpid());
    }();
    return dir;
}

// Creates base/<names> as an empty file; the path, or "" when it cannot exist.
std::string MakeSong(const std::string& base, std::string_view names) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= names.size() && parts.size() < 4) {
        size_t end = names.find('/', start);
        if (end == std::string_view::npos) end = names.size();
        std::string part(names.substr(start, std::min<size_t>(end - start, 200)));
        start = end + 1;
        if (part.empty() || part == "." || part == "..") continue;
        parts.push_back(std::move(part));
    }
    // A song may not take the playlist's own name: the playlist could then not be written,
    // rightly, and the property below would not hold.
    if (parts.empty() || parts[0] == "list.m3u") return {};
    std::string path = base;
    for (size_t i = 0; i < parts.size(); ++i) {
        path += "/" + parts[i];
        if (i + 1 < parts.size()) {
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
        }
    }
    std::ofstream(path, std::ios::binary).put('x');
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const uint8_t flags = data[0];
    const fs::path& scratch = Scratch();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    const std::string listFolder = (scratch / "lists").string();
    const std::string otherFolder = (scratch / "other").string();
    fs::create_directories(listFolder);
    fs::create_directories(otherFolder);
    const std::string playlist = listFolder + "/list.m3u";

    RecordingMessageSink sink;
    SongList list(sink);
    list.SetAnalyzer([](CMp3Info&, const std::string&, TagReadLevel) { return AnalyzeResult::Ok; });
    std::string failures;

    if (flags & 2) {
        std::ofstream(playlist, std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                        static_cast<std::streamsize>(size - 1));
        list.ReadM3u(playlist, failures);
        if (list.songCount() > SongList::songLimit) fuzz::Fail("more songs than the limit");
        return 0;
    }

    std::vector<std::string> songs;
    for (const std::string& piece : fuzz::SplitPieces(data + 1, size - 1, 16)) {
        if (piece.empty()) continue;
        const std::string& base = (piece[0] & 1) ? otherFolder : listFolder;
        const std::string song = MakeSong(base, std::string_view(piece).substr(1));
        if (!song.empty()) songs.push_back(song);
    }
    if (songs.empty()) return 0;
    if (SaveM3u(songs, playlist, (flags & 1) ? 1 : 0) != 0) fuzz::Fail("playlist not written");
    list.ReadM3u(playlist, failures);
    if (list.songPaths != songs) {
        std::string detail;
        for (const std::string& s : songs) detail += "\n  wrote " + s;
        for (const std::string& s : list.songPaths) detail += "\n  read  " + s;
        fuzz::Fail("a written playlist reads back other paths", detail);
    }
    return 0;
}
