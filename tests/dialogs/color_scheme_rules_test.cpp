/*
 * Checks the rules behind the colour scheme dialog without opening it: which names a user may
 * give, which stored section a name would replace, which names the list offers, and which word of
 * a scheme a row and side write to. The scheme functions work on plain section lists and on a
 * ColorScheme made for each case. StoreSchemeName alone needs a CWndData, because it writes the
 * chosen name there and reports whether it differed.
 */
#include "dialogs/color_scheme_rules.h"

#include "core/wnd_data.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckSchemeName, RefusesReservedAndMalformedNames)
{
    // Two kinds of refusal are kept apart. Empty and reserved names are Unusable, the default one
    // in any case, while a closing bracket, a line break or white space at either end gives
    // BadCharacters. A single blank therefore counts as badly formed, not as empty.
    const struct {
        const char* name;
        SchemeNameCheck check;
    } cases[] = {
        {"Night", SchemeNameCheck::Usable},
        {"Night shift 2", SchemeNameCheck::Usable},
        {"", SchemeNameCheck::Unusable},
        {"Default", SchemeNameCheck::Unusable},
        {"DEFAULT", SchemeNameCheck::Unusable},
        {"default", SchemeNameCheck::Unusable},
        {"Custom scheme", SchemeNameCheck::Unusable},
        {"Current scheme", SchemeNameCheck::Unusable},
        {"Nig]ht", SchemeNameCheck::BadCharacters},
        {"Night\r", SchemeNameCheck::BadCharacters},
        {"Ni\nght", SchemeNameCheck::BadCharacters},
        {" Night", SchemeNameCheck::BadCharacters},
        {"Night ", SchemeNameCheck::BadCharacters},
        {"\tNight", SchemeNameCheck::BadCharacters},
        {" ", SchemeNameCheck::BadCharacters},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSchemeName(c.name, "Default"), c.check) << '"' << c.name << '"';
}

TEST(SectionReplacedBy, FindsTheSectionThatDiffersOnlyInCase)
{
    const std::vector<std::string> sections = {"Day", "Night"};
    EXPECT_EQ(SectionReplacedBy(sections, "Night"), "Night");
    // The result is the spelling of the stored section, not the one asked for, so a caller can
    // name or replace the section that really exists.
    EXPECT_EQ(SectionReplacedBy(sections, "NIGHT"), "Night");
    EXPECT_EQ(SectionReplacedBy(sections, "Nights"), std::nullopt);
    EXPECT_EQ(SectionReplacedBy({}, "Night"), std::nullopt);
}

TEST(SchemeListNames, ListsTheDefaultOnlyWhileCurrent)
{
    // The section called default must never show up as a scheme of its own. It is dropped in all
    // three lists, and the default's proper name comes first only when it is the current scheme.
    const std::vector<std::string> sections = {"Night", "default", "Day"};
    EXPECT_EQ(SchemeListNames(sections, "Default", "Default"), (std::vector<std::string>{"Default", "Night", "Day"}));
    EXPECT_EQ(SchemeListNames(sections, "Night", "Default"), (std::vector<std::string>{"Night", "Day"}));
    EXPECT_EQ(SchemeListNames(sections, "", "Default"), (std::vector<std::string>{"Night", "Day"}));
    EXPECT_FALSE(IsNamedScheme("", "Default"));
    EXPECT_FALSE(IsNamedScheme("DEFAULT", "Default"));
    EXPECT_TRUE(IsNamedScheme("Night", "Default"));
}

TEST(SetRowColor, WritesTheWordOfTheRow)
{
    // Foregrounds sit at the row number and separate backgrounds 17 words later, so row 14 gives
    // 14 + 17 = 31. With the single background on, rows 14 and 15 go to the common word instead,
    // but row 16 still writes 16 + 17 = 33.
    const struct {
        const char* what;
        int row;
        ColorSide side;
        bool single;
        std::size_t word;
    } cases[] = {
        {"first field class foreground", 0, ColorSide::Foreground, true, 0},
        {"white background, separate", 14, ColorSide::Background, false, 31},
        {"white background, single", 14, ColorSide::Background, true, kBackground},
        {"OIA background, separate", 15, ColorSide::Background, false, 32},
        {"OIA background, single", 15, ColorSide::Background, true, kBackground},
        {"hot-spot background keeps its own", 16, ColorSide::Background, true, 33},
        {"hot-spot foreground", 16, ColorSide::Foreground, false, 16},
        {"crosshairs foreground", kCrosshairsRow, ColorSide::Foreground, false, kCrosshairs},
        {"crosshairs background", kCrosshairsRow, ColorSide::Background, true, kCrosshairs},
        {"background row", kBackgroundRow, ColorSide::Background, false, kBackground},
        {"background row foreground", kBackgroundRow, ColorSide::Foreground, false, kBackground},
    };
    for (const auto& c : cases) {
        ColorScheme s;
        s.words[kSingleBackground] = c.single;
        EXPECT_EQ(SetRowColor(s, c.row, c.side, 0x123456, false), SetColorResult::Set) << c.what;
        // The whole array is scanned, so a write that also lands in a second word fails as well as
        // one that misses its own.
        for (std::size_t w = 0; w < kColorSchemeWords; ++w) {
            // This word holds the flag the case has set itself, so it is not expected to be zero.
            if (w != kSingleBackground) {
                EXPECT_EQ(s.words[w], w == c.word ? 0x123456u : 0u) << c.what << " word " << w;
            }
        }
        EXPECT_EQ(RowColor(s, c.row, c.side), 0x123456u) << c.what;
    }
}

TEST(SetRowColor, RefusesTheHotSpotTextWhileBlackAndAMissingRow)
{
    ColorScheme s;
    // A copy taken before the refused calls shows that none of the three wrote anything.
    const ColorScheme before = s;
    EXPECT_EQ(SetRowColor(s, 16, ColorSide::Foreground, 0xFF, true), SetColorResult::BlackHotSpotText);
    EXPECT_EQ(SetRowColor(s, -1, ColorSide::Foreground, 0xFF, false), SetColorResult::NoRow);
    EXPECT_EQ(SetRowColor(s, kAttributeRows, ColorSide::Background, 0xFF, false), SetColorResult::NoRow);
    EXPECT_EQ(s.words, before.words);
    // The black text setting blocks the foreground of row 16 only; its background can still be
    // set.
    EXPECT_EQ(SetRowColor(s, 16, ColorSide::Background, 0xFF, true), SetColorResult::Set);
    EXPECT_EQ(s.BackgroundOf(kColorHotSpots), 0xFFu);
}

TEST(StoreSchemeName, ChangedOnlyWhenTheNameDiffersCaseIncluded)
{
    // The comparison is exact, unlike the search for a section to replace: Night to night counts
    // as a change and is stored.
    const struct {
        const char* stored;
        const char* chosen;
        bool changed;
    } cases[] = {{"Night", "Night", false}, {"Night", "night", true}, {"", "Night", true}, {"Night", "Default", true}};
    for (const auto& c : cases) {
        CWndData w;
        SetText(w.szColorScheme, c.stored);
        EXPECT_EQ(StoreSchemeName(c.chosen, w), c.changed) << c.stored << " -> " << c.chosen;
        EXPECT_STREQ(w.szColorScheme, c.chosen);
    }
}

} // namespace
