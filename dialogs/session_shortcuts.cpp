/*
 * Writes desktop entry files that start a saved session, one for each location chosen in the
 * registry. CreateSessionShortcuts drives the rest: it loads the location bits, drops those a
 * policy forbids, builds one entry text, then resolves and writes a file per location and records
 * its path. The first location that fails ends the run, but files written before it remain and
 * stay counted. A marker line in the text lets a later run recognise such files, and an existing
 * file without it is not replaced.
 */
#include "dialogs/session_shortcuts.h"

#include "core/format_text.h"
#include "core/message_box.h"
#include "core/policy.h"
#include "core/registry.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/string_table.h"

#include <bit>
#include <cctype>
#include <sys/stat.h>

namespace {

constexpr int kNoSetTaskbar = 2;
constexpr unsigned kRegistryTextBytes = 256;

std::string Res(unsigned id) { return LoadResString(id).value_or(""); }

// A file id keeps to the characters a desktop file id may hold.
std::string FileIdPart(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        out += (c < 0x20 || c == 0x7F || c == '/') ? '_' : static_cast<char>(c);
    return out;
}

// Stricter than FileIdPart: a hyphen in the folder name also becomes "_", so the only hyphen is
// the one closing the prefix. "My Apps" gives "My_Apps-".
std::string MenuPrefix(const std::string& folder)
{
    std::string out;
    for (unsigned char c : folder)
        out += std::isalnum(c) || c == '_' || c == '.' ? static_cast<char>(c) : '_';
    return out + "-";
}

// The characters that the desktop entry format wants escaped with a backslash inside a quoted Exec
// argument.
bool NeedsEscapeInQuotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

} // namespace

// Masked first, so that stray bits in the stored value do not count as locations.
int ShortcutLocations::Count() const { return std::popcount(static_cast<unsigned>(bits & kShortcutAllLocations)); }

ShortcutLocations LoadShortcutLocations()
{
    ShortcutLocations l;
    // A missing value leaves the initial bits in place; a present one is cut to its low 16 bits.
    if (auto bits = ReadRegistryDword(RegRoot::User, kParametersKey, "ShortcutLocations"))
        l.bits = static_cast<std::uint16_t>(*bits);
    l.customFolder = ReadRegistryString(RegRoot::User, kParametersKey, "ShortcutCustomFolder", kRegistryTextBytes)
                         .value_or("");
    return l;
}

void SaveShortcutLocations(const ShortcutLocations& l)
{
    WriteRegistryDword(RegRoot::User, kParametersKey, "ShortcutLocations", l.bits);
    WriteRegistryString(RegRoot::User, kParametersKey, "ShortcutCustomFolder", l.customFolder);
}

std::string ProgramFolderName()
{
    auto name = ReadRegistryString(RegRoot::User, kParametersKey, "ProgramFolder", kRegistryTextBytes);
    return name && !name->empty() ? *name : "Orvane";
}

bool TaskbarPolicyRefuses(std::uint16_t bits, bool taskbarRestricted)
{
    // The mask is every location but the desktop, so a choice of the desktop alone is not refused.
    return taskbarRestricted && (bits & (kShortcutAllLocations & ~kShortcutDesktop)) != 0;
}

std::vector<std::uint16_t> ShortcutOrder(std::uint16_t bits, bool taskbarRestricted)
{
    if (taskbarRestricted)
        bits &= kShortcutDesktop;
    std::vector<std::uint16_t> order;
    // The order of this list, not the value of the bits, is the order of creation. It matters
    // because the caller stops at the first failure.
    for (std::uint16_t b : {kShortcutDesktop, kShortcutStartMenu, kShortcutStartMenuFolder, kShortcutProgramsFolder,
                            kShortcutCustomFolder})
        if (bits & b)
            order.push_back(b);
    return order;
}

