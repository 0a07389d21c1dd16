/*
 * Gathers the files a command works on and drives one step over each of them. ExpandOperands turns
 * the operands into paths, reading "-" through ReadStdinPaths and walking folders with Walk; a
 * (device, inode) set keeps any file from being listed twice. ForEachFile reports the expansion
 * errors first and then, for each file in order, calls Batch::Start, CheckFile, KeptTimes::Save,
 * the step and one of Changed, Unchanged or Failed. Batch keeps the counters and one progress line
 * on standard error, and erases that line before printing any error or warning. Finish returns the
 * exit status.
 */
#include "Batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>
#include <utility>

#include "ToolText.h"
#include "mp3/TextCodec.h"

namespace tagtool {

// Looks only at args[i] and leaves i where it is, because none of these flags takes a value.
// --dry-run and --keep-mtime are accepted only when writing is set; on a command that does not
// write they return false, so the caller's own option handling decides what to do with them.
bool BatchOptions::Parse(const std::vector<std::string>& args, size_t& i) {
    const std::string& a = args[i];
    if (a == "-r" || a == "--recursive") {
        recursive = true;
    } else if (a == "-0" || a == "--null") {
        nul = true;
    } else if (writing && a == "--dry-run") {
        dryRun = true;
    } else if (writing && a == "--keep-mtime") {
        keepMtime = true;
    } else {
        return false;
    }
    return true;
}

// Common errno values get fixed short texts. Any other value uses strerror with its first letter
// lowered, so every message reads the same way after "PATH: ".
std::string Reason(int err) {
    switch (err) {
        case EACCES:
        case EPERM: return "permission denied";
        case ENOENT: return "no such file";
        case EISDIR: return "is a folder";
        case EROFS: return "read-only file system";
        case ENOSPC: return "no space left on the device";
        default: break;
    }
    std::string text = std::strerror(err);
    if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

namespace {

// Compares the last four bytes without regard to case, so "Song.MP3" matches and a name shorter
// than four bytes never does.
bool IsMp3Name(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".mp3";
}

using Inodes = std::set<std::pair<dev_t, ino_t>>;

// stat follows symbolic links, so a link to a folder is walked like a folder. seen holds the
// (device, inode) of each folder already entered, so a link loop stops when it reaches a folder a
// second time. files holds the identities of files already listed and is shared with
// ExpandOperands. A failure to stat or open the folder itself becomes an error line; an entry that
// cannot be stat'ed is skipped without one.
void Walk(const std::string& folder, Inodes& seen, Inodes& files, std::vector<std::string>& out,
          std::vector<std::string>& errors) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        errors.push_back(folder + ": " + Reason(errno));
        return;
    }
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;  // reached again through a link
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        errors.push_back(folder + ": " + Reason(errno));
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // Names are sorted by bytes. Subfolders are walked at their place in that order, so the result
    // is depth-first in name order.
    std::sort(names.begin(), names.end());
    // Prevents a doubled slash: "music/" and "music" both give "music/a.mp3".
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat entry;
        if (stat(path.c_str(), &entry) != 0) continue;  // a dangling link is not a song
        if (S_ISDIR(entry.st_mode)) {
            Walk(path, seen, files, out, errors);
        } else if (S_ISREG(entry.st_mode) && IsMp3Name(name) && files.insert({entry.st_dev, entry.st_ino}).second) {
            out.push_back(path);  // a file reached again through a link or a hard link is done once
        }
    }
}

// Splits standard input on NUL with -0 and on newline otherwise. In newline mode a trailing CR is
// removed so that CRLF input works. Empty entries are dropped. A second "-" operand gets nothing,
// because the first one already read standard input to its end.
std::vector<std::string> ReadStdinPaths(bool nul) {
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(std::cin, line, nul ? '\0' : '\n')) {
        if (!nul && !line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) paths.push_back(line);
    }
    return paths;
}

}  // namespace

// seen and seenFiles live for the whole call, so a file named directly and also found inside a
// walked folder is listed only once, at its first appearance. A folder named without -r is an
// error line, not a file.
std::vector<std::string> ExpandOperands(const std::vector<std::string>& operands, const BatchOptions& options,
                                        std::vector<std::string>& errors) {
    std::vector<std::string> files;
    Inodes seen, seenFiles;
    for (const std::string& operand : operands) {
        std::vector<std::string> paths;
        if (operand == "-") {
            paths = ReadStdinPaths(options.nul);
        } else {
            paths.push_back(operand);
        }
        for (const std::string& path : paths) {
            struct stat st;
            if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                if (options.recursive) {
                    Walk(path, seen, seenFiles, files, errors);
                } else {
                    errors.push_back(path + ": is a folder (use -r)");
                }
            } else if (stat(path.c_str(), &st) != 0 || seenFiles.insert({st.st_dev, st.st_ino}).second) {
                files.push_back(path);  // a missing file is reported when it is processed
            }
        }
    }
    return files;
}

