#pragma once
// Registration of the program as the handler of .mp3 and .m3u files on a freedesktop
// desktop, per user:
//  - the program's desktop entry $XDG_DATA_HOME/applications/redoz3uduruv_playfile.desktop
//    (Exec with the executable's absolute path and %F). Its MimeType lists exactly the
//    associated types: the desktop database offers a declared type's handler as that
//    type's default when mimeapps.list names none, so declaring audio/x-mpegurl while
//    only .mp3 is ticked would take .m3u over without a backup;
//  - the "[Default Applications]" entry of the extension's MIME type in
//    $XDG_CONFIG_HOME/mimeapps.list, edited line by line (other lines untouched) and
//    written atomically;
//  - the previous entry kept in the settings file, section "main", key ".mp3kanrenback"
//    or ".m3ukanrenback" ("not" when there was none), given back on removal.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class MessageSink;

inline constexpr const char* kDesktopId = "redoz3uduruv_playfile.desktop";

struct AssociationEnv {
    std::filesystem::path dataHome;    // $XDG_DATA_HOME or ~/.local/share
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME or ~/.config
    std::filesystem::path executable;  // absolute path of the program
    std::string icon;                  // Icon= value (a path or an icon name)
    std::filesystem::path iniPath;     // settings file holding the backups
};

// The folders from the environment ($XDG_* when absolute, else below $HOME).
AssociationEnv AssociationEnvFromSystem(const std::filesystem::path& executable,
                                        const std::filesystem::path& iniPath,
                                        const std::string& icon);

// MIME type of ".mp3" / ".m3u" (empty for any other extension).
std::string MimeTypeOf(const std::string& extension);

// Desktop-entry text for the program (Exec quoted by the desktop-entry rules), declaring
// the MIME types of the associated extensions.
std::string DesktopEntryText(const std::filesystem::path& executable, const std::string& icon,
                             bool mp3, bool m3u);

// mimeapps.list editing on its text: the value of `mime` in "[Default Applications]",
// and the text with that entry set (value) or removed (nullopt).
std::optional<std::string> DefaultApplication(const std::string& text, const std::string& mime);
std::string SetDefaultApplication(const std::string& text, const std::string& mime,
                                  const std::optional<std::string>& value);

class FileAssociation {
public:
    explicit FileAssociation(AssociationEnv env);

    std::filesystem::path DesktopFile() const;
    std::filesystem::path MimeAppsFile() const;

    // Writes the desktop entry for the associated types (rewritten when they changed).
    bool CreateProgId(bool mp3, bool m3u);
    bool DeleteProgId();
    bool AssociateExtension(const std::string& extension);
    bool UnassociateExtension(const std::string& extension, MessageSink& messages);

    // Sets each flag to 1 when the extension's default application is ours; never clears.
    void CheckAssociation(uint8_t& mp3Associated, uint8_t& m3uAssociated) const;

    // The settings dialog's OK when a box differs from its flag: changes the association,
    // the backups and the flags, with the messages of each step. Stops at the first failure;
    // the desktop entry then declares the types whose flag is 1 (none: it is removed).
    void ApplyAssociation(bool mp3Checked, bool m3uChecked, uint8_t& mp3Associated,
                          uint8_t& m3uAssociated, MessageSink& messages);

private:
    bool IsOurs(const std::string& extension) const;
    void RefreshDesktopDatabase() const;

    AssociationEnv env_;
};
