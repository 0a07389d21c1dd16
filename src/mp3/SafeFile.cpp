#include "mp3/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <ctime>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace safefile {

namespace {

MutationHook g_hook = nullptr;

std::mutex g_journalMutex;
std::string g_journalFolder;  // set by SetJournalFolder; empty: the default

// Identifies a state of the journal folder (a new or removed entry changes its ctime).
struct FolderStamp {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    time_t sec = 0;
    long nsec = 0;
    bool operator==(const FolderStamp&) const = default;
};
FolderStamp g_emptyJournalFolder;  // the journal folder when last found without journals

std::mutex g_noticeMutex;
std::vector<JournalNotice> g_notices;  // not yet taken
std::set<std::string> g_noticed;       // every journal and folder reported by this process
std::atomic<JournalNoticeHook> g_noticeHook{nullptr};

// Queues a notice unless this journal (or folder) was reported before.
void AddNotice(JournalNotice::Kind kind, const std::string& path, const std::string& target = {}) {
    {
        std::lock_guard<std::mutex> lock(g_noticeMutex);
        if (!g_noticed.insert(path).second) return;
        g_notices.push_back({kind, path, target});
    }
    if (const JournalNoticeHook hook = g_noticeHook.load()) hook();
}

void BeforeMutation(const char* operation) {
    if (g_hook) g_hook(operation);
}

bool Fail(Report* report, Failure failure, int error) {
    if (report) {
        report->failure = failure;
        report->error = error;
    }
    return false;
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

uint64_t RandomBits() {
    static thread_local std::mt19937_64 rng = [] {
        std::random_device rd;
        return std::mt19937_64((uint64_t(rd()) << 32) ^ rd() ^ uint64_t(getpid()));
    }();
    return rng();
}

// ".<name>." : what every temporary file of target starts with. The name is cut to leave
// room below NAME_MAX for the writer's part (at most 10+1+8+1+20+1+8 bytes) and ".tmp".
std::string TempStem(const std::string& target) {
    std::string name = NameOf(target);
    if (name.size() > 200) name.resize(200);
    return "." + name + ".";
}

// ---- who wrote a temporary file or a journal ----------------------------------------------

// The inode of the pid namespace this process's pid belongs to; 0 when /proc does not say.
// Looked up again after a fork, which may have entered a new namespace.
uint64_t PidNamespace() {
    static std::atomic<pid_t> cachedFor{0};
    static std::atomic<uint64_t> cached{0};
    const pid_t self = getpid();
    if (cachedFor.load() == self) return cached.load();
    struct stat st;
    const uint64_t ns = stat("/proc/self/ns/pid", &st) == 0 ? uint64_t(st.st_ino) : 0;
    cached.store(ns);
    cachedFor.store(self);
    return ns;
}

// The first 32 bits of the kernel's boot id (new at every boot); 0 when it cannot be read.
uint32_t BootId() {
    static const uint32_t id = [] {
        const int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0u;
        char text[8];
        const bool read8 = read(fd, text, sizeof text) == ssize_t(sizeof text);
        close(fd);
        uint32_t value = 0;
        auto [end, ec] = std::from_chars(text, text + sizeof text, value, 16);
        return read8 && ec == std::errc() && end == text + sizeof text ? value : 0u;
    }();
    return id;
}

// "<pid>-<random>-<pid namespace>-<boot>": names this process's temporary files and journals.
std::string WriterPart(uint64_t random) {
    char part[64];
    snprintf(part, sizeof part, "%d-%08llx-%llu-%08x", int(getpid()),
             static_cast<unsigned long long>(random & 0xFFFFFFFFull), static_cast<unsigned long long>(PidNamespace()),
             unsigned(BootId()));
    return part;
}

struct Writer {
    pid_t pid = 0;
    bool legacy = true;  // "<pid>-<random>" of earlier versions: the pid alone tells
    uint64_t pidNamespace = 0;
    uint32_t boot = 0;
};

bool AllHex(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The writer from "<pid>-<hex>" or "<pid>-<hex>-<decimal>-<hex>"; nullopt when s is not ours.
std::optional<Writer> ParseWriter(std::string_view s) {
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
        const size_t dash = s.find('-', from);
        parts.push_back(s.substr(from, dash == std::string_view::npos ? std::string_view::npos : dash - from));
        if (dash == std::string_view::npos) break;
        from = dash + 1;
    }
    if (parts.size() != 2 && parts.size() != 4) return std::nullopt;
    Writer w;
    long pid = 0;
    auto [end, ec] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), pid);
    if (ec != std::errc() || end != parts[0].data() + parts[0].size() || pid <= 0 || pid > INT_MAX) {
        return std::nullopt;
    }
    w.pid = static_cast<pid_t>(pid);
    if (!AllHex(parts[1])) return std::nullopt;
    if (parts.size() == 4) {
        w.legacy = false;
        const std::string_view ns = parts[2], boot = parts[3];
        auto [nsEnd, nsEc] = std::from_chars(ns.data(), ns.data() + ns.size(), w.pidNamespace);
        if (nsEc != std::errc() || nsEnd != ns.data() + ns.size() || boot.size() != 8 || !AllHex(boot)) {
            return std::nullopt;
        }
        std::from_chars(boot.data(), boot.data() + boot.size(), w.boot, 16);
    }
    return w;
}

