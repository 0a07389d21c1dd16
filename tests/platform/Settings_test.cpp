/*
 * Tests INI settings in both directions. LoadSettings reads a path or a parsed IniFile, falls back
 * to defaults for missing keys, and applies per-key rules to stored values: low 8 bits for flags,
 * range checks for window positions, byte caps that never split a UTF-8 character, and clamped
 * numbers for hotkeys. StoreSetting and StoreSettings rewrite only the named keys in the file and
 * update the matching Settings members. A forked child that kills itself at the n-th file mutation
 * through the safefile hook shows that a batch store lands entirely or not at all. Each test works
 * in a temp directory named by the process id and removes it at the end.
 */
#include "mp3/SafeFile.h"
#include "platform/IniFile.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(SettingsLoad, MissingFileGivesEveryDefault) {
    Settings s = LoadSettings(fs::path("/nonexistent/redoz3uduruv.ini"));
    EXPECT_EQ(s.mainwindowshow, 1);
    EXPECT_EQ(s.listwindowshow, 1);
    EXPECT_EQ(s.mainwindowx, 0);
    EXPECT_EQ(s.listwindowy, 0);
    EXPECT_EQ(s.taskbar, 1);
    EXPECT_EQ(s.backup, 1);
    EXPECT_EQ(s.tasktrey, 0);
    EXPECT_EQ(s.startload, 0);
    EXPECT_EQ(s.skin, "デフォルト");
    EXPECT_EQ(s.musicinfo, "%ar - %ti");
    EXPECT_EQ(s.startfolder, "");
    EXPECT_EQ(s.hotkey.set, 0);
    // The loop reads every hotkey slot through Value, so a newly added slot is covered without
    // naming it.
    for (int i = 0; i < HotkeySettings::kCount; ++i) EXPECT_EQ(s.hotkey.Value(i), 0u);
}

TEST(SettingsLoad, StoredValuesFollowTheKeyKinds) {
    // 498 ASCII bytes + "あ" (3 bytes) would end at 501: the cut to 499 drops the whole "あ".
    std::string longInfo = std::string(498, 'x') + "あいう";
    std::string longFolder = "/" + std::string(1997, 'd') + "ふ";  // 1998 + 3 bytes
    std::string ini = "[main]\nmainwindowshow=256\nlistwindowshow=257\nmainwindowx=-20\n"
                      "mainwindowy=2147483600\nlistwindowx=-2147483648\nlistwindowy=1048576\n"
                      "repeat=2\ndll=258\ntaskbar=0\nzyuuhuku=2\nstartload=3\n"
                      "musicinfo=" + longInfo + "\nstartfolder=" + longFolder +
                      "\nskin=" + std::string(2100, 's') +
                      "\n[hotkey]\nset=1\nplay=131137abc\nstop=\nnext=4294967295\n"
                      "back=99999999999\nfile= 65\n";
    // The expectations show each rule. A flag keeps its low 8 bits, so 256 gives 0, 257 gives 1
    // and dll 258 gives 2. Position values no desktop can hold fall back to 0. A hotkey is read up
    // to its first non-digit ("131137abc" gives 131137), an empty value is 0, 99999999999 clamps
    // to 4294967295, and a leading space is accepted.
    Settings s = LoadSettings(IniFile::Parse(ini));
    EXPECT_EQ(s.mainwindowshow, 0);  // only the low 8 bits of a flag
    EXPECT_EQ(s.listwindowshow, 1);
    EXPECT_EQ(s.mainwindowx, -20);
    EXPECT_EQ(s.mainwindowy, 0);  // no desktop reaches it: the default
    EXPECT_EQ(s.listwindowx, 0);
    EXPECT_EQ(s.listwindowy, 1048576);
    EXPECT_EQ(s.repeat, 2);
    EXPECT_EQ(s.dll, 2);
    EXPECT_EQ(s.taskbar, 0);
    EXPECT_EQ(s.zyuuhuku, 2);
    EXPECT_EQ(s.startload, 3);
    EXPECT_EQ(s.musicinfo, std::string(498, 'x'));
    EXPECT_EQ(s.startfolder, "/" + std::string(1997, 'd'));
    // The 2100-byte skin is cut to 1999 bytes. startfolder has the same cap: 1998 bytes plus the
    // 3-byte "ふ" would reach 2001, so the whole character is dropped.
    EXPECT_EQ(s.skin, std::string(1999, 's'));
    EXPECT_EQ(s.hotkey.set, 1);
    EXPECT_EQ(s.hotkey.play, 131137u);
    EXPECT_EQ(s.hotkey.stop, 0u);
    EXPECT_EQ(s.hotkey.next, 4294967295u);
    EXPECT_EQ(s.hotkey.back, 4294967295u);
    EXPECT_EQ(s.hotkey.file, 65u);
}

