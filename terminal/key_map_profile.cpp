#include "terminal/key_map_profile.h"

#include "core/wnd_data.h"
#include "platform/private_profile.h"

#include <filesystem>

namespace {

// A string lookup that returns this text counts as missing.
const char kAbsent[] = "ERROR";
constexpr std::size_t kValueBuffer = 1024;

std::optional<std::string> ReadOne(const std::string& file, const std::string& section, const std::string& key)
{
    std::string v = GetPrivateProfileString(section, key, kAbsent, file, kValueBuffer);
    if (v == kAbsent)
        return std::nullopt;
    return v;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string OverrideFilePath(const std::string& overrideName)
{
    if (!Wnd.bOverrideDirGiven)
        return std::string();
    return JoinPath(Wnd.strOverrideDir, overrideName);
}

std::optional<std::string> ReadProfileWithOverride(const std::string& file, const std::string& overrideName,
                                                   const std::string& section, const std::string& key)
{
    if (!Exists(file))
        return std::nullopt;
    std::string overridePath = OverrideFilePath(overrideName);
    if (Exists(overridePath))
        if (std::optional<std::string> v = ReadOne(overridePath, section, key))
            return v;
    return ReadOne(file, section, key);
}
