// The undo journal's replay against journals it must not believe, journals whose file is away,
// and the order and choice of the writers' operations, seen through the mutation hook.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "WriterTestFiles.h"
#include "mp3/SafeFile.h"

using namespace writertest;
using Kind = safefile::JournalNotice::Kind;

namespace {

// ---- journals made by hand, as another user could make them -------------------------------

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A well-formed journal that puts oldBytes back at offset of the file at path (which must
// exist: its device and inode are taken), the file having grown from oldLength to its size.
std::string MakeJournal(const std::string& path, uint64_t offset, const std::string& oldBytes, uint64_t oldLength) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    const std::string now = ReadAll(path);
    const std::string newBytes = now.substr(offset, std::min<size_t>(now.size() - offset, 64));
    std::string out = "RDZUNDO1";
    for (uint64_t v : {uint64_t(st.st_dev), uint64_t(st.st_ino), offset, oldLength, uint64_t(now.size()),
                       uint64_t(path.size()), uint64_t(oldBytes.size()), uint64_t(newBytes.size())}) {
        PutU64(out, v);
    }
    out += path + oldBytes + newBytes;
    PutU64(out, Fnv1a(out));
    return out;
}

pid_t DeadPid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

uint64_t OwnPidNamespace() {
    struct stat st {};
    return stat("/proc/self/ns/pid", &st) == 0 ? uint64_t(st.st_ino) : 0;
}

std::string OwnBoot() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    in >> id;
    return id.substr(0, 8);
}

// A boot id that is not this boot's (nor 0, which stands for one that could not be read).
std::string OtherBoot() {
    std::string other = OwnBoot();
    other[7] = other[7] == '1' ? '2' : '1';
    return other;
}