// True only when no process with that id exists (one reused by an unrelated process counts
// as alive: the file is then kept).
bool ProcessGone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// Whether the writer of a temporary file or journal is certainly gone: it ran before this
// boot, or its pid (in this pid namespace) names no process. A writer in another pid
// namespace cannot be asked and counts as alive.
bool WriterGone(const Writer& w) {
    if (!w.legacy) {
        const uint32_t boot = BootId();
        if (w.boot != 0 && boot != 0 && w.boot != boot) return true;
        const uint64_t ns = PidNamespace();
        if (w.pidNamespace != 0 && ns != 0 && w.pidNamespace != ns) return false;
    }
    return ProcessGone(w.pid);
}

// The writer of a temporary file from what follows its stem ("<writer>.tmp").
std::optional<Writer> TempWriter(std::string_view rest) {
    constexpr std::string_view kSuffix = ".tmp";
    if (rest.size() <= kSuffix.size() || rest.substr(rest.size() - kSuffix.size()) != kSuffix) return std::nullopt;
    rest.remove_suffix(kSuffix.size());
    return ParseWriter(rest);
}

// A new file beside target, created exclusively so that nothing existing is touched.
Fd CreateTemporary(const std::string& target, std::string& tempPath, int& error) {
    const std::string prefix = FolderOf(target) + "/" + TempStem(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + WriterPart(RandomBits()) + ".tmp";
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return Fd(fd);
        error = errno;
        if (error != EEXIST) break;
    }
    tempPath.clear();
    return Fd();
}

// 0, or the errno of the failing open/fsync.
int SyncFolder(const std::string& folder) {
    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return errno;
    BeforeMutation("fsync-dir");
    return fsync(dir.get()) == 0 ? 0 : errno;
}

bool FolderWritable(const std::string& target) {
    return faccessat(AT_FDCWD, FolderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether a new file made by this process can be given st's owner and group.
bool OwnerKeepable(const struct stat& st) {
    const uid_t euid = geteuid();
    if (euid == 0) return true;
    if (st.st_uid != euid) return false;
    if (st.st_gid == getegid()) return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(0, getgroups(0, nullptr))));
    const int n = getgroups(static_cast<int>(groups.size()), groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, st.st_gid) != groups.begin() + n;
}

