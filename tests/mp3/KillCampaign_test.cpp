// Kill campaign: a child process writes a tag and is killed (SIGKILL or SIGINT, which the
// writers do not handle) after a random delay that falls anywhere in the write, inside the
// write calls too; after every kill the file must be byte for byte the old or the new one.
//
// REDOZ_KILLS_PER_CASE sets the kills per case and runs every case (scripts/kill-campaign.sh);
// without it a few kills per case, the slowest cases left out, take a few seconds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "SafeWriteFixtures.h"
#include "WriterTestFiles.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/SafeFile.h"

using namespace writertest;

namespace {

enum class Path { OneBlock, Replace, Journal };
const char* PathName(Path p) {
    switch (p) {
        case Path::OneBlock: return "in place";
        case Path::Replace: return "rename";
        case Path::Journal: return "journal";
    }
    return "";
}

struct KillCase {
    const char* name;
    size_t pictureBytes;
    size_t padding;
    std::string newTitle;
    bool hardLink;       // a second name for the file: a new file would split it
    safefile::Way way;   // how the unkilled write changes the file
    Path path;
};

struct Tally {
    int kills = 0, old = 0, fresh = 0, damaged = 0, finished = 0, restoredByJournal = 0;
};

int g_notifyFd = -1;
bool g_notified = false;

// Tells the parent that the first change to the disk is about to happen.
void NotifyFirstMutation(const char*) {
    if (g_notified) return;
    g_notified = true;
    char m = 'M';
    (void)!write(g_notifyFd, &m, 1);
}

int KillsFromEnvironment() {
    const char* env = getenv("REDOZ_KILLS_PER_CASE");
    return env ? atoi(env) : 0;
}

// The long run (kills set in the environment) covers every case; the short one in the
// normal tests leaves out the slow ones (a new 8 MB file, an 8 MB journal, each synced).
bool LongRun() { return KillsFromEnvironment() > 0; }
int KillsPerCase() { return LongRun() ? KillsFromEnvironment() : 4; }

void SleepNs(int64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int CountTemporaries(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.front() == '.' && name.substr(name.size() - 4) == ".tmp") ++n;
    }
    return n;
}

class Campaign {
public:
    explicit Campaign(const KillCase& c) : c_(c) {
        path_ = dir_.file("song.mp3");
        link_ = dir_.file("same song.mp3");
        safefile::SetJournalFolder(dir_.file("journal"));
        original_ = SongWithPicture(c.pictureBytes, c.padding);
    }
    ~Campaign() { safefile::SetJournalFolder(""); }

