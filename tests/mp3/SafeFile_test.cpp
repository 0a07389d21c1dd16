#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <functional>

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
        {"ID3v1 delete",
         [](const std::string& p) {
             CMp3Info info;
             info.path = p;
             return WriteId3v1(info, true) == Id3v1WriteResult::Ok;
         }},
    };
    const std::string original = Original();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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

}  // namespace