std::vector<Kind> Kinds(const std::vector<safefile::JournalNotice>& notices) {
    std::vector<Kind> kinds;
    for (const auto& n : notices) kinds.push_back(n.kind);
    return kinds;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A victim file holding "new" bytes, and the folders a replay looks at.
struct Scene {
    TempDir dir;
    std::string folder = dir.file("journal");
    std::string victim = dir.file("victim.txt");
    std::string original = "first line of the victim\n" + std::string(5000, 'o');
    std::string journalName = std::to_string(DeadPid()) + "-0badf00d.journal";

    Scene() {
        mkdir(folder.c_str(), 0700);
        // The victim as a dead writer would have left it: grown and overwritten at the start.
        WriteAll(victim, "EVIL" + original.substr(4) + "tail");
        WriteAll(journal(), MakeJournal(victim, 0, original.substr(0, 4), original.size()));
        chmod(journal().c_str(), 0600);
        safefile::SetJournalFolder(folder);
        safefile::TakeJournalNotices();
    }
    ~Scene() { safefile::SetJournalFolder(""); }
    std::string journal() const { return folder + "/" + journalName; }
    bool restored() const { return ReadAll(victim) == original; }
};

// A journal is believed only when this user alone could have written it, in a folder of this
// user that nobody else may write into, and only for a file of this user. Everything else is
// left as it is (file and journal) and reported once; a hostile entry does not stop the
// journals after it, and neither hangs nor exhausts memory.
TEST(JournalTrust, ReplayBelievesOnlyThisUsersJournals) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    struct Case {
        const char* name;
        std::function<void(Scene&)> setup;
        bool restored;
        std::vector<Kind> notices;
        bool journalLeft;
    };
    const Case cases[] = {
        {"this user's journal", [](Scene&) {}, true, {}, false},
        {"journal of another owner",
         [](Scene& s) { ASSERT_EQ(chown(s.journal().c_str(), 65534, 65534), 0); },
         false,
         {Kind::Untrusted},
         true},
        {"journal writable by others", [](Scene& s) { ASSERT_EQ(chmod(s.journal().c_str(), 0666), 0); }, false,
         {Kind::Untrusted}, true},
        {"journal is a link to one",
         [](Scene& s) {
             const std::string real = s.dir.file("elsewhere.journal");
             ASSERT_EQ(rename(s.journal().c_str(), real.c_str()), 0);
             ASSERT_EQ(symlink(real.c_str(), s.journal().c_str()), 0);
         },
         false,
         {Kind::Untrusted},
         true},
        {"folder mode 0777", [](Scene& s) { ASSERT_EQ(chmod(s.folder.c_str(), 0777), 0); }, false,
         {Kind::UnsafeFolder}, true},
        {"folder of another owner", [](Scene& s) { ASSERT_EQ(chown(s.folder.c_str(), 65534, 65534), 0); }, false,
         {Kind::UnsafeFolder}, true},
        {"folder is a link to one",
         [](Scene& s) {
             const std::string link = s.dir.file("journal-link");
             ASSERT_EQ(symlink(s.folder.c_str(), link.c_str()), 0);
             safefile::SetJournalFolder(link);
         },
         false,
         {Kind::UnsafeFolder},
         true},
        {"file of another owner (a root-only file of theirs, say)",
         [](Scene& s) {
             ASSERT_EQ(chown(s.victim.c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod(s.victim.c_str(), 0600), 0);
         },
         false,
         {Kind::ForeignTarget},
         true},
        {"another user's journal for a file this program never opened",
         [](Scene& s) {
             // Named as the current version names journals, for a writer that is gone.
             const std::string planted = s.folder + "/" + std::to_string(DeadPid()) + "-0badf00d-" +
                                         std::to_string(OwnPidNamespace()) + "-" + OwnBoot() + ".journal";
             ASSERT_EQ(rename(s.journal().c_str(), planted.c_str()), 0);
             s.journalName = planted.substr(s.folder.size() + 1);
             ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod(s.folder.c_str(), 0777), 0);
             ASSERT_EQ(chown(s.folder.c_str(), 65534, 65534), 0);
         },
         false,
         {Kind::UnsafeFolder},
         true},
        {"a FIFO before it",
         [](Scene& s) {
             ASSERT_EQ(mkfifo((s.folder + "/" + std::to_string(DeadPid()) + "-00000001.journal").c_str(), 0600), 0);
         },
         true,
         {Kind::Untrusted},
         false},
        {"a 64 GiB sparse journal before it",
         [](Scene& s) {
             const std::string huge = s.folder + "/" + std::to_string(DeadPid()) + "-00000002.journal";
             WriteAll(huge, "RDZUNDO1");
             ASSERT_EQ(chmod(huge.c_str(), 0600), 0);
             ASSERT_EQ(truncate(huge.c_str(), off_t(64) << 30), 0);
         },
         true,
         {Kind::Untrusted},
         false},
        {"a journal larger than any the writers make",
         [](Scene& s) {
             ASSERT_EQ(truncate(s.journal().c_str(), off_t(safefile::MaxJournalBytes() + 1)), 0);
         },
         false,
         {Kind::Untrusted},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.setup(s);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(safefile::ReplayJournals(), c.restored ? 1 : 0);
        EXPECT_EQ(s.restored(), c.restored);
        EXPECT_EQ(Exists(s.journal()), c.journalLeft);
        EXPECT_EQ(Kinds(safefile::TakeJournalNotices()), c.notices);
        // Once per journal and process: asking again neither restores nor reports anything.
        EXPECT_EQ(safefile::ReplayJournals(), 0);
        EXPECT_TRUE(safefile::TakeJournalNotices().empty());
        EXPECT_EQ(s.restored(), c.restored);
    }
}

// A journal whose file is not where it was (a renamed folder, a drive mounted elsewhere) is
// kept until the file comes back, and then replayed; an old one is reported once meanwhile.
// It is dropped only when its path names another file.
TEST(JournalTrust, JournalWaitsForItsMissingFile) {
    Scene s;
    const std::string away = s.dir.file("moved away.txt");
    ASSERT_EQ(rename(s.victim.c_str(), away.c_str()), 0);
    EXPECT_EQ(safefile::ReplayJournals(), 0);
    EXPECT_TRUE(Exists(s.journal()));
    EXPECT_TRUE(safefile::TakeJournalNotices().empty()) << "a young journal waits quietly";

    // Forty days later the file is still away: reported once, still kept.
    const timespec old[2] = {{time(nullptr) - 40 * 86400, 0}, {time(nullptr) - 40 * 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, s.journal().c_str(), old, 0), 0);
    EXPECT_EQ(safefile::ReplayJournals(), 0);
    const auto notices = safefile::TakeJournalNotices();
    ASSERT_EQ(Kinds(notices), std::vector<Kind>{Kind::TargetMissing});
    EXPECT_EQ(notices[0].path, s.journal());
    EXPECT_EQ(notices[0].target, s.victim);
    EXPECT_EQ(safefile::ReplayJournals(), 0);
    EXPECT_TRUE(safefile::TakeJournalNotices().empty());
    EXPECT_TRUE(Exists(s.journal()));

    // Back in its place: restored.
    ASSERT_EQ(rename(away.c_str(), s.victim.c_str()), 0);
    EXPECT_EQ(safefile::ReplayJournals(), 1);
    EXPECT_TRUE(s.restored());
    EXPECT_FALSE(Exists(s.journal()));

    // Another file at the path: the journal is stale and goes, the file stays as it is.
    Scene t;
    ASSERT_EQ(rename(t.victim.c_str(), t.dir.file("away").c_str()), 0);
    WriteAll(t.victim, "someone else's file");
    EXPECT_EQ(safefile::ReplayJournals(), 0);
    EXPECT_FALSE(Exists(t.journal()));
    EXPECT_EQ(ReadAll(t.victim), "someone else's file");
}

// Whether a journal's writer is gone, by its name: the names of earlier versions by their pid;
// the current ones also by boot and pid namespace. A writer in another pid namespace (a
// container sharing the folder) cannot be asked and counts as alive; one of an earlier boot
// is gone whatever its pid now names.
TEST(JournalTrust, WriterInAnotherPidNamespaceCountsAsAlive) {
    const std::string dead = std::to_string(DeadPid()), live = std::to_string(getppid());
    const std::string ns = std::to_string(OwnPidNamespace()), otherNs = std::to_string(OwnPidNamespace() + 1);
    struct Case {
        std::string writer;
        bool gone;
    };
    const Case cases[] = {
        {dead + "-0badf00d", true},
        {live + "-0badf00d", false},
        {dead + "-0badf00d-" + ns + "-" + OwnBoot(), true},
        {live + "-0badf00d-" + ns + "-" + OwnBoot(), false},
        {dead + "-0badf00d-" + otherNs + "-" + OwnBoot(), false},
        {live + "-0badf00d-" + otherNs + "-" + OtherBoot(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        {
            Scene s;
            ASSERT_EQ(rename(s.journal().c_str(), (s.folder + "/" + c.writer + ".journal").c_str()), 0);
            EXPECT_EQ(safefile::ReplayJournals(), c.gone ? 1 : 0);
            EXPECT_EQ(s.restored(), c.gone);
        }
        TempDir dir;
        const std::string path = dir.file("song.mp3"), temp = dir.file(".song.mp3." + c.writer + ".tmp");
        WriteAll(path, "old");
        WriteAll(temp, "half");
        ASSERT_TRUE(safefile::WriteWholeFile(path, "new"));
        EXPECT_EQ(Exists(temp), !c.gone);
    }
    // What this process writes carries its own namespace and boot.
    TempDir dir;
    const std::string path = dir.file("a"), ownPrefix = ".a." + std::to_string(getpid()) + "-";
    WriteAll(path, "old");
    static std::string seen;
    seen.clear();
    safefile::SetMutationHook([](const char* op) {
        if (std::string_view(op) != "rename") return;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(seen)))
            if (e.path().filename().string()[0] == '.') seen = e.path().filename().string();
    });
    seen = dir.path();
    ASSERT_TRUE(safefile::WriteWholeFile(path, "new"));
    safefile::SetMutationHook(nullptr);
    EXPECT_EQ(seen.substr(0, ownPrefix.size()), ownPrefix);
    EXPECT_EQ(seen.substr(seen.size() - (ns.size() + 1 + 8 + 4)), ns + "-" + OwnBoot() + ".tmp");
}

// A writer that really runs in a pid namespace of its own (pid 1 there) while its temporary
// file is still open: the name carries that namespace, and a write of the same file from here
// leaves the file alone.
TEST(JournalTrust, TemporaryOfAWriterInItsOwnPidNamespaceIsKept) {
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteAll(path, "old");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t outer = fork();
    if (outer == 0) {
        if (unshare(CLONE_NEWPID) != 0) _exit(77);
        const pid_t inner = fork();
        if (inner == 0) {
            static int readyFd, releaseFd;
            readyFd = ready[1];
            releaseFd = release[0];
            // Stops before the rename, with the temporary file written, until released.
            safefile::SetMutationHook([](const char* op) {
                if (std::string_view(op) != "rename") return;
                char c = 'r';
                (void)!write(readyFd, &c, 1);
                (void)!read(releaseFd, &c, 1);
            });
            _exit(safefile::WriteWholeFile(path, "from the namespace") ? 0 : 1);
        }
        int status = 0;
        waitpid(inner, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    if (read(ready[0], &c, 1) != 1) {
        int status = 0;
        waitpid(outer, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no new pid namespace here";
        FAIL() << "the writer in the namespace did not get to its rename";
    }
    std::string temp;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string()[0] == '.') temp = e.path().filename().string();
    EXPECT_EQ(temp.rfind(".song.mp3.1-", 0), 0u) << temp;
    EXPECT_EQ(temp.find("-" + std::to_string(OwnPidNamespace()) + "-"), std::string::npos) << temp;
    EXPECT_TRUE(safefile::WriteWholeFile(path, "from here"));
    EXPECT_TRUE(Exists(dir.file(temp))) << "a live writer's temporary file was taken as dead";
    (void)!write(release[1], &c, 1);
    int status = 0;
    waitpid(outer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(path), "from the namespace");
    close(ready[0]);
    close(release[1]);
}

// ---- what the writers do, in which order ---------------------------------------------------

std::vector<std::string> g_operations;

void RecordOperation(const char* operation) {
    if (g_operations.empty() || g_operations.back() != operation) g_operations.emplace_back(operation);
}

std::string Joined(const std::vector<std::string>& ops) {
    std::string out;
    for (const auto& op : ops) out += (out.empty() ? "" : " ") + op;
    return out;
}

struct Change {
    safefile::Report report;
    std::string ops;  // the operations in order, a run of one kind counted once
    bool ok = false;
};

// ChangeBytes on path (opened for update) with the operations it makes recorded.
Change RecordChange(const std::string& path, uint64_t offset, const std::string& bytes) {
    Change c;
    safefile::Fd fd = safefile::OpenForUpdate(path);
    EXPECT_TRUE(fd.valid());
    g_operations.clear();
    safefile::SetMutationHook(RecordOperation);
    c.ok = safefile::ChangeBytes(safefile::ResolveTarget(path), fd.get(), offset, bytes, &c.report);
    safefile::SetMutationHook(nullptr);
    c.ops = Joined(g_operations);
    return c;
}

// Power loss keeps its promise only in this order: a new file's data is synced before the
// rename and its folder after it; a journal (and its folder entry) is durable before the
// file's first byte changes, and the file is synced before the journal goes.
TEST(WriteOrder, DataIsSyncedBeforeItIsNamedAndTheFolderAfter) {
    struct Case {
        const char* name;
        bool hardLink;
        uint64_t offset;
        size_t length;
        safefile::Way way;
        const char* ops;
    };
    const Case cases[] = {
        {"one block", false, 100, 10, safefile::Way::InPlace, "write fsync"},
        {"new file", false, 4000, 200, safefile::Way::Replaced, "write fsync close rename fsync-dir"},
        {"journalled", true, 4000, 200, safefile::Way::Journalled,
         "write fsync fsync-dir write fsync unlink-journal fsync-dir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        safefile::SetJournalFolder(dir.file("journal"));
        const std::string path = dir.file("f");
        const std::string original(3 * 4096, 'a');
        WriteAll(path, original);
        if (c.hardLink) {
            ASSERT_EQ(link(path.c_str(), dir.file("g").c_str()), 0);
        }
        const Change ch = RecordChange(path, c.offset, std::string(c.length, 'b'));
        EXPECT_TRUE(ch.ok);
        EXPECT_EQ(ch.report.way, c.way);
        EXPECT_EQ(ch.ops, c.ops);
        std::string expected = original;
        expected.replace(c.offset, c.length, std::string(c.length, 'b'));
        EXPECT_TRUE(ReadAll(path) == expected);
        safefile::SetJournalFolder("");
    }
}

// A change is written in place with one write only when every changed byte lies in one 4 KiB
// block of the file; one byte across a boundary, or an append that crosses one, is not.
TEST(WriteOrder, OneWriteInPlaceOnlyWithinOneBlock) {
    struct Case {
        uint64_t offset;
        size_t length;
        safefile::Way way;
    };
    constexpr uint64_t kFile = 3 * 4096;
    const Case cases[] = {
        {0, 1, safefile::Way::InPlace},           {4095, 1, safefile::Way::InPlace},
        {4095, 2, safefile::Way::Replaced},       {4096, 4096, safefile::Way::InPlace},
        {4096, 4097, safefile::Way::Replaced},    {4095, 4096, safefile::Way::Replaced},
        {4000, 96, safefile::Way::InPlace},       {4000, 97, safefile::Way::Replaced},
        {8191, 1, safefile::Way::InPlace},        {8191, 2, safefile::Way::Replaced},
        {kFile, 100, safefile::Way::InPlace},     {kFile - 10, 10, safefile::Way::InPlace},
        {kFile - 10, 11, safefile::Way::Replaced}, {kFile + 4000, 100, safefile::Way::Replaced},
        {kFile + 4090, 7, safefile::Way::Replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " + " + std::to_string(c.length));
        TempDir dir;
        const std::string path = dir.file("f");
        std::string original(kFile, 'a');
        WriteAll(path, original);
        // An offset past the end: the bytes up to it are unchanged ones, then the new ones.
        const uint64_t at = std::min(c.offset, kFile);
        const std::string bytes = std::string(c.offset - at, 'a') + std::string(c.length, 'b');
        const Change ch = RecordChange(path, at, bytes);
        EXPECT_TRUE(ch.ok);
        EXPECT_EQ(ch.report.way, c.way);
        if (c.way == safefile::Way::InPlace) {
            EXPECT_EQ(ch.ops, "write fsync");
        }
        original.resize(std::max<uint64_t>(kFile, at + bytes.size()), 'a');
        original.replace(at, bytes.size(), bytes);
        EXPECT_TRUE(ReadAll(path) == original);
    }
}

// A journalled change that lengthened the file, killed after the file was written: the replay
// puts the old bytes back and cuts the file to its old length.
TEST(WriteOrder, ReplayCutsAGrownFileBack) {
    TempDir dir;
    safefile::SetJournalFolder(dir.file("journal"));
    const std::string path = dir.file("f");
    const std::string original(5000, 'a');
    WriteAll(path, original);
    ASSERT_EQ(link(path.c_str(), dir.file("second name").c_str()), 0);  // keeps it in place
    pid_t pid = fork();
    if (pid == 0) {
        safefile::SetMutationHook([](const char* op) {
            if (std::string_view(op) == "unlink-journal") raise(SIGKILL);
        });
        safefile::Fd fd = safefile::OpenForUpdate(path);
        safefile::Report report;
        safefile::ChangeBytes(path, fd.get(), 4000, std::string(2000, 'b'), &report);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(ReadAll(path).size(), 6000u) << "killed after the file grew";
    EXPECT_EQ(safefile::ReplayJournals(), 1);
    EXPECT_TRUE(ReadAll(path) == original);
    safefile::SetJournalFolder("");
}

// ---- what a new file keeps ----------------------------------------------------------------

// A replaced file keeps the old one's extended attributes: a user attribute and a POSIX ACL.
TEST(WriteOrder, ReplacedFileKeepsExtendedAttributes) {
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteAll(path, "old content");
    if (setxattr(path.c_str(), "user.rating", "5", 1, 0) != 0) GTEST_SKIP() << "no user attributes here";
    // user::rw- user:65534:r-- group::r-- mask::r-- other::---, in the kernel's form.
    std::string acl;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) acl += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (auto [tag, perm, id] : {std::tuple{0x01u, 6u, ~0u}, {0x02u, 4u, 65534u}, {0x04u, 4u, ~0u},
                                 {0x10u, 4u, ~0u}, {0x20u, 0u, ~0u}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    const bool withAcl = setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    safefile::Report report;
    ASSERT_TRUE(safefile::WriteWholeFile(path, "new content", &report));
    EXPECT_EQ(report.way, safefile::Way::Replaced);
    EXPECT_FALSE(report.attributesNotKept);
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.rating", value, sizeof value), 1);
    EXPECT_EQ(value[0], '5');
    if (withAcl) {
        std::string got(acl.size(), '\0');
        EXPECT_EQ(getxattr(path.c_str(), "system.posix_acl_access", got.data(), got.size()), ssize_t(acl.size()));
        EXPECT_TRUE(got == acl);
    }
}

}  // namespace
