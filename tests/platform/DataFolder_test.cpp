/*
 * Checks how the program's data folder is picked, created and filled. ChooseDataFolder takes a
 * DataFolderInputs of four paths and prefers, in order, the home value, a writable program folder
 * that is not an installed copy, and a folder under the config home. DataFolder reads the home
 * from the environment and creates it. SeedDataFolder copies missing files in from source folders
 * without replacing files already there.
 */
#include "platform/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(DataFolder, ChoosesHomeVariableThenWritableExeFolderThenConfigHome) {
    fs::path tmp = fs::temp_directory_path();
    struct Case { DataFolderInputs in; fs::path want; };
    // The fields are, in order, the home variable, the program folder, the config home and the
    // user's home. The temp directory exists and is writable, so it is chosen. /nonexistent/bin is
    // not, so those cases fall through to the config home, and a relative config home is passed
    // over for .config under the user's home.
    const Case cases[] = {
        {{"/data/here", tmp, "/xdg", "/home/u"}, "/data/here"},
        {{"", tmp, "/xdg", "/home/u"}, tmp},
        {{"", "/nonexistent/bin", "/xdg", "/home/u"}, "/xdg/redoz3uduruv"},
        {{"", "/nonexistent/bin", "", "/home/u"}, "/home/u/.config/redoz3uduruv"},
        {{"", "/nonexistent/bin", "relative", "/home/u"}, "/home/u/.config/redoz3uduruv"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseDataFolder(c.in), c.want) << c.want;
}

TEST(DataFolder, AnInstalledCopyNeverWritesBesideItsProgram) {
    fs::path prefix = fs::temp_directory_path() / ("redoz-prefix-" + std::to_string(::getpid()));
    // A share folder with the program's name beside bin marks an installed copy, so the writable
    // bin is skipped in favour of the config home.
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "redoz3uduruv");
    EXPECT_EQ(ChooseDataFolder({"", prefix / "bin", "/xdg", "/home/u"}), "/xdg/redoz3uduruv");
    fs::remove_all(prefix / "share");
    // Once share is removed, the same bin folder is chosen.
    EXPECT_EQ(ChooseDataFolder({"", prefix / "bin", "/xdg", "/home/u"}), prefix / "bin");
    fs::remove_all(prefix);
}

TEST(DataFolder, EnvironmentFolderIsCreatedAndSeededWithoutOverwriting) {
    fs::path root = fs::temp_directory_path() / ("redoz-data-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path src = root / "share";
    fs::create_directories(src / "skin" / "blue");
    fs::create_directories(src / "skin" / "notaskin");
    std::ofstream(src / "genre.txt") << "default genres\n";
    std::ofstream(src / "skin" / "blue" / "skin.ini") << "[mainwindow]\n";

    fs::path home = root / "home" / "deep";
    // The variable is removed straight after the call, so later tests see the default choice.
    setenv("REDOZ3UDURUV_HOME", home.c_str(), 1);
    fs::path folder = DataFolder();
    unsetenv("REDOZ3UDURUV_HOME");
    ASSERT_EQ(folder, home);
    // Neither root/home nor deep exists before the call, so this checks that DataFolder creates
    // every missing level.
    ASSERT_TRUE(fs::is_directory(home));

    std::ofstream(home / "genre.txt") << "mine\n";
    // The source that does not exist is skipped. The genre.txt already in the folder is kept, and
    // the empty skin subfolder is not copied.
    SeedDataFolder(home, {root / "nothing", src});
    std::ifstream in(home / "genre.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "mine");
    EXPECT_TRUE(fs::exists(home / "skin" / "blue" / "skin.ini"));
    EXPECT_FALSE(fs::exists(home / "skin" / "notaskin"));

    fs::remove(home / "genre.txt");
    // With genre.txt gone, seeding again restores it from the source.
    SeedDataFolder(home, {src});
    EXPECT_TRUE(fs::exists(home / "genre.txt"));
    fs::remove_all(root);
}
