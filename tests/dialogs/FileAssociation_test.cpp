// File association on a private XDG tree: the desktop entry, mimeapps.list edits, the
// backups in the settings file, and xdg-mime as an outside check.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "dialogs/FileAssociation.h"
#include "platform/IniFile.h"
#include "songlist/MessageSink.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so comparisons see the exact bytes written, line endings
// included.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileAssociationTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("assoc-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same process id and test name before the
        // folders are made.
        fs::remove_all(root);
        fs::create_directories(root / "config");
        fs::create_directories(root / "data" / "applications");
        env.dataHome = root / "data";
        env.configHome = root / "config";
        // An existing executable: the desktop reads a handler whose program is missing as absent.
        fs::create_directories(root / "bin");
        env.executable = root / "bin" / "redoz3uduruv";
        std::ofstream(env.executable) << "#!/bin/sh\n";
        fs::permissions(env.executable, fs::perms::owner_all);
        env.icon = "/opt/my player/icon2.png";
        // The settings file where association backups are kept; Backup reads it back.
        env.iniPath = root / "redoz3uduruv.ini";
    }
    void TearDown() override { fs::remove_all(root); }
    // Reads a backup from section main; the marker <missing> tells an absent key apart from one
    // that exists but is empty, so a test can see whether a backup was never written or was
    // cleared.
    std::string Backup(const char* key) { return IniFile::Load(env.iniPath).GetString("main", key, "<missing>"); }

    fs::path root;
    AssociationEnv env;
    RecordingMessageSink messages;
};

// DefaultApplication reads only the Default Applications section, and SetDefaultApplication
// rewrites just the one key there, keeping the comment, the other section and the other lines byte
// for byte.
TEST(MimeAppsText, EditsOnlyTheOneEntry) {
    const std::string text =
        "# mine\n[Added Associations]\naudio/mpeg=other.desktop;\n\n[Default Applications]\n"
        "text/plain=edit.desktop\naudio/mpeg=vlc.desktop\n";
    EXPECT_EQ(DefaultApplication(text, "audio/mpeg"), "vlc.desktop");
    EXPECT_EQ(DefaultApplication(text, "audio/x-mpegurl"), std::nullopt);
    const std::string set = SetDefaultApplication(text, "audio/mpeg", std::string("x.desktop"));
    EXPECT_EQ(set, "# mine\n[Added Associations]\naudio/mpeg=other.desktop;\n\n[Default Applications]\n"
                   "text/plain=edit.desktop\naudio/mpeg=x.desktop\n");
    // std::nullopt removes the line entirely rather than leaving an empty value.
    EXPECT_EQ(SetDefaultApplication(text, "audio/mpeg", std::nullopt),
              "# mine\n[Added Associations]\naudio/mpeg=other.desktop;\n\n[Default Applications]\n"
              "text/plain=edit.desktop\n");
    // From an empty text the section header is created along with the key.
    EXPECT_EQ(SetDefaultApplication("", "audio/mpeg", std::string("x.desktop")),
              "[Default Applications]\naudio/mpeg=x.desktop\n");
}

TEST(DesktopEntry, ExecQuotesThePathAndPassesFiles) {
    // The path holds a space, quotes, a dollar sign and a percent sign: the expected Exec line
    // wraps it in quotes, gives each quote and dollar sign two backslashes, doubles the percent
    // sign, and appends %F so the desktop passes the chosen files.
    const std::string text = DesktopEntryText("/opt/a \"b\" $c 100%/redoz3uduruv", "icon", true, true);
    EXPECT_NE(text.find("Name=redoz3uduruv playfile\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/a \\\\\"b\\\\\" \\\\$c 100%%/redoz3uduruv\" %F\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=audio/mpeg;audio/x-mpegurl;\n"), std::string::npos);
    // A path with none of those characters is written without quotes.
    EXPECT_NE(DesktopEntryText("/usr/bin/redoz3uduruv", "i", true, false).find("Exec=/usr/bin/redoz3uduruv %F\n"),
              std::string::npos);
}

