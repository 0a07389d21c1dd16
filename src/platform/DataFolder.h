#pragma once
// The program's data folder: settings, skins, lastlist.m3u, favorite.txt, artist.txt,
// genre.txt and backup.mp3 live here.
//
// Choice, first that applies: $REDOZ3UDURUV_HOME when set and not empty; the folder of
// the executable when the user may write there and the program is not an installed copy
// (portable use; installed means <exe>/../share/redoz3uduruv exists); $XDG_CONFIG_HOME/redoz3uduruv
// (~/.config/redoz3uduruv when XDG_CONFIG_HOME is unset or not absolute).

#include <filesystem>
#include <string>
#include <vector>

struct DataFolderInputs {
    std::string redozHome;        // $REDOZ3UDURUV_HOME
    std::filesystem::path exeDir; // folder of the running executable
    std::string xdgConfigHome;    // $XDG_CONFIG_HOME
    std::string home;             // $HOME
};

// Pure choice of the folder (the writability test of exeDir is the only file access).
std::filesystem::path ChooseDataFolder(const DataFolderInputs& in);

// Folder of the running executable (/proc/self/exe), empty if unknown.
std::filesystem::path ExecutableFolder();

// Chooses the folder from the environment and creates it (with its parents, mode 0700
// for a folder we create under the configuration home) when missing. Returns the
// absolute path; empty when it cannot be created.
std::filesystem::path DataFolder();

// Folders holding the default data that ships with the program (genre.txt, skin/):
// <exe>/../share/redoz3uduruv for an installed program, then the source tree's
// resources folder (given by the caller) for a program run from its build folder.
std::vector<std::filesystem::path> DefaultDataSources(const std::filesystem::path& sourceResources);

// Copies genre.txt and every skin folder from the first source that has them into the
// data folder when the data folder does not have them yet. Never overwrites anything.
void SeedDataFolder(const std::filesystem::path& dataFolder,
                    const std::vector<std::filesystem::path>& sources);
