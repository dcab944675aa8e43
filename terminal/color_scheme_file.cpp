/*
 * Loads and saves named colour schemes as ini sections, with colours as decimal COLORREF numbers.
 * Loading lays the section's keys over the built-in colours and then derives the button shades;
 * saving writes only the stored words, so the shades never reach the file.
 */
#include "terminal/color_scheme_file.h"

#include "core/file_names.h"
#include "core/helpers.h"
#include "core/ini_file.h"
#include "core/wnd_data.h"
#include "platform/private_profile.h"
#include "platform/string_table.h"

#include <cstdlib>

// Indexed by ColorEntry, so the order must match that enum. The texts are also the keys in users'
// files: a changed one would no longer find colours already saved.
const char* const kColorEntryNames[kColorEntries] = {
    "Protected Alpha (normal)", "Protected Alpha (intense)", "Protected Numeric (normal)",
    "Protected Numeric (intense)", "Unprotected Alpha (normal)", "Unprotected Alpha (intense)",
    "Unprotected Numeric (normal)", "Unprotected Numeric (intense)", "Blue", "Red", "Pink", "Green",
    "Turquoise", "Yellow", "White", "OIA", "HotSpots",
};

namespace {

constexpr unsigned IDS_COLORS_SUBDIR = 61418;
constexpr char kCrosshairsKey[] = "Crosshairs";
constexpr char kBackgroundKey[] = "Background";
constexpr char kSingleBackgroundKey[] = "Single background";

// Parsing stops at the first character that is no digit, so "255,0" gives 255; text without a
// leading number gives 0.
std::uint32_t LeadingNumber(const char* s) { return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)); }

bool OpenColors(CIniFile& ini) { return ini.Open(ColorsFilePath(), ColorsOverridePath(), true); }

void ReadEntry(const CIniFile& ini, const std::string& name, std::size_t entry, ColorScheme& s)
{
    std::string v;
    // A missing key leaves the entry's built-in colours in place.
    if (!ini.GetString(name, kColorEntryNames[entry], v))
        return;
    s.Foreground(entry) = LeadingNumber(v.c_str());
    auto comma = v.find(',');
    // "65535,255" is yellow on red; without a comma the one number serves as both foreground and
    // background.
    s.BackgroundOf(entry) = comma == std::string::npos ? s.Foreground(entry) : LeadingNumber(v.c_str() + comma + 1);
}

void ReadWord(const CIniFile& ini, const std::string& name, const char* key, std::uint32_t& word)
{
    std::string v;
    if (ini.GetString(name, key, v))
        word = LeadingNumber(v.c_str());
}

} // namespace

std::string ColorsFilePath()
{
    return JoinPath(Wnd.strUserDir, LoadResString(IDS_COLORS_SUBDIR).value_or("")) + "Colors.ini";
}

std::string ColorsOverridePath() { return JoinPath(Wnd.strOverrideDir, "Colors override.ini"); }

int LoadColorScheme(const std::string& name, ColorScheme& s)
{
    CIniFile ini;
    if (!OpenColors(ini))
        return 0;
    SetDefaultColors(s);
    if (!ini.SectionExistsAnyCase(name))
        return 0;
    for (std::size_t i = 0; i < kColorEntries; ++i)
        ReadEntry(ini, name, i, s);
    ReadWord(ini, name, kCrosshairsKey, s.words[kCrosshairs]);
    ReadWord(ini, name, kBackgroundKey, s.words[kBackground]);
    std::string single;
    // Unlike the other words, a missing key does not keep the built-in value, which is 1, but
    // gives 0. Any text other than "0" counts as 1.
    s.words[kSingleBackground] = ini.GetString(name, kSingleBackgroundKey, single) && single != "0";
    // SetDefaultColors derived the shades from the built-in hot-spot colours, which the section
    // may have replaced since.
    ComputeButtonShades(s, Wnd.bHotSpotOwnColors, Wnd.bHotSpotBlackText);
    return 1;
}

int SaveColorScheme(const std::string& name, const ColorScheme& s)
{
    CIniFile ini;
    if (!OpenColors(ini))
        return 0;
    PrivateProfileBatch out(ini.Path());
    for (std::size_t i = 0; i < kColorEntries; ++i)
        out.WriteString(name, kColorEntryNames[i], std::to_string(s.Foreground(i)) + "," + std::to_string(s.BackgroundOf(i)));
    out.WriteString(name, kCrosshairsKey, std::to_string(s.words[kCrosshairs]));
    out.WriteString(name, kBackgroundKey, std::to_string(s.words[kBackground]));
    out.WriteString(name, kSingleBackgroundKey, std::to_string(static_cast<int>(s.words[kSingleBackground])));
    // A failed commit is reported as 0 too, just like a file that cannot be opened.
    return out.Commit() ? 1 : 0;
}
