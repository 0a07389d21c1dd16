#pragma once
// What every command of redoz3uduruv-tag shares for many files: the file operands (folders
// walked with -r, "-" for paths on standard input), --dry-run and --keep-mtime, one error line
// per failed file, a progress line on a terminal, and the closing summary and exit status.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mp3/TextCodec.h"

namespace tagtool {

// Options every command understands. Parse consumes them from args at i (advancing i) and
// returns true; flags not in the command's set are left for the caller.
struct BatchOptions {
    bool recursive = false;  // -r: walk folders
    bool nul = false;        // -0: paths on standard input end with NUL, not newline
    bool dryRun = false;     // --dry-run: print what would change, write nothing
    bool keepMtime = false;  // --keep-mtime: a changed file keeps its modification time
    bool writing = true;     // the command writes (accepts --dry-run and --keep-mtime)

    bool Parse(const std::vector<std::string>& args, size_t& i);
};

// The files named by the operands: a file as given, "-" the paths read from standard input,
// a folder (with -r) every *.mp3 below it, in byte order of names, each folder once even when
// symbolic links lead to it again. Operands that cannot be used give an error line each
// (errors, "PATH: reason").
std::vector<std::string> ExpandOperands(const std::vector<std::string>& operands, const BatchOptions& options,
                                        std::vector<std::string>& errors);

// "permission denied", "no such file", ... for an errno value.
std::string Reason(int err);

// Counts the files, prints the progress line, the per-file errors and the summary.
class Batch {
public:
    explicit Batch(size_t total);
    void Start(const std::string& path);
    void Changed() { ++changed_; }
    void Unchanged() { ++unchanged_; }
    void Failed(const std::string& path, const std::string& reason);
    void Warn(const std::string& path, const std::string& warning);
    // Prints "N changed, M unchanged, K failed" (writing commands) and returns the exit
    // status: 0, or 1 when some file failed.
    int Finish(bool printSummary, bool dryRun);
    size_t failed() const { return failed_; }

private:
    void ClearProgress();
    size_t total_, done_ = 0, changed_ = 0, unchanged_ = 0, failed_ = 0;
    bool progress_;
    bool progressShown_ = false;
};

// The times of a file before a change, put back afterwards for --keep-mtime.
class KeptTimes {
public:
    bool Save(const std::string& path);
    void Restore(const std::string& path) const;

private:
    struct stat st_ {};
    bool saved_ = false;
};

// Checks a path before a command reads or writes it: "" when it is a readable (and, for
// writing, writable) regular file, else the reason.
std::string CheckFile(const std::string& path, bool writing);

int UsageError(const std::string& message);

// --legacy: "auto", "cp932", "latin1" or any code page iconv knows (text::ParseLegacyCodepage).
// False for a name that is none of these; LegacyUsageText() is then the usage error.
bool ParseLegacyOption(const std::string& value, text::LegacyCodepage& legacy);
std::string LegacyUsageText(const std::string& value);

// What one file's step came to. A failed step gives its reason ("PATH: reason" is printed).
struct Outcome {
    enum Kind : uint8_t { Changed, Unchanged, Failed } kind = Unchanged;
    std::string reason;
    static Outcome Fail(std::string why) { return {Failed, std::move(why)}; }
};

// Runs step over every file of the operands: checks each file first (missing, unreadable,
// for a writing step not writable), keeps its times for --keep-mtime, counts the outcomes and
// prints the summary (when summary is set). Returns the exit status.
int ForEachFile(const std::vector<std::string>& operands, const BatchOptions& options, bool summary,
                const std::function<Outcome(const std::string& path, Batch& batch)>& step);

}  // namespace tagtool