std::string DescribeShortcutLocations(const ShortcutLocations& l, const std::function<std::string(unsigned)>& text)
{
    std::string out;
    switch (l.Count()) {
    case 0:
        out = text(IDS_SHORTCUTS_NONE);
        break;
    case 1:
        switch (l.bits & kShortcutAllLocations) {
        case kShortcutDesktop: out = text(IDS_SHORTCUTS_DESKTOP); break;
        case kShortcutProgramsFolder: out = text(IDS_SHORTCUTS_PROGRAMS); break;
        case kShortcutStartMenu: out = text(IDS_SHORTCUTS_START_MENU); break;
        case kShortcutStartMenuFolder: out = text(IDS_SHORTCUTS_START_FOLDER); break;
        default: {
            std::string folder = l.customFolder;
            // Trailing slashes go first, or the last component would be empty: "/srv/Links//" is
            // shown as "Links". A text without a slash is used whole, since npos + 1 is 0.
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            out = FormatText(text(IDS_SHORTCUTS_CUSTOM), {folder.substr(folder.rfind('/') + 1)});
        }
        }
        break;
    default:
        out = text(IDS_SHORTCUTS_SEVERAL);
    }
    if (l.Count() > 0)
        out += "  ";
    return out + text(IDS_SHORTCUTS_TAIL);
}