// Copies every extended attribute of the file at from (user attributes, POSIX ACLs, security
// labels) to the file to. False when one could not be read or set (it is then missing).
bool CopyAttributes(const std::string& from, int to) {
    std::string names;
    for (;;) {
        const ssize_t n = listxattr(from.c_str(), nullptr, 0);
        if (n < 0) return errno == ENOTSUP;  // a file system without attributes: none to keep
        if (n == 0) return true;
        names.resize(size_t(n));
        const ssize_t got = listxattr(from.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            break;
        }
        if (errno != ERANGE) return false;  // ERANGE: one was added meanwhile
    }
    bool all = true;
    std::string value;
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        ssize_t n = getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (n >= 0) {
            value.resize(size_t(n));
            n = getxattr(from.c_str(), name.c_str(), value.data(), value.size());
        }
        if (n < 0 || fsetxattr(to, name.c_str(), value.data(), size_t(n), 0) != 0) all = false;
    }
    return all;
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// ---- undo journal -------------------------------------------------------------------------
//
// Layout (integers little-endian, 8 bytes unless noted):
//   "RDZUNDO1"  dev  ino  offset  oldLength  newLength  pathSize  oldSize  newSize
//   path  oldBytes  newBytes  checksum (FNV-1a 64 of everything before it)
// offset is where the changed range starts; oldBytes are the file's bytes of that range as far
// as the old file had them, newBytes the range as written. Named <pid>-<random>.journal.

constexpr std::string_view kJournalMagic = "RDZUNDO1";

