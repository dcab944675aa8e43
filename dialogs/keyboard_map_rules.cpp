/*
 * Translates between the key maps found in a folder, the entries of a list that shows them, and
 * the command lines of the editor and viewer programs. List entry 0 is the built-in map, so the
 * name at index i is entry i + 1, and the entry functions convert with that offset. The viewer's
 * process id in Wnd is the one piece of state kept between calls; asking whether the viewer runs
 * also clears the id of a finished one.
 */
#include "dialogs/keyboard_map_rules.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "keymaps/map_command_line.h"
#include "platform/child_process.h"

#include <dirent.h>
#include <strings.h>

namespace {

constexpr unsigned kViewerRunning = 61416;

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && EqualNoCase(s.substr(s.size() - tail.size()), tail);
}

std::string WithoutExtension(const std::string& name)
{
    return EndsWithNoCase(name, kMapExtension) ? name.substr(0, name.size() - 4) : name;
}

} // namespace

std::vector<std::string> ListKeyMaps(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* e = ::readdir(dir)) {
        // The cap counts maps kept, not files read, so which maps are left out beyond it depends
        // on the folder's own order.
        if (names.size() >= kMaxListedMaps)
            break;
        std::string file = e->d_name;
        // only ".kmp" itself: the list's name + ".kmp" must name this very file
        const bool map = file.size() > 4 && file.compare(file.size() - 4, 4, kMapExtension) == 0;
        if (!map || EqualNoCase(file, kDefaultMapName))
            continue;
        // Some file systems report no type, so DT_UNKNOWN has to pass or their maps would vanish
        // from the list.
        if (e->d_type != DT_REG && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        names.push_back(WithoutExtension(file));
    }
    ::closedir(dir);
    return names;
}

std::string MapFileOfEntry(int entry, const std::vector<std::string>& names)
{
    // An entry out of range, such as the -1 of EntryOfCurrentMap, falls back to the built-in map.
    if (entry <= 0 || entry > static_cast<int>(names.size()))
        return kDefaultMapName;
    return names[entry - 1] + kMapExtension;
}

bool SameMapName(const std::string& a, const std::string& b)
{
    return EqualNoCase(WithoutExtension(a), WithoutExtension(b));
}

int EntryOfCurrentMap(const std::string& currentKeyMap, const std::vector<std::string>& names)
{
    if (currentKeyMap.empty())
        return 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameMapName(names[i], currentKeyMap))
            return static_cast<int>(i) + 1;
    return -1;
}

int EntryAfterRefresh(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames,
                      const std::string& currentKeyMap)
{
    // With old names A, C and new names A, B, C the first difference is at index 1, which gives
    // entry 2.
    for (std::size_t i = 0; i < newNames.size(); ++i)
        if (i >= oldNames.size() || !EqualNoCase(oldNames[i], newNames[i]))
            return static_cast<int>(i) + 1;
    // A current map that is gone yields -1, raised here to 0 so that the result is a valid entry.
    return std::max(EntryOfCurrentMap(currentKeyMap, newNames), 0);
}

std::vector<std::string> EditorArguments(const std::string& folder, bool edit, const std::string& mapFile)
{
    if (edit)
        return {"/p", folder, "/e", mapFile};
    return {"/p", folder, "/n"};
}

std::string EditorProgram(const std::string& programDir, bool dragDropMapper)
{
    // No separator is added, so the folder must already end in a slash.
    return programDir + (dragDropMapper ? "keycanvas" : "keyscribe");
}

std::vector<std::string> ViewerArguments(const std::string& folder, const std::string& currentKeyMap)
{
    std::string file = currentKeyMap.empty() ? std::string(kDefaultMapName) : MapFileName(currentKeyMap);
    return {"/p", folder, "/e", file.empty() ? std::string(kDefaultMapName) : file};
}

bool IsViewerProgramRunning()
{
    if (Wnd.hKeyMapProcess == 0)
        return false;
    if (IsChildRunning(Wnd.hKeyMapProcess))
        return true;
    // Forget the finished process, since the system may give its id to another program later.
    Wnd.hKeyMapProcess = 0;
    return false;
}

int StartViewerProgram()
{
    if (IsViewerProgramRunning()) {
        MsgBox(MB_OK | MB_ICONSTOP, kViewerRunning);
        return 0;
    }
    const std::string folder = Wnd.szKeyMapDir;
    Wnd.hKeyMapProcess = StartChild(Wnd.strProgramDir + "keyatlas", ViewerArguments(folder, Wnd.szCurrentKeyMap),
                                    Wnd.strProgramDir);
    return Wnd.hKeyMapProcess != 0 ? 1 : 0;
}
