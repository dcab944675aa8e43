/*
 * Decides which scheme names may be stored and listed, and which word of a scheme a picked colour
 * changes. Names are compared without case against sections and the default name. SetRowColor
 * checks the row first and then lets RowColorWord find the word, the same lookup that reading a
 * colour uses.
 */
#include "dialogs/color_scheme_rules.h"

#include "core/wnd_data.h"

#include <strings.h>

namespace {

constexpr const char* kReservedNames[] = {"Custom scheme", "Current scheme"};

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

} // namespace

SchemeNameCheck CheckSchemeName(const std::string& name, const std::string& defaultName)
{
    // The empty name must be turned away first, since front() and back() below need at least one
    // character.
    if (name.empty() || SameName(name, defaultName))
        return SchemeNameCheck::Unusable;
    for (const char* reserved : kReservedNames)
        if (name == reserved)
            return SchemeNameCheck::Unusable;
    // In a profile a "]" would end the section name early and a line break would split its line.
    if (name.find_first_of("]\r\n") != std::string::npos || name.front() == ' ' || name.back() == ' ' ||
        name.front() == '\t' || name.back() == '\t')
        return SchemeNameCheck::BadCharacters;
    return SchemeNameCheck::Usable;
}

std::optional<std::string> SectionReplacedBy(const std::vector<std::string>& sections, const std::string& name)
{
    for (const std::string& s : sections)
        if (SameName(s, name))
            return s;
    return std::nullopt;
}

std::vector<std::string> SchemeListNames(const std::vector<std::string>& sections, const std::string& current,
                                         const std::string& defaultName)
{
    std::vector<std::string> names;
    if (SameName(current, defaultName))
        names.push_back(defaultName);
    // The default's section is skipped so that it cannot appear twice: sections "Blue" and
    // "default" with "Default" current give "Default", "Blue".
    for (const std::string& s : sections)
        if (!SameName(s, defaultName))
            names.push_back(s);
    return names;
}

bool IsNamedScheme(const std::string& name, const std::string& defaultName)
{
    return !name.empty() && !SameName(name, defaultName);
}

// Expects a row from 0 to 18; a negative row would become a huge index.
std::size_t RowColorWord(const ColorScheme& scheme, int row, ColorSide side)
{
    if (row == kCrosshairsRow)
        return kCrosshairs;
    if (row == kBackgroundRow)
        return kBackground;
    const auto entry = static_cast<std::size_t>(row);
    if (side == ColorSide::Foreground)
        return entry;
    // The hot spots fall through to their own background word even while the single background is
    // on.
    if (scheme.words[kSingleBackground] && entry != kColorHotSpots)
        return kBackground;
    return kBackgroundBase + entry;
}

SetColorResult SetRowColor(ColorScheme& scheme, int row, ColorSide side, std::uint32_t color, bool blackHotSpotText)
{
    if (row < 0 || row >= kAttributeRows)
        return SetColorResult::NoRow;
    if (row == static_cast<int>(kColorHotSpots) && side == ColorSide::Foreground && blackHotSpotText)
        return SetColorResult::BlackHotSpotText;
    scheme.words[RowColorWord(scheme, row, side)] = color;
    return SetColorResult::Set;
}

bool StoreSchemeName(const std::string& name, CWndData& wnd)
{
    // Compared with case, so a new spelling of the same name counts as a change.
    if (name == wnd.szColorScheme)
        return false;
    SetText(wnd.szColorScheme, name);
    return true;
}