    void Restore() {
        // Written through the existing inode, so a hard link keeps naming the same file; only
        // the bytes that differ, so that the next write's sync does not flush the whole file.
        const std::string now = ReadAll(path_);
        if (now.size() != original_.size()) {
            WriteAll(path_, original_);
        } else if (now != original_) {
            size_t first = 0, last = now.size() - 1;
            while (now[first] == original_[first]) ++first;
            while (now[last] == original_[last]) --last;
            std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(first));
            out.write(original_.data() + first, static_cast<std::streamsize>(last - first + 1));
        }
        if (c_.hardLink && !std::filesystem::exists(link_)) { ASSERT_EQ(link(path_.c_str(), link_.c_str()), 0); }
        if (!c_.hardLink) std::filesystem::remove(link_);
    }

    // The write under test, as the tag editor makes it: only the title changed.
    static bool Write(const std::string& path, const std::string& title, safefile::Report* report) {
        CMp3Info info;
        if (AnalyzeFile(info, path, TagReadLevel::Full) != AnalyzeResult::Ok) return false;
        info.v2Title = title;
        return WriteId3v2(info, false, Id3v2WriteMode::V23, false, tagfields::Bit(tagfields::V2Field::Title), false,
                          report) == Id3v2WriteResult::Ok;
    }

    void Prepare() {
        Restore();
        safefile::Report report;
        ASSERT_TRUE(Write(path_, c_.newTitle, &report));
        expected_ = ReadAll(path_);
        ASSERT_EQ(report.way, c_.way);
        ASSERT_NE(expected_, original_);
        if (c_.hardLink) { ASSERT_TRUE(ReadAll(link_) == expected_) << "the hard link was split"; }
        // How long the write takes, from the child's start and from its first change to the
        // disk to its end: the delays are drawn across these spans.
        for (int i = 0; i < calibrationRuns_; ++i) {
            Restore();
            int64_t fromStart = 0, fromMutation = 0;
            RunChild(-1, 0, fromStart, fromMutation);
            spanFromStart_ = std::max(spanFromStart_, fromStart);
            spanFromMutation_ = std::max(spanFromMutation_, fromMutation);
        }
    }

    // Runs the write in a child. With sig > 0 the child is sent sig delayNs after it is ready
    // (even attempts) or after its first change to the disk (odd attempts). Returns the
    // wait status; the measured spans are set when the child ran to its end.
    int RunChild(int sig, int64_t delayNs, int64_t& fromStart, int64_t& fromMutation, bool fromFirstMutation = false) {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            g_notifyFd = fds[1];
            g_notified = false;
            CMp3Info info;
            if (AnalyzeFile(info, path_, TagReadLevel::Full) != AnalyzeResult::Ok) _exit(2);
            info.v2Title = c_.newTitle;
            safefile::SetMutationHook(NotifyFirstMutation);
            char r = 'R';
            (void)!write(fds[1], &r, 1);
            const bool ok = WriteId3v2(info, false, Id3v2WriteMode::V23, false,
                                       tagfields::Bit(tagfields::V2Field::Title)) == Id3v2WriteResult::Ok;
            _exit(ok ? 0 : 1);
        }
        close(fds[1]);
        char byte = 0;
        int64_t start = 0, mutation = 0;
        if (read(fds[0], &byte, 1) == 1) start = NowNs();
        if (sig > 0 && !fromFirstMutation) {
            SleepNs(delayNs);
            kill(pid, sig);
        }
        if (read(fds[0], &byte, 1) == 1) mutation = NowNs();
        if (sig > 0 && fromFirstMutation) {
            SleepNs(delayNs);
            kill(pid, sig);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const int64_t end = NowNs();
        close(fds[0]);
        fromStart = end - start;
        fromMutation = mutation ? end - mutation : 0;
        return status;
    }

    void Run(int kills, std::mt19937_64& rng, Tally& tally) {
        for (int k = 0; k < kills; ++k) {
            Restore();
            const bool fromMutation = k % 2 == 1;
            const int sig = (k / 2) % 2 == 0 ? SIGKILL : SIGINT;
            const int64_t span = fromMutation ? spanFromMutation_ : spanFromStart_;
            const int64_t delay = static_cast<int64_t>(rng() % static_cast<uint64_t>(span + span / 5 + 1));
            int64_t a = 0, b = 0;
            const int status = RunChild(sig, delay, a, b, fromMutation);
            // A half-done journalled change is undone here, as the next read by this program
            // would do.
            tally.restoredByJournal += safefile::ReplayJournals();
            const std::string now = ReadAll(path_);
            const bool killed = WIFSIGNALED(status);
            if (!killed) {
                ++tally.finished;
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                EXPECT_TRUE(now == expected_) << c_.name << ": a finished write left another file";
                continue;
            }
            ++tally.kills;
            if (now == original_) {
                ++tally.old;
            } else if (now == expected_) {
                ++tally.fresh;
            } else {
                ++tally.damaged;
                ADD_FAILURE() << c_.name << ": damaged by " << (sig == SIGKILL ? "SIGKILL" : "SIGINT") << " after "
                              << delay << " ns" << (fromMutation ? " from the first change" : "");
            }
            if (c_.hardLink) { EXPECT_TRUE(ReadAll(link_) == now) << c_.name << ": the hard link was split"; }
        }
    }

    // A write after the kills removes the temporary files the killed writers left.
    void CheckCleanUp() {
        Restore();
        ASSERT_TRUE(Write(path_, c_.newTitle, nullptr));
        EXPECT_EQ(CountTemporaries(dir_.path()), 0) << c_.name;
        const std::string journals = dir_.file("journal");
        if (std::filesystem::exists(journals)) { EXPECT_TRUE(std::filesystem::is_empty(journals)) << c_.name; }
    }

    int64_t spanFromStart() const { return spanFromStart_; }

