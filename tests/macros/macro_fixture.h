// The macro folder, session file and temporary folder of one test, and macro files built
// from records.
#pragma once

#include "automation/macro_file.h"
#include "core/wnd_data.h"
#include "../support/temp_dir.h"

#include <string>
#include <vector>

inline std::string RecordBytes(const MacroRecord& r)
{
    auto b = EncodeRecord(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

inline std::string MacroHeader(const std::string& description = "test")
{
    std::string h(kMacroDescriptionSize, '\0');
    h.replace(0, description.size(), description);
    return h + "Xy";
}

inline std::string MacroOf(const std::vector<MacroRecord>& records)
{
    std::string bytes = MacroHeader();
    for (const MacroRecord& r : records)
        bytes += RecordBytes(r);
    return bytes;
}

// Wnd pointed at a macro folder and a temporary folder inside `dir`.
inline void UseMacroFolders(const TempDir& dir)
{
    std::filesystem::create_directories(dir.path() / "Macros");
    std::filesystem::create_directories(dir.path() / "tmp");
    Wnd.strUserDir = dir.path().string() + "/";
    SetText(Wnd.szTempDir, dir.File("tmp"));
    SetText(Wnd.szMacroDir, dir.File("Macros") + "/");
}