TEST(SettingsLoad, CutsExactlyAtTheBufferSize) {
    struct Case { std::string value; std::string want; };
    const Case cases[] = {
        {std::string(499, 'a'), std::string(499, 'a')},
        {std::string(500, 'a'), std::string(499, 'a')},
        {std::string(496, 'a') + "あ", std::string(496, 'a') + "あ"},  // 499 bytes
        {std::string(497, 'a') + "あ", std::string(497, 'a')},
    };
    // musicinfo keeps at most 499 bytes. 500 a's become 499. 496 a's plus the 3-byte "あ" is
    // exactly 499 bytes and stays whole. With 497 a's the "あ" would straddle the cut, so all of it
    // goes.
    for (const Case& c : cases)
        EXPECT_EQ(LoadSettings(IniFile::Parse("[main]\nmusicinfo=" + c.value)).musicinfo, c.want)
            << c.value.size();
}

TEST(SettingsStore, UpdatesMemberAndOnlyThatKey) {
    fs::path dir = fs::temp_directory_path() / ("redoz-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path ini = dir / kIniFileName;
    // The hand-written comment and the shuffle key must come through the stores untouched.
    std::ofstream(ini) << "; mine\n[main]\nrepeat=1\nshuffle=1\n";

    Settings s = LoadSettings(ini);
    EXPECT_TRUE(StoreSetting(s, ini, "main", "skin", std::string_view("青")));
    EXPECT_TRUE(StoreSetting(s, ini, "main", "mainwindowx", int64_t{-5}));
    EXPECT_TRUE(StoreSetting(s, ini, "hotkey", "play", int64_t{0x80041}));
    // The file gets 256 as written, but the member keeps only the low 8 bits, which is 0.
    EXPECT_TRUE(StoreSetting(s, ini, "main", "listwindowshow", int64_t{256}));
    EXPECT_FALSE(StoreSetting(s, ini, "main", "nosuchkey", int64_t{1}));
    // A line break in a value is refused, so no "skin=x" line can slip into the file and musicinfo
    // keeps its default.
    EXPECT_FALSE(StoreSetting(s, ini, "main", "musicinfo", std::string_view("a\nskin=x")));
    EXPECT_EQ(s.skin, "青");
    EXPECT_EQ(s.mainwindowx, -5);
    EXPECT_EQ(s.hotkey.play, 0x80041u);
    EXPECT_EQ(s.listwindowshow, 0);
    EXPECT_EQ(s.musicinfo, "%ar - %ti");

    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // New keys are appended to [main] in the order they were stored, a missing [hotkey] section is
    // added at the end, and 0x80041 is written in decimal as 524353.
    EXPECT_EQ(text,
              "; mine\n[main]\nrepeat=1\nshuffle=1\nskin=青\nmainwindowx=-5\nlistwindowshow=256\n"
              "[hotkey]\nplay=524353\n");
    Settings again = LoadSettings(ini);
    EXPECT_EQ(again.skin, "青");
    EXPECT_EQ(again.repeat, 1);
    EXPECT_EQ(again.hotkey.play, 0x80041u);
    fs::remove_all(dir);
}

namespace {

int g_killAt = 0;
int g_mutations = 0;
void KillAtChosenMutation(const char*) {
    // Every file mutation reported through the safefile hook is counted, and the process kills
    // itself with SIGKILL on the g_killAt-th one, leaving no chance to clean up.
    if (++g_mutations == g_killAt) ::kill(::getpid(), SIGKILL);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The window state and play modes saved at exit: a kill at any moment of the save leaves
// every key old or every key new, and the lines the save does not touch as they were.
TEST(SettingsStore, SeveralKeysAreOneWriteThatAKillNeverSplits) {
    const fs::path dir = fs::temp_directory_path() / ("redoz-settings-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path ini = dir / kIniFileName;
    // CRLF endings, a blank line before [other], an unknown spaced key and a repeat key in another
    // section must all survive. Existing keys change in place, and new ones go after the last key
    // of [main], before the blank line.
    const std::string original =
        "; written by hand\r\n[main]\r\nmainwindowx=10\r\nskin=青\r\nunknown = kept \r\nmainwindowy=20\r\n"
        "listwindowx=10\r\nlistwindowy=140\r\n\r\n[other]\r\nrepeat=9\r\n[hotkey]\r\nplay=65\r\n";
    const std::vector<SettingChange> changes = {
        {"main", "mainwindowshow", "0"}, {"main", "listwindowshow", "1"},
        {"main", "mainwindowx", "300"},  {"main", "mainwindowy", "-40"},
        {"main", "listwindowx", "300"},  {"main", "listwindowy", "80"},
        {"main", "repeat", "2"},         {"main", "shuffle", "1"},
    };
    const std::string expected =
        "; written by hand\r\n[main]\r\nmainwindowx=300\r\nskin=青\r\nunknown = kept \r\nmainwindowy=-40\r\n"
        "listwindowx=300\r\nlistwindowy=80\r\nmainwindowshow=0\r\nlistwindowshow=1\r\nrepeat=2\r\n"
        "shuffle=1\r\n\r\n[other]\r\nrepeat=9\r\n[hotkey]\r\nplay=65\r\n";

    int killsLeavingOld = 0, killsLeavingNew = 0;
    bool finished = false;
    // Each round restores the original file and kills the child one mutation later than the round
    // before. Once killAt passes the number of mutations a store makes, the child exits normally
    // and the loop ends; the bound of 100 stops a store that never finishes.
    for (int killAt = 1; killAt < 100 && !finished; ++killAt) {
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << original;
        const pid_t pid = ::fork();
        if (pid == 0) {
            g_killAt = killAt;
            safefile::SetMutationHook(KillAtChosenMutation);
            Settings s = LoadSettings(ini);
            // _exit leaves the child without running the parent's atexit handlers or flushing its
            // stdio buffers, so test output is not duplicated.
            _exit(StoreSettings(s, ini, changes) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string now = ReadText(ini);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(now, expected);
            finished = true;
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // A killed child must leave either the exact original text or the exact expected text,
        // never a mix. At least one kill must land before the commit, so an old-state case really
        // happens.
        if (now == original) {
            ++killsLeavingOld;
        } else {
            EXPECT_EQ(now, expected) << "killed at change " << killAt;
            ++killsLeavingNew;
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(killsLeavingOld, 1);

    // The members follow the values, and a refused change (unknown key, line break) writes nothing.
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << original;
    Settings s = LoadSettings(ini);
    EXPECT_TRUE(StoreSettings(s, ini, changes));
    EXPECT_EQ(s.mainwindowy, -40);
    EXPECT_EQ(s.repeat, 2);
    EXPECT_EQ(s.mainwindowshow, 0);
    // A batch with one bad change is refused as a whole: mainwindowx=1 is neither written to the
    // file nor applied to the member.
    EXPECT_FALSE(StoreSettings(s, ini, {{"main", "mainwindowx", "1"}, {"main", "nosuchkey", "1"}}));
    EXPECT_FALSE(StoreSettings(s, ini, {{"main", "mainwindowx", "1"}, {"main", "skin", "a\nrepeat=0"}}));
    EXPECT_EQ(ReadText(ini), expected);
    EXPECT_EQ(s.mainwindowx, 300);
    fs::remove_all(dir);
}
