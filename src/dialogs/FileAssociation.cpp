/*
 * Makes the program the per-user handler of .mp3 and .m3u by writing its desktop entry and editing
 * the "[Default Applications]" section of mimeapps.list as plain text. The free functions work
 * only on strings: they quote Exec, build the entry, and read or set one key. FileAssociation
 * applies them to the files named by its AssociationEnv. ApplyAssociation drives the sequence: it
 * creates the entry with no types, then associates or unassociates each extension whose box
 * changed, keeping the previous handler in the settings file, and finally rewrites or deletes the
 * entry to match the final flags.
 */
#include "dialogs/FileAssociation.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/IniFile.h"
#include "songlist/MessageSink.h"

namespace fs = std::filesystem;

namespace {

// A message of this file in the user's language (UTF-8 for the message sink).
std::string Text(const char* source) {
    // With no translation installed, Qt returns the source text unchanged.
    return QCoreApplication::translate("FileAssociation", source).toStdString();
}


// A header counts as this section only when its trimmed text matches exactly, case included.
constexpr const char* kSection = "[Default Applications]";

fs::path XdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    // An unset, empty or relative value falls back below $HOME. For example, XDG_DATA_HOME=data
    // gives $HOME/.local/share; with HOME unset as well, the base is "/".
    if (value && *value && fs::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / fallbackBelowHome;
}

std::string Trim(const std::string& s) {
    // Strips spaces, tabs and CR, so lines of a CR LF file still compare equal; a blank line gives
    // "".
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final "\n" adds no empty line, so "a\nb\n" gives ["a","b"] and rejoining with "\n"
    // restores the text; a missing final newline is added on rejoining.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsSectionHeader(const std::string& line) {
    const std::string t = Trim(line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

// Index of the "mime=" line inside the section, or -1; `sectionLine` gets the header's index.
int FindEntry(const std::vector<std::string>& lines, const std::string& mime, int& sectionLine) {
    sectionLine = -1;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsSectionHeader(lines[i])) {
            // Any other header ends the section. Entries under a repeated "[Default Applications]"
            // header are still found, but sectionLine keeps the first header.
            inside = Trim(lines[i]) == kSection;
            if (inside && sectionLine < 0) sectionLine = static_cast<int>(i);
            continue;
        }
        if (!inside) continue;
        const size_t eq = lines[i].find('=');
        // Keys are compared after trimming, so "audio/mpeg = x" matches; the first matching line
        // wins.
        if (eq != std::string::npos && Trim(lines[i].substr(0, eq)) == mime) return static_cast<int>(i);
    }
    return -1;
}

// Reads a whole file; nullopt when it exists but cannot be read, "" when it is missing.
std::optional<std::string> ReadText(const fs::path& path) {
    std::error_code ec;
    // An error while checking existence also counts as missing and yields "".
    if (!fs::exists(path, ec)) return std::string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// For example, ".mp3" gives ".mp3kanrenback".
std::string BackupKey(const std::string& extension) { return extension + "kanrenback"; }

// Quotes an Exec argument by the desktop-entry rules when it holds a reserved character:
// inside double quotes, `"`, `` ` ``, `$` and `\` take a backslash. '%' is always doubled
// (it is a field code otherwise). A plain path stays unquoted, which every reader takes.
std::string QuoteExecArgument(const std::string& arg) {
    // Without a reserved character, only '%' is doubled: "/opt/a%b" becomes "/opt/a%%b".
    if (arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) {
        std::string out;
        for (char c : arg) {
            if (c == '%') out += '%';
            out += c;
        }
        return out;
    }
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

// A desktop-entry value keeps each character except line breaks, escaped as the format wants.
std::string EscapeValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        // Runs after QuoteExecArgument, so the backslashes it added are doubled again: /a b/c$ is
        // quoted as "/a b/c\$" and written as "/a b/c\\$". Readers undo the value escaping first,
        // then the Exec quoting.
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

}  // namespace

AssociationEnv AssociationEnvFromSystem(const fs::path& executable, const fs::path& iniPath,
                                        const std::string& icon) {
    AssociationEnv env;
    env.dataHome = XdgFolder("XDG_DATA_HOME", ".local/share");
    env.configHome = XdgFolder("XDG_CONFIG_HOME", ".config");
    // A relative path is resolved against the current folder at the time of this call.
    env.executable = fs::absolute(executable);
    env.icon = icon;
    env.iniPath = iniPath;
    return env;
}

std::string MimeTypeOf(const std::string& extension) {
    if (extension == ".mp3") return "audio/mpeg";
    if (extension == ".m3u") return "audio/x-mpegurl";
    return {};
}

std::string DesktopEntryText(const fs::path& executable, const std::string& icon, bool mp3, bool m3u) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=redoz3uduruv playfile\n";
    // The trailing %F lets the launcher pass any number of files.
    text += "Exec=" + EscapeValue(QuoteExecArgument(executable.string())) + " %F\n";
    if (!icon.empty()) text += "Icon=" + EscapeValue(icon) + "\n";
    std::string types;
    if (mp3) types += MimeTypeOf(".mp3") + ";";
    if (m3u) types += MimeTypeOf(".m3u") + ";";
    // With both flags false there is no MimeType line, which is the entry ApplyAssociation creates
    // first.
    if (!types.empty()) text += "MimeType=" + types + "\n";
    text += "Terminal=false\n";
    // NoDisplay keeps the entry out of application menus while it still serves as a handler.
    text += "NoDisplay=true\n";
    return text;
}

std::optional<std::string> DefaultApplication(const std::string& text, const std::string& mime) {
    const std::vector<std::string> lines = SplitLines(text);
    int section = -1;
    const int entry = FindEntry(lines, mime, section);
    if (entry < 0) return std::nullopt;
    const std::string& line = lines[static_cast<size_t>(entry)];
    // The value is everything after the first '=', trimmed; an empty value gives "", not nullopt.
    return Trim(line.substr(line.find('=') + 1));
}

std::string SetDefaultApplication(const std::string& text, const std::string& mime,
                                  const std::optional<std::string>& value) {
    std::vector<std::string> lines = SplitLines(text);
    int section = -1;
    const int entry = FindEntry(lines, mime, section);
    // An existing line is rewritten as "mime=value", dropping its old spacing, or erased. With no
    // entry and nullopt, only the line endings may change.
    if (entry >= 0) {
        if (value)
            lines[static_cast<size_t>(entry)] = mime + "=" + *value;
        else
            lines.erase(lines.begin() + entry);
    } else if (value) {
        if (section >= 0) {
            // A new key goes directly below the first section header.
            lines.insert(lines.begin() + section + 1, mime + "=" + *value);
        } else {
            // A blank line separates the new section from text that does not already end in one.
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
            lines.push_back(kSection);
            // Empty input becomes just the header and the entry.
            lines.push_back(mime + "=" + *value);
        }
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

FileAssociation::FileAssociation(AssociationEnv env) : env_(std::move(env)) {}

fs::path FileAssociation::DesktopFile() const { return env_.dataHome / "applications" / kDesktopId; }
fs::path FileAssociation::MimeAppsFile() const { return env_.configHome / "mimeapps.list"; }

bool FileAssociation::CreateProgId(bool mp3, bool m3u) {
    std::error_code ec;
    const fs::path file = DesktopFile();
    const std::string text = DesktopEntryText(env_.executable, env_.icon, mp3, m3u);
    // Unchanged content skips both the write and the database refresh. A missing file reads as "",
    // which never equals the entry text.
    if (ReadText(file) == text) return true;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return false;
    if (!WriteFileAtomically(file, text)) return false;
    // The refresh comes after the write so the desktop database picks up the new MimeType list.
    RefreshDesktopDatabase();
    return true;
}

bool FileAssociation::DeleteProgId() {
    std::error_code ec;
    const fs::path file = DesktopFile();
    // symlink_status makes a dangling symlink count as present, so it is removed too.
    if (!fs::exists(fs::symlink_status(file, ec))) return true;
    // remove returning false means the file vanished meanwhile; this is reported as failure.
    if (!fs::remove(file, ec) || ec) return false;
    RefreshDesktopDatabase();
    return true;
}

bool FileAssociation::IsOurs(const std::string& extension) const {
    const std::optional<std::string> text = ReadText(MimeAppsFile());
    // An unreadable mimeapps.list counts as not ours.
    if (!text) return false;
    std::optional<std::string> value = DefaultApplication(*text, MimeTypeOf(extension));
    if (!value) return false;
    // A value may list several desktop ids; the first one is the default.
    std::string first = value->substr(0, value->find(';'));
    return Trim(first) == kDesktopId;
}

bool FileAssociation::AssociateExtension(const std::string& extension) {
    const std::string mime = MimeTypeOf(extension);
    // Only .mp3 and .m3u have a MIME type; anything else fails here.
    if (mime.empty()) return false;
    std::error_code ec;
    // A failure here surfaces below: a missing file reads as "", and a folder that cannot be
    // created makes the atomic write fail.
    fs::create_directories(env_.configHome, ec);
    const std::optional<std::string> text = ReadText(MimeAppsFile());
    if (!text) return false;
    // Already ours: returning before the backup keeps a repeated call from overwriting the saved
    // previous handler with our own id.
    if (IsOurs(extension)) return true;
    const std::optional<std::string> previous = DefaultApplication(*text, mime);
    // No entry, or an empty value, is stored as "not".
    const std::string backup = previous && !previous->empty() ? *previous : "not";
    // The backup is written before mimeapps.list, so a failed backup leaves mimeapps.list
    // untouched. A failed mimeapps.list write still leaves the backup stored.
    if (!IniFile::WriteValue(env_.iniPath, "main", BackupKey(extension), backup)) return false;
    return WriteFileAtomically(MimeAppsFile(), SetDefaultApplication(*text, mime, std::string(kDesktopId)));
}

bool FileAssociation::UnassociateExtension(const std::string& extension, MessageSink& messages) {
    const std::string mime = MimeTypeOf(extension);
    if (mime.empty()) return false;
    const std::optional<std::string> text = ReadText(MimeAppsFile());
    if (!text) return false;
    // Without a kept entry (never taken over here, or already given back) there is no
    // previous handler to restore: the entry is removed.
    std::string backup = IniFile::Load(env_.iniPath).GetString("main", BackupKey(extension), "");
    if (backup.empty()) backup = "not";
    // Only our own entry is replaced: a handler the user chose meanwhile stays.
    const std::optional<std::string> current = DefaultApplication(*text, mime);
    if (current && IsOurs(extension)) {
        const std::optional<std::string> restored =
            backup == "not" ? std::nullopt : std::optional<std::string>(backup);
        if (!WriteFileAtomically(MimeAppsFile(), SetDefaultApplication(*text, mime, restored))) {
            // ApplyAssociation shows its own failure message after this one.
            messages.Show(Text(QT_TRANSLATE_NOOP("FileAssociation", "削除エラー")), kTitleConfirm, MsgIcon::Information);
            return false;
        }
    }
    // The backup is cleared even when the entry was not ours; the result of this write is not
    // checked.
    IniFile::WriteValue(env_.iniPath, "main", BackupKey(extension), "");
    return true;
}

void FileAssociation::CheckAssociation(uint8_t& mp3Associated, uint8_t& m3uAssociated) const {
    // A flag already at 1 stays 1 even when the check fails.
    if (IsOurs(".mp3")) mp3Associated = 1;
    if (IsOurs(".m3u")) m3uAssociated = 1;
}

void FileAssociation::ApplyAssociation(bool mp3Checked, bool m3uChecked, uint8_t& mp3Associated,
                                       uint8_t& m3uAssociated, MessageSink& messages) {
    // The entry must exist before mimeapps.list names it; it declares no type yet, so a
    // failure below leaves no type taken over through the desktop database.
    const bool wasAssociated = mp3Associated == 1 || m3uAssociated == 1;
    if (!wasAssociated && !CreateProgId(false, false)) {
        messages.Show(Text(QT_TRANSLATE_NOOP("FileAssociation", "関連付けに失敗しました")), kTitleError, MsgIcon::Warning);
        return;
    }
    struct Step {
        bool checked;
        uint8_t& flag;
        const char* extension;
        const char* associated;
        const char* removed;
    };
    const Step steps[] = {
        {mp3Checked, mp3Associated, ".mp3", QT_TRANSLATE_NOOP("FileAssociation", "mp3を関連付けしました"),
         QT_TRANSLATE_NOOP("FileAssociation", "mp3の関連付けを解除しました")},
        {m3uChecked, m3uAssociated, ".m3u", QT_TRANSLATE_NOOP("FileAssociation", "m3uを関連付けしました"),
         QT_TRANSLATE_NOOP("FileAssociation", "m3uの関連付けを削除しました")},
    };
    for (const Step& s : steps) {
        // A box that already matches its flag needs no step: checked with flag 1, or unchecked
        // with flag 0.
        if (s.checked == (s.flag == 1)) continue;
        if (s.checked) {
            if (!AssociateExtension(s.extension)) {
                messages.Show(Text(QT_TRANSLATE_NOOP("FileAssociation", "関連付けに失敗しました")), kTitleError, MsgIcon::Warning);
                // Stops the loop, so the .m3u step is not tried after an .mp3 failure; flags of
                // completed steps keep their new values.
                break;
            }
            s.flag = 1;
            messages.Show(Text(s.associated), kTitleConfirm, MsgIcon::Information);
        } else {
            if (!UnassociateExtension(s.extension, messages)) {
                messages.Show(Text(QT_TRANSLATE_NOOP("FileAssociation", "関連付け解除に失敗しました")), kTitleError, MsgIcon::Warning);
                break;
            }
            s.flag = 0;
            messages.Show(Text(s.removed), kTitleConfirm, MsgIcon::Information);
        }
    }
    // The entry follows the flags as they ended, also after a failed step.
    if (mp3Associated == 1 || m3uAssociated == 1) {
        if (!CreateProgId(mp3Associated == 1, m3uAssociated == 1))
            messages.Show(Text(QT_TRANSLATE_NOOP("FileAssociation", "関連付けに失敗しました")), kTitleError, MsgIcon::Warning);
    } else if (!DeleteProgId()) {
        messages.Show(Text(QT_TRANSLATE_NOOP("FileAssociation", "関連付け解除に失敗しました")), kTitleError, MsgIcon::Warning);
    }
}

void FileAssociation::RefreshDesktopDatabase() const {
    const fs::path folder = env_.dataHome / "applications";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    // When the tool is not installed, nothing is refreshed and no error is reported.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty()) return;
    QProcess process;
    process.setProgram(tool);
    process.setArguments({QStringLiteral("-q"), QString::fromStdString(folder.string())});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // Waits at most 10 s; QProcess's destructor ends the process if it is still running when
    // process goes out of scope.
    process.waitForFinished(10000);
}
