#include "platform/DataFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

fs::path ChooseDataFolder(const DataFolderInputs& in) {
    if (!in.redozHome.empty()) return fs::path(in.redozHome);
    // Portable use: a copy that is not installed (no share/redoz3uduruv beside its bin
    // folder) keeps its data beside itself when it may write there. An installed copy
    // never writes into its bin folder, not even when run by root.
    std::error_code ec;
    const bool installed =
        !in.exeDir.empty() && fs::is_directory(in.exeDir.parent_path() / "share" / "redoz3uduruv", ec);
    if (!in.exeDir.empty() && !installed && access(in.exeDir.c_str(), W_OK | X_OK) == 0)
        return in.exeDir;
    fs::path config;
    if (!in.xdgConfigHome.empty() && fs::path(in.xdgConfigHome).is_absolute())
        config = in.xdgConfigHome;
    else if (!in.home.empty())
        config = fs::path(in.home) / ".config";
    else
        config = fs::temp_directory_path();
    return config / "redoz3uduruv";
}

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

fs::path DataFolder() {
    DataFolderInputs in{Env("REDOZ3UDURUV_HOME"), ExecutableFolder(), Env("XDG_CONFIG_HOME"),
                        Env("HOME")};
    fs::path folder = ChooseDataFolder(in);
    std::error_code ec;
    folder = fs::absolute(folder, ec);
    if (ec) return {};
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) return {};
        // Settings and lists are the user's own: keep a folder we created private.
        if (in.redozHome.empty())
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return folder;
}

std::vector<fs::path> DefaultDataSources(const fs::path& sourceResources) {
    std::vector<fs::path> out;
    fs::path exeDir = ExecutableFolder();
    if (!exeDir.empty()) out.push_back(exeDir.parent_path() / "share" / "redoz3uduruv");
    if (!sourceResources.empty()) out.push_back(sourceResources);
    return out;
}

void SeedDataFolder(const fs::path& dataFolder, const std::vector<fs::path>& sources) {
    std::error_code ec;
    if (!fs::exists(dataFolder / "genre.txt", ec)) {
        for (const fs::path& src : sources) {
            if (fs::is_regular_file(src / "genre.txt", ec) &&
                fs::copy_file(src / "genre.txt", dataFolder / "genre.txt", ec))
                break;
        }
    }
    for (const fs::path& src : sources) {
        fs::path skins = src / "skin";
        if (!fs::is_directory(skins, ec)) continue;
        for (const fs::directory_entry& e : fs::directory_iterator(skins, ec)) {
            if (!e.is_directory(ec) || !fs::exists(e.path() / "skin.ini", ec)) continue;
            fs::path target = dataFolder / "skin" / e.path().filename();
            if (fs::exists(target, ec)) continue;
            fs::create_directories(target.parent_path(), ec);
            fs::copy(e.path(), target, fs::copy_options::recursive, ec);
        }
        break;  // skins come from the first source that has any
    }
}
