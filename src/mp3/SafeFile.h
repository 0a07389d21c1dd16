#pragma once
// Crash-safe file changes for the tag writers.
//
// Two ways of changing a file are offered, and the writers choose between them:
//  - In place: bytes inside the file's current length (or appended at its end) are written
//    with a single write call and then synced. A process that dies can only die before or
//    after that call, so the file is either the old or the new one.
//  - Replace: the complete new content is written to a temporary file in the same folder,
//    synced, given the original's owner and permission bits, and renamed over the original.
//    The rename is atomic; until it happens the original is untouched.
// Paths that are symbolic links are followed: the file they finally name is changed and the
// link stays a link. Every failing system call makes the operation fail; nothing is
// reported as success that did not reach the disk.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace safefile {

// Called just before every system call that changes something on disk (write, truncate,
// sync, rename, unlink of the temporary file). Tests install a hook that kills the process
// at a chosen call to prove the file is never left half written. nullptr: no hook.
using MutationHook = void (*)(const char* operation);
void SetMutationHook(MutationHook hook);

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
bool WriteAt(int fd, uint64_t offset, std::string_view bytes);
bool Truncate(int fd, uint64_t length);
bool Sync(int fd);

// Writes bytes at offset of an open file and syncs it. When the write extends the file and
// fails part way, the file is cut back to its former length. False on any failure.
bool WriteInPlace(int fd, uint64_t offset, std::string_view bytes);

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
// are kept. On failure the original is untouched and the temporary file removed.
bool Replace(const std::string& target, const std::function<bool(Sink&)>& produce);

// Writes a whole small file (settings, playlists, lists) crash-safely: an existing file is
// replaced as by Replace (following links, keeping owner and permissions, refusing anything
// but a regular file); a missing one is created through a temporary file and a rename.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace safefile
