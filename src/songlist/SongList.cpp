#include "songlist/SongList.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "mp3/Mp3Analyzer.h"
#include "mp3/TextCodec.h"
#include "songlist/LoadMessages.h"
#include "songlist/M3uPathUri.h"
#include "songlist/M3uWriter.h"
#include "songlist/MessageSink.h"
#include "songlist/SongText.h"

// Defined in DefaultAnalyzer.cpp: AnalyzeFile of the mp3 module.
SongList::Analyzer DefaultSongAnalyzer();

namespace {

// A playlist larger than this is read only this far (nothing a person writes comes close;
// it keeps a huge or endless file from exhausting memory).
constexpr std::streamsize kMaxPlaylistBytes = 64 << 20;

// A line longer than this is no path: PATH_MAX bytes, written as a file URI in which
// every byte may take three characters, and the "file://localhost" in front.
constexpr size_t kMaxM3uLineBytes = 3 * PATH_MAX + 16;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive test of the last bytes of `path` against a lower-case ASCII ending.
bool EndsWithNoCase(const std::string& path, std::string_view ending) {
    if (path.size() < ending.size()) return false;
    const size_t start = path.size() - ending.size();
    for (size_t i = 0; i < ending.size(); ++i) {
        if (AsciiLower(path[start + i]) != ending[i]) return false;
    }
    return true;
}

bool IsPlaylistPath(const std::string& path) {
    return EndsWithNoCase(path, ".m3u") || EndsWithNoCase(path, ".m3u8");
}

// The name a playlist line is reported by: after its last '/' or '\'.
std::string LineFileName(std::string_view line) {
    size_t sep = line.find_last_of("/\\");
    return std::string(sep == std::string_view::npos ? line : line.substr(sep + 1));
}

std::string BackslashesToSlashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Windows absolute forms that have no meaning on this system: "C:\...", "C:" alone and
// "\\server\...". ("a:b.mp3" is an ordinary relative name here.)
bool IsWindowsAbsolute(std::string_view line) {
    const bool driveLetter = line.size() >= 2 && line[1] == ':' &&
                             ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z')) &&
                             (line.size() == 2 || line[2] == '\\' || line[2] == '/');
    return driveLetter || line.substr(0, 2) == "\\\\";
}

std::string PlaylistFolder(const std::string& playlistPath) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(playlistPath, ec);
    std::string path = ec ? playlistPath : absolute.string();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

}  // namespace

void SongListHost::ReplaceList(SongList& list) { list.Clear(); }

SongList::SongList(MessageSink& messages) : messages_(messages), analyzer_(DefaultSongAnalyzer()) {
    SetMusicinfo(kDefaultMusicinfo);
}

void SongList::SetMusicinfo(const std::string& format) {
    // The format setting holds at most 499 bytes; a longer one is cut at a character.
    musicinfo_ = text::CutUtf8(format, kMusicinfoMaxBytes);
    musicinfoFlags_ = ParseMusicinfo(musicinfo_);
}

void SongList::SetAnalyzer(Analyzer analyzer) {
    analyzer_ = analyzer ? std::move(analyzer) : DefaultSongAnalyzer();
}

void SongList::SetHost(SongListHost* host) { host_ = host ? host : &defaultHost_; }

AnalyzeResult SongList::Analyze(const std::string& path, CMp3Info& record) const {
    record.Reset();
    if (v1genre == 1) record.v1Genre = CMp3Info::kV1GenreNone;
    record.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return AnalyzeResult::OpenFailed;
    return analyzer_(record, path, TagReadLevel::Basic);
}

void SongList::AppendSong(const CMp3Info& record) {
    songPaths.push_back(record.path);
    songTexts.push_back(BuildSongText(record, musicinfo_, musicinfoFlags_));
    totalSeconds += record.lengthSeconds;
    totalKilobytes += static_cast<int64_t>(record.fileSize >> 10);
}

bool SongList::IsDuplicate(const std::string& path) const {
    if (zyuuhuku == 1) {
        return std::find(songPaths.begin(), songPaths.end(), path) != songPaths.end();
    }
    if (zyuuhuku == 2) {
        const std::string name = FileNameOf(path);
        return std::any_of(songPaths.begin(), songPaths.end(),
                           [&](const std::string& p) { return FileNameOf(p) == name; });
    }
    return false;
}