// Each combination of the two flags; with neither, the entry carries no MimeType line at all.
TEST(DesktopEntry, DeclaresOnlyTheAssociatedTypes) {
    struct Case {
        bool mp3, m3u;
        const char* mimeLine;  // nullptr: no MimeType line
    };
    const Case cases[] = {
        {true, true, "MimeType=audio/mpeg;audio/x-mpegurl;\n"},
        {true, false, "MimeType=audio/mpeg;\n"},
        {false, true, "MimeType=audio/x-mpegurl;\n"},
        {false, false, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = DesktopEntryText("/usr/bin/redoz3uduruv", "i", c.mp3, c.m3u);
        const size_t at = text.find("MimeType=");
        if (!c.mimeLine) {
            EXPECT_EQ(at, std::string::npos) << text;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << text;
        // Compares the whole line up to and including its newline, so an extra type after the
        // expected ones also fails.
        EXPECT_EQ(text.substr(at, text.find('\n', at) + 1 - at), c.mimeLine);
    }
}

TEST_F(FileAssociationTest, AssociateBothThenRemoveBothRestoresHandlers) {
    // vlc.desktop is the handler before association; it should land in the mp3 backup and come
    // back on removal.
    std::ofstream(env.configHome / "mimeapps.list") << "[Default Applications]\naudio/mpeg=vlc.desktop\n";
    FileAssociation assoc(env);
    uint8_t mp3 = 0, m3u = 0;

    // Only .mp3 ticked: its flag goes to 1, the desktop entry is written, and exactly one message
    // is sent.
    assoc.ApplyAssociation(true, false, mp3, m3u, messages);
    EXPECT_EQ(mp3, 1);
    EXPECT_TRUE(fs::exists(assoc.DesktopFile()));
    EXPECT_EQ(Backup(".mp3kanrenback"), "vlc.desktop");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "mp3を関連付けしました");

    EXPECT_NE(Read(assoc.DesktopFile()).find("MimeType=audio/mpeg;\n"), std::string::npos);
    EXPECT_EQ(Backup(".m3ukanrenback"), "<missing>");  // .m3u is left alone
    assoc.ApplyAssociation(true, true, mp3, m3u, messages);
    EXPECT_EQ(m3u, 1);
    // mimeapps.list named no .m3u handler, so the backup holds not instead of a desktop id.
    EXPECT_EQ(Backup(".m3ukanrenback"), "not");
    EXPECT_NE(Read(assoc.DesktopFile()).find("MimeType=audio/mpeg;audio/x-mpegurl;\n"), std::string::npos);
    EXPECT_EQ(messages.messages.back().text, "m3uを関連付けしました");

    uint8_t c1 = 0, c2 = 0;
    // CheckAssociation reads the state back from disk into fresh flags.
    assoc.CheckAssociation(c1, c2);
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(c2, 1);

    // Associating again changes nothing and keeps the earlier backup.
    EXPECT_TRUE(assoc.AssociateExtension(".mp3"));
    // AssociateExtension succeeds again, and the backup still names vlc.desktop rather than the
    // program's own entry.
    EXPECT_EQ(Backup(".mp3kanrenback"), "vlc.desktop");

    // Unticking both deletes the desktop entry, puts mimeapps.list back to its exact original
    // text, and empties both backups instead of removing the keys.
    assoc.ApplyAssociation(false, false, mp3, m3u, messages);
    EXPECT_EQ(mp3, 0);
    EXPECT_EQ(m3u, 0);
    EXPECT_FALSE(fs::exists(assoc.DesktopFile()));
    EXPECT_EQ(Read(env.configHome / "mimeapps.list"), "[Default Applications]\naudio/mpeg=vlc.desktop\n");
    EXPECT_EQ(Backup(".mp3kanrenback"), "");
    EXPECT_EQ(Backup(".m3ukanrenback"), "");
    // Two messages, .mp3 then .m3u; the two texts are worded differently and each is pinned here.
    EXPECT_EQ(messages.messages[messages.messages.size() - 2].text, "mp3の関連付けを解除しました");
    EXPECT_EQ(messages.messages.back().text, "m3uの関連付けを削除しました");
}

// mimeapps.list is rewritten after association to name another handler; unassociating must leave
// that choice in place instead of writing the backup over it.
TEST_F(FileAssociationTest, HandlerChosenMeanwhileIsNotOverwritten) {
    FileAssociation assoc(env);
    ASSERT_TRUE(assoc.AssociateExtension(".mp3"));
    std::ofstream(env.configHome / "mimeapps.list") << "[Default Applications]\naudio/mpeg=new.desktop\n";
    ASSERT_TRUE(assoc.UnassociateExtension(".mp3", messages));
    EXPECT_EQ(DefaultApplication(Read(env.configHome / "mimeapps.list"), "audio/mpeg"), "new.desktop");
}

TEST_F(FileAssociationTest, MimeAppsThatCannotBeWrittenFailsAndKeepsTheFlag) {
    fs::create_directories(env.configHome / "mimeapps.list");  // a folder where the file should be
    FileAssociation assoc(env);
    uint8_t mp3 = 0, m3u = 0;
    assoc.ApplyAssociation(true, false, mp3, m3u, messages);
    // The failed write leaves the mp3 flag at 0 and ends with the failure message.
    EXPECT_EQ(mp3, 0);
    EXPECT_EQ(messages.messages.back().text, "関連付けに失敗しました");
}

// xdg-mime (xdg-utils) as the desktop's own reading of the association.
// With systemDirs the system's own data and config folders (and their desktop database)
// take part, as on a user's desktop; otherwise only the private tree counts.
std::string XdgMimeDefault(const fs::path& root, const char* mime, bool systemDirs = false) {
    // Unsets the desktop-session variables and search lists so xdg-mime takes its generic path,
    // points the XDG homes at the private tree in single quotes, and unless systemDirs sets the
    // search lists to a folder that does not exist, so only the private tree answers.
    const std::string cmd = "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID"
                            " -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS"
                            " XDG_CONFIG_HOME='" + (root / "config").string() +
                            "' XDG_DATA_HOME='" + (root / "data").string() + "'" +
                            (systemDirs ? "" : " XDG_CONFIG_DIRS=/nonexistent XDG_DATA_DIRS=/nonexistent") +
                            " xdg-mime query default " + mime + " 2>/dev/null";
    // A failed popen gives the marker <popen>, which no expected desktop id matches.
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "<popen>";
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TEST_F(FileAssociationTest, XdgMimeSeesOurProgramAndThePreviousHandlerAfterwards) {
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdg-utils missing";
    // Real handler entries under the data home, so xdg-mime has desktop files to resolve the
    // previous defaults to.
    std::ofstream(env.dataHome / "applications" / "old-player.desktop")
        << "[Desktop Entry]\nType=Application\nName=Old\nExec=/bin/true %F\nMimeType=audio/mpeg;\n";
    std::ofstream(env.dataHome / "applications" / "old-list.desktop")
        << "[Desktop Entry]\nType=Application\nName=OldList\nExec=/bin/true %F\nMimeType=audio/x-mpegurl;\n";
    std::ofstream(env.configHome / "mimeapps.list")
        << "[Default Applications]\naudio/mpeg=old-player.desktop\naudio/x-mpegurl=old-list.desktop\n";
    FileAssociation assoc(env);
    uint8_t mp3 = 0, m3u = 0;
    assoc.ApplyAssociation(true, false, mp3, m3u, messages);
    assoc.ApplyAssociation(true, true, mp3, m3u, messages);
    EXPECT_EQ(XdgMimeDefault(root, "audio/mpeg"), kDesktopId);
    EXPECT_EQ(XdgMimeDefault(root, "audio/x-mpegurl"), kDesktopId);

    // After removal xdg-mime reports the earlier handlers and the program's entry is gone.
    assoc.ApplyAssociation(false, false, mp3, m3u, messages);
    EXPECT_EQ(XdgMimeDefault(root, "audio/mpeg"), "old-player.desktop");
    EXPECT_EQ(XdgMimeDefault(root, "audio/x-mpegurl"), "old-list.desktop");
    EXPECT_FALSE(fs::exists(assoc.DesktopFile()));
}

// mimeapps.list names only an .mp3 handler and the desktop database is the real one: ticking
// ".MP3" alone must leave the .m3u default where it was, with no .m3u backup.
TEST_F(FileAssociationTest, TickingMp3AloneLeavesTheM3uDefaultAlone) {
    // Also needs update-desktop-database, which builds the cache the system-folder query reads.
    if (std::system("command -v xdg-mime >/dev/null 2>&1 && command -v update-desktop-database >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdg-utils or desktop-file-utils missing";
    std::ofstream(env.dataHome / "applications" / "old-player.desktop")
        << "[Desktop Entry]\nType=Application\nName=Old\nExec=/bin/true %F\nMimeType=audio/mpeg;\n";
    std::ofstream(env.configHome / "mimeapps.list") << "[Default Applications]\naudio/mpeg=old-player.desktop\n";
    // Builds the desktop database for the private applications folder so the query with system
    // folders sees old-player.desktop.
    ASSERT_EQ(std::system(("update-desktop-database -q '" + (env.dataHome / "applications").string() + "'").c_str()), 0);
    // The .m3u default depends on what the host has installed, so it is recorded here and compared
    // later rather than fixed.
    const std::string m3uBefore = XdgMimeDefault(root, "audio/x-mpegurl", true);

    FileAssociation assoc(env);
    uint8_t mp3 = 0, m3u = 0;
    assoc.ApplyAssociation(true, false, mp3, m3u, messages);
    ASSERT_EQ(mp3, 1);
    EXPECT_EQ(XdgMimeDefault(root, "audio/mpeg", true), kDesktopId);
    EXPECT_EQ(XdgMimeDefault(root, "audio/x-mpegurl", true), m3uBefore);
    // The .m3u flag stays 0 and no .m3u backup key is written.
    EXPECT_EQ(m3u, 0);
    EXPECT_EQ(Backup(".m3ukanrenback"), "<missing>");
    uint8_t c1 = 0, c2 = 0;
    assoc.CheckAssociation(c1, c2);
    EXPECT_EQ(c2, 0);

    // Then .m3u alone: .mp3 goes back to its old handler, .m3u becomes ours.
    assoc.ApplyAssociation(false, true, mp3, m3u, messages);
    // Unticking .mp3 restores the handler saved in its backup.
    EXPECT_EQ(XdgMimeDefault(root, "audio/mpeg", true), "old-player.desktop");
    EXPECT_EQ(XdgMimeDefault(root, "audio/x-mpegurl", true), kDesktopId);
    EXPECT_EQ(Backup(".m3ukanrenback"), "not");  // mimeapps.list named no .m3u handler
    // The desktop entry is rewritten to declare only the .m3u type.
    EXPECT_NE(Read(assoc.DesktopFile()).find("MimeType=audio/x-mpegurl;\n"), std::string::npos);
}

}  // namespace
