#pragma once
// Crash-safe file changes for the tag writers and the whole-file writer (ini, playlists).
//
// What is promised
// ----------------
// Process death (SIGKILL, an unhandled SIGINT/SIGTERM, a crash) at any moment of a change
// leaves the file byte for byte either as it was or as it was meant to become. Three ways of
// changing a file keep that promise, and ChangeBytes picks one:
//  - In place, one page: when every byte that differs lies within one 4 KiB block aligned to
//    the file's start (the same for bytes appended at the end), those bytes are written with
//    a single pwrite from a buffer that itself lies within one memory page, and then synced.
//    The kernel copies a write into the page cache in chunks of a page or of a larger folio
//    (always aligned to its size) and stops a dying process only between chunks; a write that
//    stays inside one aligned 4 KiB block is one chunk and lands whole or not at all. (A
//    larger write is cut at such boundaries, 64 KiB apart with large folios: torn.) Hard
//    links, owner, group, mode and the inode stay as they are.
//  - Replace: the complete new content is written to a temporary file in the same folder,
//    synced, given the original's owner, permission bits and extended attributes (ACLs
//    among them), renamed over the original, and the folder is synced. Until the rename the
//    original is untouched; the rename is atomic. A new file is a new inode: other hard
//    links keep the old content, and an owner or group the writer may not give, or an
//    attribute it may not set, is lost. Each is reported (Report), never silent.
//  - In place, journalled: used instead of Replace when the new bytes fit the file, the file
//    belongs to the effective user (the only files a replay restores), and Replace would split
//    a hard link, lose the group, or is impossible because the folder is not writable. The
//    old and the new bytes are first written to an undo journal in JournalFolder() and synced
//    (file and folder); then the file is overwritten and synced; then the journal is removed.
//    A journal left by a dead process is replayed (the old bytes written back) by
//    ReplayJournals, which the writers and the file analysis call before they touch a file.
//    Between the death and that replay another program could see the file half written; our
//    own program never reads it so.
// Temporary files are named .<name>.<writer>.tmp and journals <writer>.journal, where <writer>
// is <pid>-<random>-<pid namespace inode>-<boot id>: before every Replace the temporary files
// of the same target whose process is gone are removed (a killed write leaves one), and only
// the journals of gone processes are replayed. A writer of an earlier boot is gone; one in
// another pid namespace counts as alive (its pid means nothing here); otherwise the pid is
// asked (kill 0). Names without the last two parts (<pid>-<random>, written by earlier
// versions) are judged by the pid alone.
//
// What the replay trusts
// ----------------------
// A journal says which bytes to write into which file, so the replay believes only journals
// this user wrote: the folder must be a real folder (not a link) owned by the effective user
// and writable by nobody else; a journal must be a regular file of that user, writable by
// nobody else, and no larger than the largest journal the writers make; its file must still
// be the inode it was written for, hold only old or new bytes in the range, and belong to
// that user (the writers journal only such files). Anything else is left alone and reported
// once per process (TakeJournalNotices). A journal whose file is missing (a renamed folder,
// a drive mounted elsewhere) is kept for when the file comes back, and reported once it is
// older than kStaleJournalAge.
//
// Power loss (or a kernel crash) is weaker, and depends on the file system honouring fsync:
//  - Replace: the content is synced before the rename and the folder after it, so after power
//    loss the name holds the old or the new file; a change that had not reported success may
//    come back as the old file. A temporary file may be left; the next write removes it.
//  - One-page in place: a page is written to the device as one request, but disks promise
//    atomicity only per sector (512 bytes on many), and ext4 (data=ordered) does not journal
//    overwritten data. A power cut during that write can leave that one page a mix of old and
//    new sectors. The rest of the file is untouched.
//  - Journalled: the journal is durable before the first byte is overwritten, so the replay
//    restores the old bytes whatever reached the disk.
// Nothing is reported as success that has not been synced.
//
// Paths that are symbolic links are followed: the file they finally name is changed and the
// link stays a link. Every failing system call makes the operation fail.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace safefile {

// Called just before every system call that changes something on disk (write, truncate,
// sync, rename, unlink of the temporary file). Tests install a hook that kills the process
// at a chosen call to prove the file is never left half written. nullptr: no hook.
using MutationHook = void (*)(const char* operation);
void SetMutationHook(MutationHook hook);

// The block within which one write is atomic against process death.
inline constexpr uint64_t kAtomicBlock = 4096;

// How a change reached the file, and what it could not keep.
enum class Way : uint8_t {
    Unchanged,   // the new bytes equal the old ones; nothing written
    InPlace,     // one pwrite within one 4 KiB block
    Journalled,  // overwritten in place behind an undo journal
    Replaced,    // a new file renamed over the old one
};

enum class Failure : uint8_t {
    None,
    Io,                 // a system call failed (errno in Report::error); nothing changed
    FolderNotWritable,  // the change needs a new file beside the target (the new content does
                        // not fit, or no journal can be written) and the folder forbids one
    NotRegular,         // the target is missing or not a regular file
};

struct Report {
    Way way = Way::Unchanged;
    Failure failure = Failure::None;
    int error = 0;
    // Replace gave the content a new inode while the old one had other names (st_nlink > 1):
    // those names keep the old content.
    bool splitHardLink = false;
    // Replace could not give the new file the old owner or group: it now belongs to the writer.
    bool ownerNotKept = false;
    // Replace could not copy every extended attribute of the old file (user attributes, POSIX
    // ACLs, security labels) to the new one: those it could not are lost.
    bool attributesNotKept = false;

    bool ok() const { return failure == Failure::None; }
};

// The file a path finally names, following every symbolic link; empty when it cannot be
// resolved (missing file, dangling link).
std::string ResolveTarget(const std::string& path);