int SongList::AddPath(const std::string& path, std::string& failures) {
    if (IsFull()) {
        messages_.Notify({NoticeId::ListFull});
        return 1;
    }
    if (IsPlaylistPath(path)) {
        ReadM3u(path, failures);
        return 0;
    }
    if (EndsWithNoCase(path, ".mp3") && !IsDuplicate(path)) {
        CMp3Info record;
        if (Analyze(path, record) == AnalyzeResult::Ok) {
            AppendSong(record);
        } else {
            failures += "\n" + FileNameOf(path);
        }
    }
    return 0;
}

void SongList::ReadM3u(const std::string& playlistPath, std::string& failures) {
    AnalysisBatch batch;  // one look at the undo journals for all the files
    struct stat st {};
    std::ifstream in;
    if (::stat(playlistPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        in.open(playlistPath, std::ios::binary);
    }
    if (!in.is_open()) {
        messages_.Notify({NoticeId::PlaylistNotOpened});
        return;
    }
    std::string bytes(static_cast<size_t>(std::min<std::streamsize>(st.st_size, kMaxPlaylistBytes)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    in.close();

    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // ".m3u8" is UTF-8 by definition; an ".m3u" line that is not valid UTF-8 is either a
    // file name in bytes that are not UTF-8 (older versions of this program wrote them so)
    // or a playlist line from Windows in CP932: both are tried, in that order.
    ReadM3uLines(playlistPath, bytes, !EndsWithNoCase(playlistPath, ".m3u8"), failures);
}

void SongList::ReadM3uLines(const std::string& playlistPath, const std::string& contents,
                            bool legacyLines, std::string& failures) {
    const std::string folder = PlaylistFolder(playlistPath);
    CMp3Info record;
    size_t lineStart = 0;
    while (lineStart < contents.size()) {
        size_t lineEnd = contents.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = contents.size();
        const std::string_view raw = std::string_view(contents).substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        if (IsFull()) break;
        if (!raw.empty() && raw.front() == '#') continue;
        if (raw.size() > kMaxM3uLineBytes) {
            // Not a path: reported by its beginning, never copied whole.
            failures += "\n" + text::CutUtf8(DisplayText(raw.substr(0, kMaxM3uLineBytes / 16)), 120) + "…";
            continue;
        }
        std::string original(raw);
        std::erase(original, '\r');

        std::vector<std::string> forms{original};
        if (legacyLines && !text::IsValidUtf8(original)) forms.push_back(text::Cp932ToUtf8(original));

        // Where the line may point, tried in order without a duplicate test.
        std::vector<std::string> candidates;
        // Tried last, and skipped silently when the duplicate rule refuses it.
        std::string rootCandidate;
        for (const std::string& form : forms) {
            if (auto uriPath = FileUriToPath(form)) {
                candidates.push_back(*uriPath);
            } else if (!form.empty() && form.front() == '/') {
                candidates.push_back(form);
            } else if (IsWindowsAbsolute(form)) {
                // A drive letter or a network share cannot be resolved here.
            } else {
                // "./" in front is how a name that looks like a comment or a Windows path
                // is written relative ("./#x.mp3"); it adds nothing to the path.
                std::string_view rel = form;
                while (rel.substr(0, 2) == "./") rel.remove_prefix(2);
                candidates.push_back(folder + "/" + std::string(rel));
                if (!form.empty() && form.front() == '\\') {
                    // "\dir\x.mp3": from the root of the playlist's file system.
                    if (rootCandidate.empty()) {
                        std::string rest = BackslashesToSlashes(form);
                        rest.erase(0, rest.find_first_not_of('/'));
                        rootCandidate = "/" + rest;
                    }
                } else if (form.find('\\') != std::string::npos) {
                    candidates.push_back(folder + "/" + BackslashesToSlashes(form));
                }
            }
        }

        bool added = false;
        for (const std::string& candidate : candidates) {
            if (Analyze(candidate, record) == AnalyzeResult::Ok) {
                AppendSong(record);
                added = true;
                break;
            }
        }
        if (added) continue;
        if (!rootCandidate.empty()) {
            if (IsDuplicate(rootCandidate)) continue;
            if (Analyze(rootCandidate, record) == AnalyzeResult::Ok) {
                AppendSong(record);
                continue;
            }
        }
        // Reported in the form most likely meant: a line that is no UTF-8 by its CP932 text.
        auto uriPath = FileUriToPath(original);
        failures += "\n" + (uriPath ? FileNameOf(*uriPath) : LineFileName(forms.back()));
    }
}

void SongList::AddFolder(const std::string& folder, bool recursive, uint8_t& found, int mode,
                         std::string& failures) {
    AnalysisBatch batch;  // one look at the undo journals for all the files
    std::vector<std::pair<uint64_t, uint64_t>> visited;
    AddFolderRecursive(folder, recursive, found, mode, failures, visited);
}

void SongList::AddFolderRecursive(const std::string& folder, bool recursive, uint8_t& found,
                                  int mode, std::string& failures,
                                  std::vector<std::pair<uint64_t, uint64_t>>& visited) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // A folder reached twice (a symbolic link to a parent, say) is read once.
    const std::pair<uint64_t, uint64_t> id{st.st_dev, st.st_ino};
    if (std::find(visited.begin(), visited.end(), id) != visited.end()) return;
    visited.push_back(id);

    // Linux returns entries in no particular order: take them in byte order of their names.
    // The entry type from the directory saves a stat per plain file.
    std::vector<std::pair<std::string, bool>> entries;  // name, known to be a regular file
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") entries.emplace_back(std::move(name), entry->d_type == DT_REG);
        }
        ::closedir(dir);
    }
    std::sort(entries.begin(), entries.end());

    const std::string prefix = (!folder.empty() && folder.back() == '/') ? folder : folder + "/";
    for (const auto& [name, regularFile] : entries) {
        const std::string full = prefix + name;
        struct stat entrySt {};
        const bool isFolder =
            !regularFile && ::stat(full.c_str(), &entrySt) == 0 && S_ISDIR(entrySt.st_mode);
        if (isFolder && recursive) {
            AddFolderRecursive(full, true, found, mode, failures, visited);
            continue;
        }
        if (found == 0) {
            if (mode == 1) {
                firstNewIndex = songCount();
                host_->AppendStarting();
            } else if (mode == 0) {
                host_->ReplaceList(*this);
                Clear();
            }
            found = 1;
        }
        if (IsFull()) return;
        if (EndsWithNoCase(full, ".mp3")) {
            AddPath(full, failures);
            found = 2;
        }
    }
}

