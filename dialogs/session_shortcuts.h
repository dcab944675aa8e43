// Session shortcuts as freedesktop desktop entries: the user's choice of locations in the
// registry and its sentence, the entry's text with the Exec quoting of the Desktop Entry
// rules, where each location's file goes, and the shortcuts made for a saved session file
// with their registry list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum ShortcutLocationBit : std::uint16_t {
    kShortcutDesktop = 0x01,
    kShortcutProgramsFolder = 0x02,
    kShortcutStartMenu = 0x04,
    kShortcutStartMenuFolder = 0x08,
    kShortcutCustomFolder = 0x10,
};
inline constexpr std::uint16_t kShortcutAllLocations = 0x1F;
inline constexpr std::uint16_t kShortcutDefaultLocations = kShortcutStartMenuFolder;

inline const std::string kShortcutsKey = "SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client\\Shortcuts";
// The key that marks a desktop entry as ours; only such a file is ever replaced.
inline constexpr const char* kShortcutMarkerKey = "X-Orvane-Session";

struct ShortcutLocations {
    std::uint16_t bits = kShortcutDefaultLocations;
    std::string customFolder;
    int Count() const;
};

// "ShortcutLocations" (8 when missing) and "ShortcutCustomFolder".
ShortcutLocations LoadShortcutLocations();
void SaveShortcutLocations(const ShortcutLocations& locations);
// "ProgramFolder"; "Orvane" when missing.
std::string ProgramFolderName();

// The locations to make, in the order desktop, Start menu, its sub-folder, Programs, custom
// folder; the desktop alone when the taskbar policy is on.
std::vector<std::uint16_t> ShortcutOrder(std::uint16_t bits, bool taskbarRestricted);
// The taskbar policy refuses the menu and custom locations chosen.
bool TaskbarPolicyRefuses(std::uint16_t bits, bool taskbarRestricted);

// The Save As dialog's sentence about the chosen locations.
std::string DescribeShortcutLocations(const ShortcutLocations& locations,
                                      const std::function<std::string(unsigned)>& text);

// A value of the key file's string type: backslash, newline, tab and CR escaped, and a
// leading blank, so that no text can start a new key.
std::string DesktopEntryString(const std::string& text);
// One argument of Exec: quoted, with ", `, $ and \ escaped, and % doubled (before the value
// itself is escaped as a string).
std::string DesktopEntryExecArgument(const std::string& argument);

struct DesktopEntry {
    std::string program;     // the emulator's own file
    std::string sessionPath; // its one argument
    std::string name;
    std::string workingDir;
    std::string icon;
};
std::string DesktopEntryText(const DesktopEntry& entry);
// Whether the text of an existing file carries our marker key.
bool IsOurDesktopEntry(const std::string& text);

// The session file's name without folder and extension.
std::string ShortcutName(const std::string& sessionPath);
// "~" and "~/..." mean the home folder; one trailing separator is removed.
std::string ExpandCustomFolder(const std::string& folder, const std::string& home);

struct ShortcutFolders {
    std::string desktop;
    std::string applications; // the menus' folder
    std::string home;
};
ShortcutFolders CurrentShortcutFolders();

struct ShortcutTarget {
    std::string folder;
    std::string fileName;
    unsigned mode = 0644;
    std::string Path() const;
};
// The file of one location; nothing when its base folder is unknown (an empty custom
// folder). Menus have no folders: a sub-folder's name prefixes the file's id.
std::optional<ShortcutTarget> ResolveShortcut(std::uint16_t location, const std::string& name,
                                              const ShortcutLocations& locations, const ShortcutFolders& folders,
                                              const std::string& startMenuFolder, const std::string& programFolder);

enum class ShortcutWrite { Written, NotOurs, NoFolder, Failed };
// Creates the folder when missing and writes the entry; a file that is not ours stays.
ShortcutWrite WriteShortcutFile(const ShortcutTarget& target, const std::string& text);

// Makes the chosen shortcuts for a saved session file and appends them to the registry
// list; a failure is reported and stops the remaining locations.
void CreateSessionShortcuts(const std::string& sessionPath, bool printerSession);

// Resource strings.
inline constexpr unsigned IDS_SHORTCUT_NO_TARGET = 61267;
inline constexpr unsigned IDS_SHORTCUT_NO_NAME = 61268;
inline constexpr unsigned IDS_SHORTCUT_NO_FILE = 61269;
inline constexpr unsigned IDS_SHORTCUT_NO_FOLDER = 61271;
inline constexpr unsigned IDS_SHORTCUT_RESOLVE_FAILED = 61274;
inline constexpr unsigned IDS_SHORTCUT_CREATE_FAILED = 61275;
inline constexpr unsigned IDS_SHORTCUTS_NONE = 61291;
inline constexpr unsigned IDS_SHORTCUTS_DESKTOP = 61293;
inline constexpr unsigned IDS_SHORTCUTS_PROGRAMS = 61294;
inline constexpr unsigned IDS_SHORTCUTS_START_MENU = 61295;
inline constexpr unsigned IDS_SHORTCUTS_START_FOLDER = 61296;
inline constexpr unsigned IDS_SHORTCUTS_CUSTOM = 61297;
inline constexpr unsigned IDS_SHORTCUTS_SEVERAL = 61298;
inline constexpr unsigned IDS_SHORTCUTS_TAIL = 61299;
inline constexpr unsigned IDS_SHORTCUTS_TASKBAR_POLICY = 61413;
inline constexpr unsigned IDS_SESSIONS_FOLDER = 61420;