private:
    KillCase c_;
    TempDir dir_;
    std::string path_, link_, original_, expected_;
    int64_t spanFromStart_ = 0, spanFromMutation_ = 0;
    int calibrationRuns_ = LongRun() ? 3 : 1;
};

TEST(KillCampaign, EveryKillLeavesTheOldOrTheNewFile) {
    using safefile::Way;
    const std::string longer = "a longer new title";   // fits the padding; moves the picture
    const std::string sameLength = "new title";        // as long as "old title": nothing moves
    const std::string huge(300, 'T');                   // does not fit the padding
    const std::vector<KillCase> all = {
        {"2 KiB, in place", 1800, 200, longer, false, Way::InPlace, Path::OneBlock},
        {"2 KiB, rename", 1800, 100, huge, false, Way::Replaced, Path::Replace},
        {"300 KB, one block", 300000, 200, sameLength, false, Way::InPlace, Path::OneBlock},
        {"300 KB, fits", 300000, 200, longer, false, Way::Replaced, Path::Replace},
        {"300 KB, fits, hard link", 300000, 200, longer, true, Way::Journalled, Path::Journal},
        {"300 KB, rename", 300000, 100, huge, false, Way::Replaced, Path::Replace},
        {"8 MB, one block", 8000000, 200, sameLength, false, Way::InPlace, Path::OneBlock},
        {"8 MB, fits", 8000000, 200, longer, false, Way::Replaced, Path::Replace},
        {"8 MB, fits, hard link", 8000000, 200, longer, true, Way::Journalled, Path::Journal},
        {"8 MB, rename", 8000000, 100, huge, false, Way::Replaced, Path::Replace},
    };
    std::vector<KillCase> cases;
    for (const KillCase& c : all) {
        if (LongRun() || c.pictureBytes < 1000000 || c.path == Path::OneBlock) cases.push_back(c);
    }
    const int kills = KillsPerCase();
    std::mt19937_64 rng(std::random_device{}());
    Tally byPath[3];
    printf("%-26s %8s %6s %6s %6s %8s %9s %8s\n", "case", "write us", "kills", "old", "new", "damaged",
           "finished", "replayed");
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Campaign campaign(c);
        campaign.Prepare();
        if (testing::Test::HasFatalFailure()) return;
        Tally t;
        campaign.Run(kills, rng, t);
        campaign.CheckCleanUp();
        printf("%-26s %8lld %6d %6d %6d %8d %9d %8d\n", c.name, static_cast<long long>(campaign.spanFromStart() / 1000),
               t.kills, t.old, t.fresh, t.damaged, t.finished, t.restoredByJournal);
        Tally& p = byPath[static_cast<int>(c.path)];
        p.kills += t.kills;
        p.old += t.old;
        p.fresh += t.fresh;
        p.damaged += t.damaged;
        p.finished += t.finished;
        p.restoredByJournal += t.restoredByJournal;
    }
    for (Path p : {Path::OneBlock, Path::Replace, Path::Journal}) {
        const Tally& t = byPath[static_cast<int>(p)];
        printf("path %-9s kills %d: old %d, new %d, damaged %d (finished before the signal: %d, journal replays %d)\n",
               PathName(p), t.kills, t.old, t.fresh, t.damaged, t.finished, t.restoredByJournal);
    }
    fflush(stdout);
}

}  // namespace