void SongList::Clear() {
    songPaths.clear();
    songTexts.clear();
    totalSeconds = 0;
    totalKilobytes = 0;
    currentIndex = -1;
    listCursor = -1;
}

void SongList::RemoveAt(int32_t index, uint32_t lengthSeconds, uint64_t fileSize) {
    if (index < 0 || index >= songCount()) return;
    songPaths.erase(songPaths.begin() + index);
    songTexts.erase(songTexts.begin() + index);
    totalSeconds = std::max<int64_t>(0, totalSeconds - lengthSeconds);
    totalKilobytes = std::max<int64_t>(0, totalKilobytes - static_cast<int64_t>(fileSize >> 10));
}

int SongList::RebuildAllTexts(const CMp3Info& currentInfo) {
    AnalysisBatch batch;  // one look at the undo journals for all the files
    int kept = 0;
    CMp3Info record;
    for (int32_t i = 0; i < songCount(); ++i) {
        if (i == currentIndex) {
            songTexts[i] = BuildSongText(currentInfo, musicinfo_, musicinfoFlags_);
        } else if (Analyze(songPaths[i], record) == AnalyzeResult::Ok) {
            songTexts[i] = BuildSongText(record, musicinfo_, musicinfoFlags_);
        } else {
            ++kept;
        }
    }
    return kept;
}

uint8_t SongList::SaveM3u(const std::string& playlistPath, uint8_t relative) const {
    return ::SaveM3u(songPaths, playlistPath, relative);
}
