// The colour-scheme dialog's decisions without widgets: which names may be stored, which
// stored section a new name would replace, the scheme list, and how a colour picked for a
// row of the attribute list changes the record.
#pragma once

#include "terminal/color_scheme.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CWndData;

// Rows of the attribute list: the 17 colour entries, then the crosshairs and the background.
inline constexpr int kCrosshairsRow = 17;
inline constexpr int kBackgroundRow = 18;
inline constexpr int kAttributeRows = 19;

enum class SchemeNameCheck {
    Usable,
    Unusable,      // empty, a reserved text or the default scheme's name: OK stays disabled
    BadCharacters, // "]", CR, LF, or a blank at either end: refused with a message
};
// `defaultName` is compared without regard to case, as sections are found.
SchemeNameCheck CheckSchemeName(const std::string& name, const std::string& defaultName);

// The stored section a save under `name` would replace: the one of the same name without
// regard to case (the profile writes into it), or nothing.
std::optional<std::string> SectionReplacedBy(const std::vector<std::string>& sections, const std::string& name);

// The names the scheme list shows: the sections, the default scheme's among them never, and
// the default name first while it is the current scheme.
std::vector<std::string> SchemeListNames(const std::vector<std::string>& sections, const std::string& current,
                                         const std::string& defaultName);

// A named scheme (not unnamed and not the default) gives the caption with its name.
bool IsNamedScheme(const std::string& name, const std::string& defaultName);

enum class ColorSide { Foreground, Background };

// The word that a colour of the row on that side goes to: the crosshairs and background rows
// have one word; with single background on every background but the hot spots' is the
// common one.
std::size_t RowColorWord(const ColorScheme& scheme, int row, ColorSide side);
inline std::uint32_t RowColor(const ColorScheme& scheme, int row, ColorSide side)
{
    return scheme.words[RowColorWord(scheme, row, side)];
}

enum class SetColorResult { NoRow, BlackHotSpotText, Set };
// Sets the colour of a row (row -1: none selected); the hot-spot foreground is refused while
// hot-spot text is black.
SetColorResult SetRowColor(ColorScheme& scheme, int row, ColorSide side, std::uint32_t color, bool blackHotSpotText);

// OK and the saves: [Color] "Scheme" takes the name; true when it changed.
bool StoreSchemeName(const std::string& name, CWndData& wnd);
