/*
 * Opens the INI file anew for each value and keeps nothing between calls; a file that fails to
 * open and a key that is not found both give nullopt.
 */
#include "terminal/key_map_profile.h"

#include "core/file_names.h"
#include "core/helpers.h"
#include "core/ini_file.h"
#include "core/wnd_data.h"

std::optional<std::string> ReadProfileWithOverride(const std::string& file, const std::string& overrideName,
                                                   const std::string& section, const std::string& key)
{
    CIniFile ini;
    if (!ini.Open(file, JoinPath(Wnd.strOverrideDir, overrideName), true))
        return std::nullopt;
    std::string value;
    if (!ini.GetString(section, key, value))
        return std::nullopt;
    return value;
}
