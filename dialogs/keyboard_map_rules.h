// The keyboard-map dialog's decisions: the list of maps of the folder, which entry is
// selected, and the argument lists of the editor and the viewer. Entry 0 of the list is
// always the built-in map, told apart by its place, never by its text.
#pragma once

#include <string>
#include <vector>

inline constexpr std::size_t kMaxListedMaps = 100;

// Map names (file names without ".kmp") of the folder's files ending in ".kmp", exact case,
// in the order the folder gives them, at most 100, "__Default.kmp" left out (any case).
std::vector<std::string> ListKeyMaps(const std::string& folder);

// The map file a program is started on for list entry `entry`: "__Default.kmp" for the
// built-in entry, else the name + ".kmp".
std::string MapFileOfEntry(int entry, const std::vector<std::string>& names);

// Whether two map names name the same file: ignoring case and a final ".kmp".
bool SameMapName(const std::string& a, const std::string& b);

// The list entry of a stored "CurrentKeyMap" (with or without ".kmp"): 0 when it is empty,
// the entry whose name equals it ignoring case, else -1 (the map no longer exists).
int EntryOfCurrentMap(const std::string& currentKeyMap, const std::vector<std::string>& names);

// After the editor saved: the first entry whose name differs from the old list's at the
// same place (a new map), else the current map's entry, else the built-in entry.
int EntryAfterRefresh(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames,
                      const std::string& currentKeyMap);

// "/p" <folder>, then "/e" <map file> for Edit or "/n" for New: one element each.
std::vector<std::string> EditorArguments(const std::string& folder, bool edit, const std::string& mapFile);
// The editor program of the program folder: the graphical designer or the text editor.
std::string EditorProgram(const std::string& programDir, bool dragDropMapper);
// "/p" <folder> "/e" <the session's map, "__Default.kmp" when none>.
std::vector<std::string> ViewerArguments(const std::string& folder, const std::string& currentKeyMap);

// Starts the viewer on the session's map unless the one started before still runs (then
// message 61416); keeps its PID in Wnd.hKeyMapProcess. 1 when it was started.
int StartViewerProgram();
bool IsViewerProgramRunning();