// An open file descriptor, closed on destruction.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Opens an existing regular file for reading and writing (the writers never change a file
// they could not open for writing, so a read-only file stays as it is).
Fd OpenForUpdate(const std::string& path);

// Reads exactly n bytes at offset; false on a read error or a short file.
bool ReadAt(int fd, uint64_t offset, size_t n, std::string& out);

// Writes all bytes at offset (pwrite; repeated only for a short write), false on any error.
// Not crash-safe by itself: ChangeBytes decides when a direct write may be used.
bool WriteAt(int fd, uint64_t offset, std::string_view bytes);
// Cutting a file short is one inode update: a dying process leaves the old or the new length.
bool Truncate(int fd, uint64_t length);
bool Sync(int fd);

// Replaces the bytes from offset on of the open file fd (target, already resolved, is its
// name) by newBytes: the file becomes its first offset bytes, newBytes, and whatever of the
// old file lies after offset + newBytes.size(). offset may be the file's length (append).
// oldBytes, when given, must be the file's current bytes [offset, offset + newBytes.size())
// as far as they exist (saves reading them again). Chooses the way as described above; fd
// stays usable for reading whichever way is taken. False (and report->failure) on failure,
// in which case the file is unchanged.
bool ChangeBytes(const std::string& target, int fd, uint64_t offset, std::string_view newBytes,
                 Report* report = nullptr, const std::string* oldBytes = nullptr);

// Sequential output into the temporary file of Replace.
class Sink {
public:
    explicit Sink(int fd) : fd_(fd) {}
    bool Write(std::string_view bytes);
    // Copies length bytes of source starting at offset.
    bool CopyFrom(int sourceFd, uint64_t offset, uint64_t length);

private:
    int fd_;
};

// Replaces the file at target (already resolved, see ResolveTarget) by the content that
// produce writes into the sink. The original's owner (where permitted) and permission bits
// are kept; a split hard link or a lost owner is reported. On failure the original is
// untouched and the temporary file removed.
bool Replace(const std::string& target, const std::function<bool(Sink&)>& produce, Report* report = nullptr);

// Writes a whole small file (settings, playlists, lists) crash-safely: an existing file is
// replaced as by Replace (following links, keeping owner and permissions, refusing anything
// but a regular file); a missing one is created through a temporary file and a rename.
bool WriteWholeFile(const std::string& path, std::string_view bytes, Report* report = nullptr);

// rename(from, to), then fsync of the folder of to and, when it differs, of the folder of
// from, so that the new name survives power loss. NoReplace fails (EEXIST) instead of
// replacing an existing to; where the file system lacks that, a hard link to the new name
// and an unlink of the old one do the same. Returns false when the rename failed (nothing
// changed; *err is its errno). Returns true once the name has changed; *err is then 0, or the
// errno of a folder sync that failed (the rename happened but may not survive power loss).
enum class RenameMode : uint8_t { Replace, NoReplace };
bool RenameDurably(const std::string& from, const std::string& to, int* err = nullptr,
                   RenameMode mode = RenameMode::Replace);

// fsync of the folders holding a and b (once when it is the same): 0, or the first errno.
int SyncFolders(const std::string& a, const std::string& b);

// Removes our temporary files for target (.<name>.<pid>-<random>.tmp beside it) whose
// writing process no longer exists. Replace calls it before every write. Returns how many.
int RemoveStaleTemporaries(const std::string& target);

// The undo journals' folder: set by SetJournalFolder, else $XDG_STATE_HOME/redoz3uduruv/journal
// (~/.local/state/redoz3uduruv/journal). Created when a journal is first needed.
std::string JournalFolder();
void SetJournalFolder(const std::string& folder);

// Puts back the old bytes of every change that a process which has since died left
// half-done behind a journal, then removes the journal. A journal whose file has since been
// changed by someone else (bytes that are neither old nor new, another inode at its path) is
// dropped without touching the file; one whose file is missing is kept. Only journals the
// replay trusts are read (see the top of this file); the rest are reported. Cheap when the
// folder is empty or missing. Returns how many files were restored.
int ReplayJournals();

// The largest ID3v2 tag (28-bit body size, header and footer): no change a writer journals is
// larger, and a journal holds at most two such ranges and a path.
inline constexpr uint64_t kMaxTagBytes = 10 + 0x0FFFFFFFull + 10;
uint64_t MaxJournalBytes();

// A journal kept for a missing file is reported once it is this old.
inline constexpr int64_t kStaleJournalAge = 30 * 24 * 3600;

// What the replay left alone and why. Each journal (or folder) is reported once per process.
struct JournalNotice {
    enum class Kind : uint8_t {
        UnsafeFolder,   // the folder is a link, another user's, or writable by others: not read
        Untrusted,      // another user's journal, writable by others, not a regular file, or
                        // larger than any journal the writers make: not read
        ForeignTarget,  // the journal's file belongs to another user: not restored, kept
        TargetMissing,  // the journal's file has been missing for kStaleJournalAge: kept
    };
    Kind kind{};
    std::string path;    // the journal; the folder for UnsafeFolder
    std::string target;  // the file the journal was written for, when it could be read

    bool operator==(const JournalNotice&) const = default;
};

// The notices gathered since the last call, oldest first (thread-safe). The tag tool prints
// them to standard error, the player shows them in a box.
std::vector<JournalNotice> TakeJournalNotices();

// Called (on the replaying thread, after the notice is queued) each time a notice is added,
// so that a program can take and show it. nullptr: none.
using JournalNoticeHook = void (*)();
void SetJournalNoticeHook(JournalNoticeHook hook);

}  // namespace safefile