struct Journal {
    uint64_t dev = 0, ino = 0, offset = 0, oldLength = 0, newLength = 0;
    std::string path, oldBytes, newBytes;
};

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool GetU64(std::string_view& in, uint64_t& v) {
    if (in.size() < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(8);
    return true;
}

std::string EncodeJournal(const Journal& j) {
    std::string out(kJournalMagic);
    for (uint64_t v : {j.dev, j.ino, j.offset, j.oldLength, j.newLength, uint64_t(j.path.size()),
                       uint64_t(j.oldBytes.size()), uint64_t(j.newBytes.size())}) {
        PutU64(out, v);
    }
    out += j.path;
    out += j.oldBytes;
    out += j.newBytes;
    PutU64(out, Fnv1a(out));
    return out;
}

bool DecodeJournal(std::string_view in, Journal& j) {
    if (in.size() < kJournalMagic.size() + 8 || in.substr(0, kJournalMagic.size()) != kJournalMagic) return false;
    std::string_view checked = in.substr(0, in.size() - 8);
    std::string_view tail = in.substr(in.size() - 8);
    uint64_t sum = 0;
    if (!GetU64(tail, sum) || sum != Fnv1a(checked)) return false;
    std::string_view p = checked.substr(kJournalMagic.size());
    uint64_t pathSize = 0, oldSize = 0, newSize = 0;
    if (!GetU64(p, j.dev) || !GetU64(p, j.ino) || !GetU64(p, j.offset) || !GetU64(p, j.oldLength) ||
        !GetU64(p, j.newLength) || !GetU64(p, pathSize) || !GetU64(p, oldSize) || !GetU64(p, newSize)) {
        return false;
    }
    if (pathSize > p.size() || oldSize > p.size() - pathSize || newSize != p.size() - pathSize - oldSize) return false;
    j.path.assign(p.substr(0, pathSize));
    j.oldBytes.assign(p.substr(pathSize, oldSize));
    j.newBytes.assign(p.substr(pathSize + oldSize));
    // The ranges lie within the lengths they were taken from.
    return !j.path.empty() && j.path[0] == '/' && j.offset <= j.oldLength &&
           j.oldBytes.size() <= j.oldLength - j.offset && j.offset <= j.newLength &&
           j.newBytes.size() <= j.newLength - j.offset;
}

enum class ReplayOutcome {
    Restored,  // the old bytes are back: the journal is done
    Dropped,   // the file is no longer the journalled one, or holds other bytes: journal stale
    Kept,      // could not be decided now (an error): try again later
    Missing,   // the file is not at its path (moved, unmounted): kept for when it comes back
    Foreign,   // the file belongs to another user: not restored, kept
};

bool SameInode(const struct stat& st, const Journal& j) {
    return uint64_t(st.st_dev) == j.dev && uint64_t(st.st_ino) == j.ino;
}

// Puts the journal's old bytes back when the file is still the one it was made for, belongs
// to the effective user and holds only old and new bytes in the range.
ReplayOutcome ReplayOne(const Journal& j) {
    // Looked at before it is opened: opening is not free of effects for everything a path
    // may name by now (a FIFO, a device).
    struct stat st;
    if (stat(j.path.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReplayOutcome::Missing : ReplayOutcome::Kept;
    }
    if (!SameInode(st, j) || !S_ISREG(st.st_mode)) return ReplayOutcome::Dropped;
    if (st.st_uid != geteuid()) return ReplayOutcome::Foreign;
    Fd fd(open(j.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return errno == ENOENT || errno == ENOTDIR ? ReplayOutcome::Missing : ReplayOutcome::Kept;
    if (fstat(fd.get(), &st) != 0) return ReplayOutcome::Kept;
    if (!SameInode(st, j) || !S_ISREG(st.st_mode)) return ReplayOutcome::Dropped;
    if (st.st_uid != geteuid()) return ReplayOutcome::Foreign;
    const uint64_t size = uint64_t(st.st_size);
    if (size < std::min(j.oldLength, j.newLength) || size > std::max(j.oldLength, j.newLength)) {
        return ReplayOutcome::Dropped;
    }
    const uint64_t end = std::min<uint64_t>(size, j.offset + j.newBytes.size());
    std::string now;
    if (end > j.offset && !ReadAt(fd.get(), j.offset, size_t(end - j.offset), now)) return ReplayOutcome::Kept;
    for (size_t i = 0; i < now.size(); ++i) {
        const bool isNew = now[i] == j.newBytes[i];
        const bool isOld = i < j.oldBytes.size() && now[i] == j.oldBytes[i];
        if (!isNew && !isOld) return ReplayOutcome::Dropped;
    }
    if (!WriteAt(fd.get(), j.offset, j.oldBytes)) return ReplayOutcome::Kept;
    if (size > j.oldLength && !Truncate(fd.get(), j.oldLength)) return ReplayOutcome::Kept;
    if (!Sync(fd.get())) return ReplayOutcome::Kept;
    return ReplayOutcome::Restored;
}

// Opens the journal folder if it may be trusted: a folder (not a link to one) of the
// effective user that nobody else may write into. Nothing there can then have been put by
// another user. An invalid Fd otherwise, with *missing telling whether it does not exist.
Fd OpenJournalFolder(const std::string& folder, bool* missing) {
    *missing = false;
    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) {
        *missing = errno == ENOENT;
        return dir;
    }
    struct stat st;
    if (fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
        return Fd();
    }
    return dir;
}

// A journal file this user wrote: a regular file of the effective user that nobody else may
// write, and no larger than any journal the writers make.
bool TrustedJournal(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0 &&
           uint64_t(st.st_size) <= MaxJournalBytes();
}

// Writes and syncs the journal (file and folder); its path, or "" when it cannot be written
// (no folder, a folder the replay would not trust, a full disk).
std::string WriteJournal(const Journal& j) {
    const std::string folder = JournalFolder();
    if (!MakeFolders(folder)) return {};
    bool missing = false;
    Fd dir = OpenJournalFolder(folder, &missing);
    if (!dir.valid()) {
        if (!missing) AddNotice(JournalNotice::Kind::UnsafeFolder, folder);
        return {};
    }
    const std::string bytes = EncodeJournal(j);
    if (bytes.size() > MaxJournalBytes()) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = WriterPart(RandomBits()) + ".journal";
        Fd fd(openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return {};
        }
        // A journal cut short by a death fails its checksum and is dropped; the target has
        // not been touched by then.
        const auto syncFolder = [&] {
            BeforeMutation("fsync-dir");
            return fsync(dir.get()) == 0;
        };
        if (WriteAt(fd.get(), 0, bytes) && Sync(fd.get()) && syncFolder()) return folder + "/" + name;
        fd = Fd();
        unlinkat(dir.get(), name.c_str(), 0);
        return {};
    }
    return {};
}

void RemoveJournal(const std::string& path) {
    BeforeMutation("unlink-journal");
    unlink(path.c_str());
    SyncFolder(FolderOf(path));
}

// Replays the journal name in the trusted folder dir (its path folder). Returns whether a
// file was restored; removes the journal when it is done or stale, and leaves it (with a
// notice where the user should know) otherwise.
bool ReplayEntry(int dir, const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    struct stat seen;
    if (fstatat(dir, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!TrustedJournal(seen)) {
        AddNotice(JournalNotice::Kind::Untrusted, path);
        return false;
    }
    Fd fd(openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || fstat(fd.get(), &st) != 0) return false;
    if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino || !TrustedJournal(st)) {
        AddNotice(JournalNotice::Kind::Untrusted, path);
        return false;
    }
    std::string bytes;
    if (!ReadAt(fd.get(), 0, size_t(st.st_size), bytes)) return false;
    fd = Fd();
    auto remove = [&] {
        BeforeMutation("unlink-journal");
        unlinkat(dir, name.c_str(), 0);
        BeforeMutation("fsync-dir");
        fsync(dir);
    };
    Journal j;
    // A journal that does not decode was cut short by its writer's death, before the file
    // was touched.
    if (!DecodeJournal(bytes, j)) {
        remove();
        return false;
    }
    switch (ReplayOne(j)) {
        case ReplayOutcome::Restored: remove(); return true;
        case ReplayOutcome::Dropped: remove(); return false;
        case ReplayOutcome::Kept: return false;
        case ReplayOutcome::Foreign: AddNotice(JournalNotice::Kind::ForeignTarget, path, j.path); return false;
        case ReplayOutcome::Missing: {
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            if (now.tv_sec - st.st_mtim.tv_sec >= kStaleJournalAge) {
                AddNotice(JournalNotice::Kind::TargetMissing, path, j.path);
            }
            return false;
        }
    }
    return false;
}

// ---- the ways of changing a file ----------------------------------------------------------

// newBytes[from, to] (inclusive) lie within one aligned block of the file: one pwrite from a
// buffer inside one memory page, so that the kernel copies it in one go.
bool WriteOneBlock(int fd, const struct stat& st, uint64_t at, std::string_view bytes, Report* report) {
    static_assert(kAtomicBlock <= 4096, "the source buffer must fit one memory page");
    struct PageFree {
        void operator()(char* p) const { free(p); }
    };
    std::unique_ptr<char, PageFree> page(static_cast<char*>(aligned_alloc(4096, 4096)));
    if (!page) return Fail(report, Failure::Io, ENOMEM);
    memcpy(page.get(), bytes.data(), bytes.size());
    BeforeMutation("write");
    ssize_t w;
    do {
        w = pwrite(fd, page.get(), bytes.size(), static_cast<off_t>(at));
    } while (w < 0 && errno == EINTR);
    if (w != static_cast<ssize_t>(bytes.size())) {
        const int error = w < 0 ? errno : ENOSPC;
        // A short append (full disk, size limit) must not leave a partial tail behind; a short
        // overwrite within one block is not possible short of an I/O error.
        if (w > 0 && at + uint64_t(w) > uint64_t(st.st_size) && Truncate(fd, uint64_t(st.st_size))) Sync(fd);
        return Fail(report, Failure::Io, error);
    }
    if (!Sync(fd)) return Fail(report, Failure::Io, errno);
    if (report) report->way = Way::InPlace;
    return true;
}

enum class JournalledOutcome { Written, NoJournal, Failed };

JournalledOutcome WriteJournalled(int fd, const Journal& j, Report* report) {
    const std::string journal = WriteJournal(j);
    if (journal.empty()) return JournalledOutcome::NoJournal;
    if (WriteAt(fd, j.offset, j.newBytes) && Sync(fd)) {
        RemoveJournal(journal);
        if (report) report->way = Way::Journalled;
        return JournalledOutcome::Written;
    }
    const int error = errno;
    // Put the old bytes back now rather than leaving it to a later replay.
    if (ReplayOne(j) == ReplayOutcome::Restored) RemoveJournal(journal);
    Fail(report, Failure::Io, error);
    return JournalledOutcome::Failed;
}

// Fills the temporary file, syncs it and renames it over target. On failure the temporary
// file is removed and target is untouched.
bool FillAndCommit(Fd temp, const std::string& tempPath, const std::string& target,
                   const std::function<bool(Sink&)>& produce, Report* report) {
    auto fail = [&](int error) {
        temp = Fd();
        BeforeMutation("unlink");
        unlink(tempPath.c_str());
        return Fail(report, Failure::Io, error);
    };
    Sink sink(temp.get());
    if (!produce(sink)) return fail(errno ? errno : EIO);
    if (!Sync(temp.get())) return fail(errno);
    BeforeMutation("close");
    if (close(temp.release()) != 0) return fail(errno);
    int error = 0;
    // The new content is in place once the rename is done; a failing folder sync after it
    // cannot undo that, so it is not reported as a failure.
    if (!RenameDurably(tempPath, target, &error)) return fail(error);
    if (report) report->way = Way::Replaced;
    return true;
}

Failure CreateFailure(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? Failure::FolderNotWritable : Failure::Io;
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
    // A change a dead writer left half-done is undone before the file is read for another.
    ReplayJournals();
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
        ssize_t w = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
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

bool ChangeBytes(const std::string& target, int fd, uint64_t offset, std::string_view newBytes, Report* report,
                 const std::string* oldBytes) {
    if (report) *report = Report();
    struct stat st;
    if (fstat(fd, &st) != 0) return Fail(report, Failure::Io, errno);
    if (!S_ISREG(st.st_mode)) return Fail(report, Failure::NotRegular, 0);
    const uint64_t length = uint64_t(st.st_size);
    if (offset > length) return Fail(report, Failure::Io, EINVAL);

    const size_t present = static_cast<size_t>(std::min<uint64_t>(newBytes.size(), length - offset));
    std::string readOld;
    if (!oldBytes || oldBytes->size() < present) {
        if (!ReadAt(fd, offset, present, readOld)) return Fail(report, Failure::Io, errno ? errno : EIO);
        oldBytes = &readOld;
    }
    const std::string_view old = std::string_view(*oldBytes).substr(0, present);

    // The changed range [first, last]; bytes beyond the old end always count as changed.
    size_t first = 0;
    while (first < present && old[first] == newBytes[first]) ++first;
    if (first == newBytes.size()) {
        if (report) report->way = Way::Unchanged;
        return true;
    }
    size_t last = newBytes.size() - 1;
    if (last < present) {
        while (last > first && old[last] == newBytes[last]) --last;
    }
    const uint64_t from = offset + first, to = offset + last;
    if (from / kAtomicBlock == to / kAtomicBlock) {
        return WriteOneBlock(fd, st, from, newBytes.substr(first, last - first + 1), report);
    }

    const bool folderWritable = FolderWritable(target);
    // A replay restores only files of the effective user, so only those are journalled; and
    // no journal is larger than the largest tag.
    const bool journalable = st.st_uid == geteuid() && last - first + 1 <= kMaxTagBytes;
    if (journalable && (st.st_nlink > 1 || !OwnerKeepable(st) || !folderWritable)) {
        Journal j;
        j.dev = uint64_t(st.st_dev);
        j.ino = uint64_t(st.st_ino);
        j.offset = from;
        j.oldLength = length;
        j.newLength = std::max<uint64_t>(length, offset + newBytes.size());
        j.path = target;
        j.oldBytes.assign(old.substr(first, std::min(last + 1, present) - first));
        j.newBytes.assign(newBytes.substr(first, last - first + 1));
        const JournalledOutcome outcome = WriteJournalled(fd, j, report);
        if (outcome == JournalledOutcome::Written) return true;
        if (outcome == JournalledOutcome::Failed) return false;
    }
    // No journal (another user's file, or its folder cannot be made or is full): a new file
    // is the only safe way left, and it is reported with what it could not keep.
    if (!folderWritable) return Fail(report, Failure::FolderNotWritable, EACCES);
    return Replace(
        target,
        [&](Sink& sink) {
            return sink.CopyFrom(fd, 0, offset) && sink.Write(newBytes) &&
                   (offset + newBytes.size() >= length ||
                    sink.CopyFrom(fd, offset + newBytes.size(), length - offset - newBytes.size()));
        },
        report);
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

bool Replace(const std::string& target, const std::function<bool(Sink&)>& produce, Report* report) {
    if (report) *report = Report();
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return Fail(report, errno == ENOENT ? Failure::NotRegular : Failure::Io, errno);
    if (!S_ISREG(st.st_mode)) return Fail(report, Failure::NotRegular, 0);

    RemoveStaleTemporaries(target);
    std::string tempPath;
    int error = 0;
    Fd temp = CreateTemporary(target, tempPath, error);
    if (!temp.valid()) return Fail(report, CreateFailure(error), error);

    // Owner first: changing it clears set-id bits, which the chmod below then restores.
    // Only root (or the owner for a group it belongs to) may do this; otherwise the new file
    // belongs to the writer, as any file it creates would, and that is reported.
    if (fchown(temp.get(), st.st_uid, st.st_gid) != 0) {
        (void)fchown(temp.get(), static_cast<uid_t>(-1), st.st_gid);
    }
    struct stat made;
    const bool ownerKept = fstat(temp.get(), &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid;
    if (fchmod(temp.get(), st.st_mode & 07777) != 0) {
        error = errno;
        temp = Fd();
        unlink(tempPath.c_str());
        return Fail(report, Failure::Io, error);
    }
    // After the mode: an access ACL sets the group bits, which the old file's mode matches.
    const bool attributesKept = CopyAttributes(target, temp.get());
    if (!FillAndCommit(std::move(temp), tempPath, target, produce, report)) return false;
    if (report) {
        report->splitHardLink = st.st_nlink > 1;
        report->ownerNotKept = !ownerKept;
        report->attributesNotKept = !attributesKept;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, Report* report) {
    const auto produce = [&](Sink& sink) { return sink.Write(bytes); };
    const std::string existing = ResolveTarget(path);
    if (!existing.empty()) return Replace(existing, produce, report);

    // A new file (or a dangling link, which the new file replaces): the permissions any
    // newly created file gets.
    if (report) *report = Report();
    RemoveStaleTemporaries(path);
    std::string tempPath;
    int error = 0;
    Fd temp = CreateTemporary(path, tempPath, error);
    if (!temp.valid()) return Fail(report, CreateFailure(error), error);
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(temp.get(), 0666 & ~mask) != 0) {
        error = errno;
        temp = Fd();
        unlink(tempPath.c_str());
        return Fail(report, Failure::Io, error);
    }
    return FillAndCommit(std::move(temp), tempPath, path, produce, report);
}

bool RenameDurably(const std::string& from, const std::string& to, int* err, RenameMode mode) {
    if (err) *err = 0;
    auto failed = [&](int error) {
        if (err) *err = error;
        return false;
    };
    BeforeMutation("rename");
    if (mode == RenameMode::Replace) {
        if (rename(from.c_str(), to.c_str()) != 0) return failed(errno);
    } else if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return failed(errno);
        // No RENAME_NOREPLACE here: a hard link fails when the target exists, and only once
        // it stands is the old name removed.
        if (link(from.c_str(), to.c_str()) != 0) return failed(errno);
        if (unlink(from.c_str()) != 0) {
            const int error = errno;
            unlink(to.c_str());
            return failed(error);
        }
    }
    const int error = SyncFolders(to, from);
    if (err) *err = error;
    return true;
}

int SyncFolders(const std::string& a, const std::string& b) {
    const std::string folderA = FolderOf(a), folderB = FolderOf(b);
    int error = SyncFolder(folderA);
    if (folderB != folderA) {
        const int errorB = SyncFolder(folderB);
        if (error == 0) error = errorB;
    }
    return error;
}

int RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string stem = TempStem(target);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return 0;
    const pid_t self = getpid();
    int removed = 0;
    while (const dirent* entry = readdir(dir.get())) {
        std::string_view name(entry->d_name);
        if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) continue;
        const std::optional<Writer> writer = TempWriter(name.substr(stem.size()));
        if (!writer || writer->pid == self || !WriterGone(*writer)) continue;
        BeforeMutation("unlink-stale");
        if (unlinkat(dirfd(dir.get()), entry->d_name, 0) == 0) ++removed;
    }
    return removed;
}

std::string JournalFolder() {
    // The environment is read once: the folder must not move while the program runs.
    static const std::string defaultFolder = [] {
        const char* state = getenv("XDG_STATE_HOME");
        if (state && state[0] == '/') return std::string(state) + "/redoz3uduruv/journal";
        const char* home = getenv("HOME");
        if (home && home[0] == '/') return std::string(home) + "/.local/state/redoz3uduruv/journal";
        return std::string();
    }();
    std::lock_guard<std::mutex> lock(g_journalMutex);
    return g_journalFolder.empty() ? defaultFolder : g_journalFolder;
}

void SetJournalFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journalFolder = folder;
}

int ReplayJournals() {
    const std::string folder = JournalFolder();
    if (folder.empty()) return 0;
    // The file analysis calls this for every file: a folder whose change time is the one it
    // had when it was last found without journals is not read again.
    struct stat folderStat;
    if (lstat(folder.c_str(), &folderStat) != 0) return 0;
    const FolderStamp stamp{folder, folderStat.st_dev, folderStat.st_ino, folderStat.st_ctim.tv_sec,
                            folderStat.st_ctim.tv_nsec};
    {
        std::lock_guard<std::mutex> lock(g_journalMutex);
        if (g_emptyJournalFolder == stamp) return 0;
    }
    bool missing = false;
    Fd dirFd = OpenJournalFolder(folder, &missing);
    if (!dirFd.valid()) {
        if (!missing) AddNotice(JournalNotice::Kind::UnsafeFolder, folder);
        return 0;
    }
    std::vector<std::string> names;
    bool anyJournal = false;
    {
        const int listFd = dup(dirFd.get());
        std::unique_ptr<DIR, int (*)(DIR*)> dir(listFd >= 0 ? fdopendir(listFd) : nullptr, closedir);
        if (!dir) {
            if (listFd >= 0) close(listFd);
            return 0;
        }
        while (const dirent* entry = readdir(dir.get())) {
            std::string_view name(entry->d_name);
            constexpr std::string_view kSuffix = ".journal";
            if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) continue;
            const std::optional<Writer> writer = ParseWriter(name.substr(0, name.size() - kSuffix.size()));
            if (!writer) continue;
            anyJournal = true;
            // A live writer's journal belongs to a change still in progress.
            if (!WriterGone(*writer)) continue;
            names.emplace_back(name);
        }
    }
    if (!anyJournal) {
        // File-system clocks may tick coarsely: a journal made within the same tick as the
        // stamp could leave it unchanged, so a stamp less than a second old is not trusted.
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec - stamp.sec >= 2) {
            std::lock_guard<std::mutex> lock(g_journalMutex);
            g_emptyJournalFolder = stamp;
        }
        return 0;
    }
    int restored = 0;
    for (const std::string& name : names) {
        // One journal that cannot be handled (memory for a large one) must not stop the
        // others, nor the program that asked.
        try {
            if (ReplayEntry(dirFd.get(), folder, name)) ++restored;
        } catch (const std::bad_alloc&) {
            AddNotice(JournalNotice::Kind::Untrusted, folder + "/" + name);
        }
    }
    return restored;
}

uint64_t MaxJournalBytes() {
    // Magic, eight numbers, the path, the old and the new range, the checksum.
    return kJournalMagic.size() + 8 * 8 + PATH_MAX + 2 * kMaxTagBytes + 8;
}

void SetJournalNoticeHook(JournalNoticeHook hook) { g_noticeHook.store(hook); }

std::vector<JournalNotice> TakeJournalNotices() {
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    std::vector<JournalNotice> out;
    out.swap(g_notices);
    return out;
}

}  // namespace safefile
