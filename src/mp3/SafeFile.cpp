#include "mp3/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

namespace safefile {

namespace {

MutationHook g_hook = nullptr;

void BeforeMutation(const char* operation) {
    if (g_hook) g_hook(operation);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file beside target, created exclusively so that nothing existing is touched.
Fd CreateTemporary(const std::string& target, std::string& tempPath) {
    std::random_device rd;
    std::mt19937_64 rng((uint64_t(rd()) << 32) ^ rd() ^ uint64_t(getpid()));
    const std::string folder = FolderOf(target);
    std::string name = NameOf(target);
    if (name.size() > 200) name.resize(200);  // leave room below NAME_MAX for the suffix
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                 static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        tempPath = folder + "/." + name + suffix;
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return Fd(fd);
        if (errno != EEXIST) break;
    }
    tempPath.clear();
    return Fd();
}

bool SyncFolder(const std::string& folder) {
    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return false;
    BeforeMutation("fsync-dir");
    return fsync(dir.get()) == 0;
}

}  // namespace

void SetMutationHook(MutationHook hook) { g_hook = hook; }

std::string ResolveTarget(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    free(resolved);
    return out;
}

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) close(fd_);
}

Fd OpenForUpdate(const std::string& path) {
    Fd fd(open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.valid()) return fd;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fd();
    return fd;
}

bool ReadAt(int fd, uint64_t offset, size_t n, std::string& out) {
    out.resize(n);
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, out.data() + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool WriteAt(int fd, uint64_t offset, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        BeforeMutation("write");
        ssize_t w = pwrite(fd, bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(offset + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

bool Truncate(int fd, uint64_t length) {
    BeforeMutation("truncate");
    return ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool Sync(int fd) {
    BeforeMutation("fsync");
    return fsync(fd) == 0;
}

bool WriteInPlace(int fd, uint64_t offset, std::string_view bytes) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    const uint64_t oldLength = static_cast<uint64_t>(st.st_size);
    if (WriteAt(fd, offset, bytes) && Sync(fd)) return true;
    if (offset + bytes.size() > oldLength) {
        // A failed append (full disk, size limit) must not leave a partial tail behind.
        if (Truncate(fd, oldLength)) Sync(fd);
    }
    return false;
}

bool Sink::Write(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        BeforeMutation("write");
        ssize_t w = write(fd_, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

bool Sink::CopyFrom(int sourceFd, uint64_t offset, uint64_t length) {
    constexpr size_t kChunk = 256 << 10;
    std::string buffer;
    while (length > 0) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(length, kChunk));
        if (!ReadAt(sourceFd, offset, n, buffer)) return false;
        if (!Write(buffer)) return false;
        offset += n;
        length -= n;
    }
    return true;
}

namespace {

// Fills the temporary file, syncs it and renames it over target. On failure the temporary
// file is removed and target is untouched.
bool FillAndCommit(Fd temp, const std::string& tempPath, const std::string& target,
                   const std::function<bool(Sink&)>& produce, bool ok) {
    auto fail = [&] {
        temp = Fd();
        BeforeMutation("unlink");
        unlink(tempPath.c_str());
        return false;
    };
    if (!ok) return fail();
    Sink sink(temp.get());
    if (!produce(sink)) return fail();
    if (!Sync(temp.get())) return fail();
    BeforeMutation("close");
    if (close(temp.release()) != 0) return fail();

    BeforeMutation("rename");
    if (rename(tempPath.c_str(), target.c_str()) != 0) return fail();
    // The new content is in place; a failing folder sync cannot undo that, and the rename
    // itself is durable on every journalled file system once the next sync happens.
    SyncFolder(FolderOf(target));
    return true;
}

}  // namespace

bool Replace(const std::string& target, const std::function<bool(Sink&)>& produce) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    std::string tempPath;
    Fd temp = CreateTemporary(target, tempPath);
    if (!temp.valid()) return false;

    // Owner first: changing it clears set-id bits, which the chmod below then restores.
    // Only root (or the owner for a group it belongs to) may do this; otherwise the new file
    // belongs to the writer, as any file it creates would.
    if (fchown(temp.get(), st.st_uid, st.st_gid) != 0) {
        (void)fchown(temp.get(), static_cast<uid_t>(-1), st.st_gid);
    }
    const bool ok = fchmod(temp.get(), st.st_mode & 07777) == 0;
    return FillAndCommit(std::move(temp), tempPath, target, produce, ok);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const auto produce = [&](Sink& sink) { return sink.Write(bytes); };
    const std::string existing = ResolveTarget(path);
    if (!existing.empty()) return Replace(existing, produce);

    // A new file (or a dangling link, which the new file replaces): the permissions any
    // newly created file gets.
    std::string tempPath;
    Fd temp = CreateTemporary(path, tempPath);
    if (!temp.valid()) return false;
    const mode_t mask = umask(0);
    umask(mask);
    const bool ok = fchmod(temp.get(), 0666 & ~mask) == 0;
    return FillAndCommit(std::move(temp), tempPath, path, produce, ok);
}

}  // namespace safefile