std::string DesktopEntryString(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        // Readers ignore blanks right after the "=", so a leading one must be written as an
        // escape; later ones can stay.
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

// Quotes keep a path with blanks together as one argument. A percent sign is doubled because a
// single one starts a field code: 50%$x becomes "50%%\$x", quotes included.
std::string DesktopEntryExecArgument(const std::string& argument)
{
    std::string out = "\"";
    for (char c : argument) {
        if (NeedsEscapeInQuotes(c))
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}

std::string DesktopEntryText(const DesktopEntry& e)
{
    // The command is escaped twice, here as arguments and below as a string value, because a
    // reader undoes both layers. A "$" becomes "\$" here and "\\$" in the file.
    const std::string exec = DesktopEntryExecArgument(e.program) + " " + DesktopEntryExecArgument(e.sessionPath);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + DesktopEntryString(e.name) + "\n"
           "Comment=" + DesktopEntryString(e.name) + "\n"
           "Exec=" + DesktopEntryString(exec) + "\n"
           "Path=" + DesktopEntryString(e.workingDir) + "\n"
           "Icon=" + DesktopEntryString(e.icon) + "\n"
           "Terminal=false\n" +
           kShortcutMarkerKey + "=" + DesktopEntryString(e.sessionPath) + "\n";
}

bool IsOurDesktopEntry(const std::string& text)
{
    // The key has to begin a line, at the start of the text or after a newline, so the same words
    // inside another value do not match.
    const std::string key = std::string(kShortcutMarkerKey) + "=";
    return text.compare(0, key.size(), key) == 0 || text.find("\n" + key) != std::string::npos;
}

std::string ShortcutName(const std::string& sessionPath)
{
    std::string name = sessionPath.substr(sessionPath.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "/s/prod.a.ses" gives "prod.a". A name whose sole dot comes
    // first, such as ".hidden", is kept whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string ExpandCustomFolder(const std::string& folder, const std::string& home)
{
    std::string out = folder;
    // Only the user's own "~" is expanded; "~other/x" stays as it is. With home "/h", "~/Links/"
    // ends up as "/h/Links".
    if (out == "~" || out.compare(0, 2, "~/") == 0)
        out = home + out.substr(1);
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

ShortcutFolders CurrentShortcutFolders()
{
    return {DesktopDir(), ApplicationsDir(), HomeDir()};
}

std::string ShortcutTarget::Path() const
{
    if (folder.empty())
        return fileName;
    return folder.back() == '/' ? folder + fileName : folder + "/" + fileName;
}

std::optional<ShortcutTarget> ResolveShortcut(std::uint16_t location, const std::string& name,
                                              const ShortcutLocations& locations, const ShortcutFolders& folders,
                                              const std::string& startMenuFolder, const std::string& programFolder)
{
    ShortcutTarget t;
    t.fileName = "orvane-" + FileIdPart(name) + ".desktop";
    switch (location) {
    case kShortcutDesktop:
        t.folder = folders.desktop;
        // Many desktops start an entry outside the applications folder only when it has the
        // execute bit, hence this mode here and for the custom folder.
        t.mode = 0755;
        break;
    case kShortcutStartMenu:
        t.folder = folders.applications;
        break;
    case kShortcutStartMenuFolder:
        t.folder = folders.applications;
        // The three menu locations share one folder, so the prefix tells their files apart: folder
        // "Sessions" and name "prod" give "Sessions-orvane-prod.desktop".
        t.fileName = MenuPrefix(startMenuFolder) + t.fileName;
        break;
    case kShortcutProgramsFolder:
        t.folder = folders.applications;
        t.fileName = MenuPrefix(programFolder) + t.fileName;
        break;
    case kShortcutCustomFolder:
        t.folder = ExpandCustomFolder(locations.customFolder, folders.home);
        t.mode = 0755;
        break;
    default:
        return std::nullopt;
    }
    // An unset custom folder ends here. Past this point Path() would return a bare file name,
    // which means the current directory.
    if (t.folder.empty())
        return std::nullopt;
    return t;
}

ShortcutWrite WriteShortcutFile(const ShortcutTarget& t, const std::string& text)
{
    if (!CreateFolderPath(t.folder, 0755))
        return ShortcutWrite::NoFolder;
    const std::string path = t.Path();
    struct stat st {};
    // lstat looks at a link itself, so a symbolic link is not a regular file and is refused
    // instead of followed. A file that cannot be read is refused too, as its marker cannot be
    // checked.
    if (::lstat(path.c_str(), &st) == 0) {
        auto old = S_ISREG(st.st_mode) ? ReadWholeFile(path) : std::nullopt;
        if (!old || !IsOurDesktopEntry(*old))
            return ShortcutWrite::NotOurs;
    }
    // chmod sets the exact mode, whatever the umask took away. If it fails, the result is Failed
    // although the contents are already in place.
    if (!ReplaceFileContents(path, text, t.mode) || ::chmod(path.c_str(), t.mode) != 0)
        return ShortcutWrite::Failed;
    return ShortcutWrite::Written;
}

void CreateSessionShortcuts(const std::string& sessionPath, bool printerSession)
{
    const ShortcutLocations locations = LoadShortcutLocations();
    const bool restricted = IsExplorerRestricted(kNoSetTaskbar);
    // This only informs the user; the run goes on, and ShortcutOrder then leaves at most the
    // desktop.
    if (TaskbarPolicyRefuses(locations.bits, restricted))
        MsgBox(MB_ICONEXCLAMATION, IDS_SHORTCUTS_TASKBAR_POLICY);

    DesktopEntry entry;
    entry.program = ProgramPath();
    entry.workingDir = ProgramDir();
    entry.sessionPath = sessionPath;
    entry.name = ShortcutName(sessionPath);
    entry.icon = printerSession ? "orvane-printer" : "orvane";
    // Checked before any file or registry write, so this exit leaves nothing half done. A missing
    // program is reported ahead of a missing name.
    if (entry.program.empty() || entry.name.empty()) {
        MsgBox(MB_ICONEXCLAMATION, entry.program.empty() ? IDS_SHORTCUT_NO_TARGET : IDS_SHORTCUT_NO_NAME);
        return;
    }
    const std::string text = DesktopEntryText(entry);
    const ShortcutFolders folders = CurrentShortcutFolders();
    const std::string startFolder = Res(IDS_SESSIONS_FOLDER);
    const std::string programFolder = ProgramFolderName();

    // New paths continue after those already recorded: with a count of 3 the next value is "SC3".
    // A missing count starts at 0.
    std::uint32_t count = ReadRegistryDword(RegRoot::User, kShortcutsKey, "Count").value_or(0);
    for (std::uint16_t location : ShortcutOrder(locations.bits, restricted)) {
        auto target = ResolveShortcut(location, entry.name, locations, folders, startFolder, programFolder);
        if (!target) {
            MsgBox(MB_ICONEXCLAMATION, IDS_SHORTCUT_RESOLVE_FAILED);
            break;
        }
        const ShortcutWrite written = WriteShortcutFile(*target, text);
        if (written != ShortcutWrite::Written) {
            MsgBox(MB_ICONEXCLAMATION, written == ShortcutWrite::NoFolder ? IDS_SHORTCUT_NO_FOLDER : IDS_SHORTCUT_CREATE_FAILED);
            break;
        }
        // The number advances only when the value was stored, so a failed write leaves no gap and
        // the next location reuses it.
        if (WriteRegistryString(RegRoot::User, kShortcutsKey, "SC" + std::to_string(count), target->Path()) == REG_OK)
            ++count;
    }
    // Reached after a break as well, so the shortcuts made before a failure are included in the
    // count.
    WriteRegistryDword(RegRoot::User, kShortcutsKey, "Count", count);
}
