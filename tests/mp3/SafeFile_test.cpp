#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "SafeWriteFixtures.h"
#include "WriterTestFiles.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/SafeFile.h"

using namespace writertest;

namespace {

int g_mutations = 0;
int g_killAt = 0;

void KillAtChosenMutation(const char*) {
    if (++g_mutations == g_killAt) raise(SIGKILL);
}

struct CrashCase {
    const char* name;
    std::function<bool(const std::string& path)> write;  // true when the write reported success
    bool v1AcrossBlocks = false;  // the file's ID3v1 tag straddles a 4 KiB boundary
};

// A file with a v2.3 tag with 200 bytes of padding, an ID3v1 tag, and 800 KB of audio (so
// that a rewrite takes several write calls).
std::string Original() {
    std::string frames = "TIT2" + std::string("\0\0\0\x04\0\0\0old", 11);
    std::string tag = "ID3" + std::string("\x03\0\0", 3) + EncodeSyncsafe(static_cast<uint32_t>(frames.size() + 200)) +
                      frames + std::string(200, '\0');
    std::string v1 = "TAG" + std::string(125, ' ');
    return tag + MakeAudio(2000, 3) + v1;
}

// Original() with the audio lengthened so that the ID3v1 tag starts 64 bytes before a 4 KiB
// boundary: a change to its title and its comment is no longer within one block.
std::string OriginalWithV1AcrossBlocks() {
    std::string bytes = Original();
    const std::string v1 = bytes.substr(bytes.size() - 128);
    bytes.resize(bytes.size() - 128);
    while ((bytes.size() + 64) % 4096 != 0) bytes += '\0';
    return bytes + v1;
}

bool SetTitle(const std::string& path, const std::string& title) {
    CMp3Info info;
    if (AnalyzeFile(info, path, TagReadLevel::Full) != AnalyzeResult::Ok) return false;
    info.v2Title = title;
    return WriteId3v2(info, false, Id3v2WriteMode::V23, false) == Id3v2WriteResult::Ok;
}

// The writer is killed with SIGKILL just before its 1st, 2nd, ... change to the disk until
// it runs to its end; after every kill the file is exactly the old or the new file.
TEST(CrashSafety, KilledWriterLeavesOldOrNewFile) {
    const CrashCase cases[] = {
        {"ID3v2 in place", [](const std::string& p) { return SetTitle(p, "short"); }},
        {"ID3v2 rewrite", [](const std::string& p) { return SetTitle(p, std::string(400, 'L')); }},
        {"ID3v2 delete",
         [](const std::string& p) {
             CMp3Info info;
             info.path = p;
             return WriteId3v2(info, true, Id3v2WriteMode::V23, false) == Id3v2WriteResult::Ok;
         }},
        {"ID3v1 overwrite",
         [](const std::string& p) {
             CMp3Info info;
             info.path = p;
             info.v1Title = "new";
             return WriteId3v1(info, false) == Id3v1WriteResult::Ok;
         }},
        {"ID3v1 overwrite across a block boundary",
         [](const std::string& p) {
             CMp3Info info;
             info.path = p;
             info.v1Title = "new";
             info.v1Comment = "new comment";
             return WriteId3v1(info, false) == Id3v1WriteResult::Ok;
         },
         true},
        {"ID3v1 delete",
         [](const std::string& p) {
             CMp3Info info;
             info.path = p;
             return WriteId3v1(info, true) == Id3v1WriteResult::Ok;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = c.v1AcrossBlocks ? OriginalWithV1AcrossBlocks() : Original();
        TempDir dir;
        const std::string path = dir.file("song.mp3");
        WriteAll(path, original);
        ASSERT_TRUE(c.write(path));
        const std::string expected = ReadAll(path);
        ASSERT_NE(expected, original);

        int killsLeavingOld = 0, killsLeavingNew = 0;
        for (int killAt = 1; killAt < 100; ++killAt) {
            WriteAll(path, original);
            pid_t pid = fork();
            if (pid == 0) {
                g_killAt = killAt;
                safefile::SetMutationHook(KillAtChosenMutation);
                _exit(c.write(path) ? 0 : 1);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            const std::string now = ReadAll(path);
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
                EXPECT_TRUE(now == expected);
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            if (now == original) {
                ++killsLeavingOld;
            } else {
                EXPECT_TRUE(now == expected) << "killed before change " << killAt;
                ++killsLeavingNew;
            }
        }
        EXPECT_GE(killsLeavingOld, 1);
        EXPECT_GE(killsLeavingNew, 1);
    }
}

// ---- temporary files ------------------------------------------------------------------

// A pid that no process has: a child that has been reaped.
pid_t DeadPid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Before a write, the temporary files a dead writer left for the same target go; a live
// writer's, another file's, and anything not named as ours stay. The whole-file writer
// (settings, playlists) and the tag writer share this.
TEST(SafeFile, WriteRemovesOnlyDeadWritersTemporaries) {
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(getppid());
    struct Leftover {
        std::string name;
        bool removed;
    };
    const Leftover leftovers[] = {
        {".song.mp3." + dead + "-0badf00d.tmp", true},
        {".song.mp3." + live + "-0badf00d.tmp", false},   // a write in progress
        {".other.mp3." + dead + "-0badf00d.tmp", false},  // another target
        {".song.mp3.0123456789ab.tmp", false},             // no pid: cannot tell whose
        {".song.mp3." + dead + "-xyz.tmp", false},          // not our pattern
        {"song.mp3." + dead + "-0badf00d.tmp", false},
    };
    for (bool wholeFile : {false, true}) {
        SCOPED_TRACE(wholeFile ? "whole-file writer" : "tag writer");
        TempDir dir;
        const std::string path = dir.file("song.mp3");
        WriteAll(path, Original());
        for (const auto& l : leftovers) WriteAll(dir.file(l.name), "x");
        if (wholeFile) {
            ASSERT_TRUE(safefile::WriteWholeFile(path, "new content"));
        } else {
            ASSERT_TRUE(SetTitle(path, std::string(400, 'L')));  // grows: a new file
        }
        for (const auto& l : leftovers) {
            EXPECT_EQ(std::filesystem::exists(dir.file(l.name)), !l.removed) << l.name;
        }
        // The write's own temporary file is gone and named the target's way while it lived.
        EXPECT_EQ(Names(dir.path()).size(), 1 + std::size(leftovers) - 1);
    }
}

// ---- how a change is made, and what it keeps -----------------------------------------------

// Runs f in a child process, as the unprivileged user 65534 when this process is root (so that
// folder and owner permissions apply), and returns its exit status.
int RunUnprivileged(const std::function<int()>& f) {
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

struct WriteOutcome {
    Id3v2WriteResult result;
    safefile::Report report;
};

WriteOutcome WriteTitle(const std::string& path, const std::string& title) {
    WriteOutcome out{Id3v2WriteResult::Failed, {}};
    CMp3Info info;
    if (AnalyzeFile(info, path, TagReadLevel::Full) != AnalyzeResult::Ok) return out;
    info.v2Title = title;
    out.result = WriteId3v2(info, false, Id3v2WriteMode::V23, false, tagfields::Bit(tagfields::V2Field::Title), false,
                            &out.report);
    return out;
}

// Packs what a child saw into its exit status: result, way, failure, split link, owner lost.
int Pack(const WriteOutcome& o) {
    return int(o.result) | int(o.report.way) << 3 | int(o.report.failure) << 5 | int(o.report.splitHardLink) << 6 |
           int(o.report.ownerNotKept) << 7;
}

struct TitleCase {
    const char* name;
    std::string title;
    WriteOutcome expected;
};

const std::string kSameLength = "new title";       // changes bytes within one block
const std::string kLonger = "a longer new title";  // fits, but moves a 300 KB picture
const std::string kTooLong(400, 'T');               // does not fit: a new file

safefile::Report MakeReport(safefile::Way way, safefile::Failure failure = safefile::Failure::None,
                            bool split = false, bool ownerLost = false) {
    safefile::Report r;
    r.way = way;
    r.failure = failure;
    r.splitHardLink = split;
    r.ownerNotKept = ownerLost;
    return r;
}

// A file with a second name keeps it wherever the change can be made in place (one block, or
// behind the journal); a tag that no longer fits splits it, and the report says so.
TEST(SafeFile, HardLinkIsKeptInPlaceAndItsSplitReported) {
    using safefile::Way;
    const TitleCase cases[] = {
        {"one block", kSameLength, {Id3v2WriteResult::Ok, MakeReport(Way::InPlace)}},
        {"fits", kLonger, {Id3v2WriteResult::Ok, MakeReport(Way::Journalled)}},
        {"grows", kTooLong, {Id3v2WriteResult::Ok, MakeReport(Way::Replaced, safefile::Failure::None, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        safefile::SetJournalFolder(dir.file("journal"));
        const std::string path = dir.file("song.mp3"), other = dir.file("other name.mp3");
        WriteAll(path, SongWithPicture(300000, 100));
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        const WriteOutcome o = WriteTitle(path, c.title);
        EXPECT_EQ(Pack(o), Pack(c.expected));
        EXPECT_EQ(ReadAll(path) == ReadAll(other), !o.report.splitHardLink);
        safefile::SetJournalFolder("");
    }
}

// The unprivileged user edits a file it may write: in a folder it may not write, and a file
// of another owner in a folder it may write. Where the tag fits the change is made in place;
// where it does not, a read-only folder is a distinct error, and a lost owner is reported.
TEST(SafeFile, ReadOnlyFolderAndForeignOwner) {
    using safefile::Failure;
    using safefile::Way;
    struct Setup {
        const char* name;
        mode_t folderMode;
        bool fileOwnedByWriter;
        TitleCase cases[3];
    };
    const Setup setups[] = {
        {"read-only folder",
         0755,
         true,
         {{"one block", kSameLength, {Id3v2WriteResult::Ok, MakeReport(Way::InPlace)}},
          {"fits", kLonger, {Id3v2WriteResult::Ok, MakeReport(Way::Journalled)}},
          {"grows",
           kTooLong,
           {Id3v2WriteResult::FolderNotWritable, MakeReport(Way::Unchanged, Failure::FolderNotWritable)}}}},
        {"another owner's file",
         0777,
         false,
         // A replay restores only the writer's own files, so another owner's file is never
         // journalled: where the tag fits but not in one block, it is a new file too.
         {{"one block", kSameLength, {Id3v2WriteResult::Ok, MakeReport(Way::InPlace)}},
          {"fits", kLonger, {Id3v2WriteResult::Ok, MakeReport(Way::Replaced, Failure::None, false, true)}},
          {"grows", kTooLong, {Id3v2WriteResult::Ok, MakeReport(Way::Replaced, Failure::None, false, true)}}}},
    };
    const bool root = geteuid() == 0;
    if (!root) GTEST_SKIP() << "needs root to act as another user";
    for (const auto& s : setups) {
        for (const auto& c : s.cases) {
            SCOPED_TRACE(std::string(s.name) + ", " + c.name);
            TempDir dir;
            const std::string folder = dir.file("music"), journal = dir.file("journal");
            const std::string path = folder + "/song.mp3";
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(mkdir(journal.c_str(), 0700), 0);
            const std::string original = SongWithPicture(300000, 100);
            WriteAll(path, original);
            ASSERT_EQ(chmod(path.c_str(), 0666), 0);
            if (s.fileOwnedByWriter) {
                ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
            }
            ASSERT_EQ(chown(journal.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chmod(folder.c_str(), s.folderMode), 0);
            ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
            safefile::SetJournalFolder(journal);
            const int packed = RunUnprivileged([&] { return Pack(WriteTitle(path, c.title)); });
            safefile::SetJournalFolder("");
            EXPECT_EQ(packed, Pack(c.expected));
            const bool changed = c.expected.result == Id3v2WriteResult::Ok;
            EXPECT_EQ(ReadAll(path) != original, changed);
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, c.expected.report.ownerNotKept || s.fileOwnedByWriter ? 65534u : 0u);
        }
    }
}

// ---- the undo journal ----------------------------------------------------------------------

bool g_journalSynced = false;

// Dies right after the journal is durable, before the file's first byte is overwritten.
void KillAfterJournal(const char* operation) {
    if (std::string_view(operation) == "fsync-dir") g_journalSynced = true;
    if (g_journalSynced && std::string_view(operation) == "write") raise(SIGKILL);
}

// A writer that changes the title of path in place and is killed once its journal is
// durable: the journal folder is left holding exactly that one journal.
void KillWriterBehindItsJournal(const std::string& path, const std::string& journalFolder) {
    pid_t pid = fork();
    if (pid == 0) {
        safefile::SetMutationHook(KillAfterJournal);
        WriteTitle(path, kLonger);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Names(journalFolder).size(), 1u);
}

// A journal left by a dead writer restores the file when it holds only old and new bytes,
// and is dropped without touching the file when someone else has changed it since.
TEST(SafeFile, JournalIsReplayedOnlyOverItsOwnChange) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> meanwhile;
        bool restored;
    };
    const std::string original = SongWithPicture(300000, 100);
    const Case cases[] = {
        {"untouched since", [](const std::string&) {}, true},
        {"edited by another program",
         [](const std::string& path) {
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(5000);
             f.write("\x01\x02\x03", 3);
         },
         false},
        {"replaced by another file", [&](const std::string& path) {
             std::filesystem::remove(path);
             WriteAll(path, original);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("song.mp3"), other = dir.file("link.mp3");
        WriteAll(path, original);
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        safefile::SetJournalFolder(dir.file("journal"));
        ASSERT_NO_FATAL_FAILURE(KillWriterBehindItsJournal(path, dir.file("journal")));
        c.meanwhile(path);
        const std::string before = ReadAll(path);
        EXPECT_EQ(safefile::ReplayJournals(), c.restored ? 1 : 0);
        EXPECT_TRUE(Names(dir.file("journal")).empty());
        EXPECT_TRUE(ReadAll(path) == (c.restored ? original : before));
        safefile::SetJournalFolder("");
    }
}

// A list is read as one batch: the journals are replayed before the batch's first file
// (every new batch looks again), and a read outside a batch looks every time.
TEST(SafeFile, AnalysisReplaysJournalsBeforeEachBatch) {
    TempDir dir;
    const std::string path = dir.file("song.mp3"), other = dir.file("other.mp3");
    const std::string original = SongWithPicture(300000, 100);
    WriteAll(path, original);
    WriteAll(other, original);
    // A second name keeps the change in place, behind a journal.
    ASSERT_EQ(link(path.c_str(), dir.file("link.mp3").c_str()), 0);
    safefile::SetJournalFolder(dir.file("journal"));
    CMp3Info info;
    {
        AnalysisBatch earlier;
        ASSERT_EQ(AnalyzeFile(info, other, TagReadLevel::Basic), AnalyzeResult::Ok);
    }
    ASSERT_NO_FATAL_FAILURE(KillWriterBehindItsJournal(path, dir.file("journal")));
    {
        AnalysisBatch batch;
        ASSERT_EQ(AnalyzeFile(info, path, TagReadLevel::Basic), AnalyzeResult::Ok);
        EXPECT_TRUE(Names(dir.file("journal")).empty()) << "replayed before the batch's first file";
        EXPECT_TRUE(ReadAll(path) == original);
    }
    ASSERT_NO_FATAL_FAILURE(KillWriterBehindItsJournal(path, dir.file("journal")));
    ASSERT_EQ(AnalyzeFile(info, path, TagReadLevel::Basic), AnalyzeResult::Ok);
    EXPECT_TRUE(Names(dir.file("journal")).empty()) << "replayed before a read outside a batch";
    EXPECT_TRUE(ReadAll(path) == original);
    safefile::SetJournalFolder("");
}

TEST(SafeFile, RenameDurably) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("a").c_str(), 0755), 0);
    WriteAll(dir.file("a/x"), "x");
    int err = -1;
    EXPECT_TRUE(safefile::RenameDurably(dir.file("a/x"), dir.file("y"), &err));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ReadAll(dir.file("y")), "x");
    EXPECT_FALSE(safefile::RenameDurably(dir.file("a/x"), dir.file("z"), &err));
    EXPECT_EQ(err, ENOENT);

    WriteAll(dir.file("a/w"), "w");
    EXPECT_FALSE(safefile::RenameDurably(dir.file("a/w"), dir.file("y"), &err, safefile::RenameMode::NoReplace));
    EXPECT_EQ(err, EEXIST);
    EXPECT_EQ(ReadAll(dir.file("y")), "x");
    EXPECT_TRUE(safefile::RenameDurably(dir.file("a/w"), dir.file("v"), &err, safefile::RenameMode::NoReplace));
    EXPECT_EQ(ReadAll(dir.file("v")), "w");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a/w")));
}

}  // namespace
