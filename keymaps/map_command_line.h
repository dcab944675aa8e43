// The command line of the keyboard-map programs: "/p" <folder>, then "/e" <map file> or
// "/n". Arguments come as argv (argv[0] skipped): a switch is an element that is exactly
// "/p", "/e" or "/n", and its value is the next element unless that is a switch, so an
// absolute path is always a value. The exit code is 0 when a map was saved, else 1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kMapExitSaved = 0;
inline constexpr int kMapExitNotSaved = 1;

inline constexpr char kDefaultMapName[] = "__Default.kmp";
inline constexpr char kTempMapName[] = "tmp.kmp";
inline constexpr char kMapExtension[] = ".kmp";

// Message ids of the map programs' resource files.
enum MapMessage : unsigned {
    MAP_MSG_BAD_ARGUMENTS = 28,
    MAP_MSG_FOLDER_TWICE = 29,
    MAP_MSG_EDIT_TWICE = 30,
    MAP_MSG_NEW_AFTER_EDIT = 31,
    MAP_MSG_NEW_WITH_VALUE = 32,
    MAP_MSG_NEW_AND_EDIT = 33,
    MAP_MSG_NO_EDIT_OR_NEW = 34,
    MAP_MSG_EMPTY_NAME = 35,
    MAP_MSG_NO_FOLDER = 36,
    MAP_MSG_EMPTY_FOLDER = 37,
    MAP_MSG_MAP_MISSING = 38,
    MAP_MSG_DEFAULT_NOT_WRITTEN = 39,
    MAP_MSG_BAD_NAME = 41, // a map name with "/" or ".."
};

struct MapCommandLine {
    std::string strFolder;   // ends in "/" once parsing succeeded
    std::string strFileName; // with ".kmp"; "__Default.kmp" for a new map
    bool bEdit = false;      // "/e" of a file that exists
    bool bNew = false;       // "/n", or "/e" of a file that does not exist
};

struct MapCommandLineResult {
    MapCommandLine args;
    std::vector<unsigned> warnings; // shown in this order; parsing went on after each
    unsigned nError = 0;            // 0: usable; else the message that ends the program
};

using FileExistsFn = std::function<bool(const std::string& path)>;

// Runs the whole parse: tokens, the checks, the final "/", ".kmp" and the fall-back to a
// new map when the "/e" file does not exist in the folder.
MapCommandLineResult ParseMapCommandLine(const std::vector<std::string>& argv, const FileExistsFn& exists);

// A new map, or the default map asked for by name: "__Default.kmp" is written afresh.
bool NeedsDefaultMap(const MapCommandLine& args);

// A map file name with ".kmp" appended unless it already ends so; "" when the name is not
// a plain file name of the folder (empty, "/" or "..").
std::string MapFileName(const std::string& name);

// Writes `text` (up to its first NUL) to folder + name through the crash-safe replace,
// creating the folder (one level) when missing; false on any failure or without a text.
bool ExtractTextFile(const std::optional<std::string>& text, const std::string& folder, const std::string& name);