// The progress line is shown only when there is more than one file and standard error is a
// terminal.
Batch::Batch(size_t total) : total_(total), progress_(total > 1 && isatty(STDERR_FILENO)) {}

// done_ is counted even when no progress line is shown. "\r\033[K" moves to the start of the line
// and erases it, so each "[3/10] path" line overwrites the one before it. text::CutUtf8 cuts the
// path to 60.
void Batch::Start(const std::string& path) {
    ++done_;
    if (!progress_) return;
    std::string shown = text::CutUtf8(path, 60);
    std::cerr << "\r\033[K[" << done_ << "/" << total_ << "] " << shown << std::flush;
    progressShown_ = true;
}

void Batch::ClearProgress() {
    if (progressShown_) std::cerr << "\r\033[K" << std::flush;
    progressShown_ = false;
}

// The progress line is erased first so that the error line does not run into it.
void Batch::Failed(const std::string& path, const std::string& reason) {
    ++failed_;
    ClearProgress();
    std::cerr << path << ": " << reason << "\n";
}

// Warnings are not counted and do not change the exit status. Newlines are turned into spaces.
void Batch::Warn(const std::string& path, const std::string& warning) {
    ClearProgress();
    std::string line = warning;  // one line per warning, like the errors
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    std::cerr << path << ": " << line << "\n";
}

// The summary goes to standard output, for example "2 changed, 1 unchanged, 0 failed". The exit
// status is 1 when any file or operand failed, including expansion errors.
int Batch::Finish(bool printSummary, bool dryRun) {
    ClearProgress();
    if (printSummary) {
        std::cout << changed_ << (dryRun ? " would change, " : " changed, ") << unchanged_ << " unchanged, "
                  << failed_ << " failed\n";
    }
    return failed_ ? 1 : 0;
}

// The whole stat result is kept. Restore uses only its access and modification times.
bool KeptTimes::Save(const std::string& path) {
    saved_ = stat(path.c_str(), &st_) == 0;
    return saved_;
}

// Does nothing when Save failed. Flag 0 follows symbolic links, like stat in Save. A failure of
// utimensat is ignored.
void KeptTimes::Restore(const std::string& path) const {
    if (!saved_) return;
    const timespec times[2] = {st_.st_atim, st_.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The file is opened with O_RDWR only to test that it is writable, and is closed at once without
// any change. A FIFO or device gives "not an MP3 file". The empty string means the file passed.
std::string CheckFile(const std::string& path, bool writing) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Reason(errno);
    if (S_ISDIR(st.st_mode)) return "is a folder (use -r)";
    if (!S_ISREG(st.st_mode)) return "not an MP3 file";
    const int fd = open(path.c_str(), (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return Reason(errno);
    close(fd);
    return "";
}

int ForEachFile(const std::vector<std::string>& operands, const BatchOptions& options, bool summary,
                const std::function<Outcome(const std::string& path, Batch& batch)>& step) {
    std::vector<std::string> errors;
    const std::vector<std::string> files = ExpandOperands(operands, options, errors);
    Batch batch(files.size());
    // Each error "PATH: reason" is split at its last ": " into the path and the reason that Failed
    // prints.
    for (const std::string& e : errors) {
        const size_t colon = e.rfind(": ");
        batch.Failed(e.substr(0, colon), e.substr(colon + 2));
    }
    for (const std::string& path : files) {
        batch.Start(path);
        // A dry run checks for reading only, so a read-only file can still be previewed.
        if (const std::string reason = CheckFile(path, options.writing && !options.dryRun); !reason.empty()) {
            batch.Failed(path, reason);
            continue;
        }
        KeptTimes times;
        // The times are taken before the step writes anything. They are put back only for a
        // Changed outcome with --keep-mtime outside a dry run.
        times.Save(path);
        const Outcome outcome = step(path, batch);
        switch (outcome.kind) {
            case Outcome::Changed:
                if (options.keepMtime && !options.dryRun) times.Restore(path);
                batch.Changed();
                break;
            case Outcome::Unchanged: batch.Unchanged(); break;
            case Outcome::Failed: batch.Failed(path, outcome.reason); break;
        }
    }
    return batch.Finish(summary, options.dryRun);
}

// legacy keeps its old value when the name is not recognised.
bool ParseLegacyOption(const std::string& value, text::LegacyCodepage& legacy) {
    const auto parsed = text::ParseLegacyCodepage(value);
    if (parsed) legacy = *parsed;
    return parsed.has_value();
}

// %1 is replaced by the rejected value, which is empty when --legacy had no argument.
std::string LegacyUsageText(const std::string& value) {
    return Format(Tr(QT_TRANSLATE_NOOP("TagTool", "--legacy には auto、cp932、latin1 か、iconv の知っている文字コード名 "
                                                  "(gbk、big5、cp949、cp1251、koi8-r、cp1250 など) を指定してください: %1")),
                  {value});
}

// Exit status 2 marks a usage error, apart from the 1 that Finish returns for failed files.
int UsageError(const std::string& message) {
    std::cerr << message << "\n";
    return 2;
}

}  // namespace tagtool
