/*
 * Checks how font choices are read from and written back to CWndData, and when a write counts as a
 * change. The screen font goes through a full round of read, edit, store and read again, with the
 * height in use passed in separately. The printer font is stored from a literal choice whose size
 * is still the typed text.
 */
#include "dialogs/font_rules.h"

#include "core/wnd_data.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedFontSize, ReadsTheLeadingDigitsOfNineCharacters)
{
    // Reading stops at the first character that is not a digit, and after nine characters at the
    // latest. Ten digits thus give 123456789, which fits an int, and text without leading digits
    // gives 0.
    const struct {
        const char* text;
        int size;
    } cases[] = {{"12", 12}, {"23 px", 23}, {"", 0}, {"x12", 0}, {"1234567890", 123456789}, {"007", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(TypedFontSize(c.text), c.size) << c.text;
}

TEST(FamilyFits, RefusesWhatTheRecordWouldCut)
{
    EXPECT_TRUE(FamilyFits("DejaVu Sans Mono"));
    // The face name field has 32 characters including the closing null, so 31 is the longest name
    // that survives uncut.
    EXPECT_TRUE(FamilyFits(std::string(31, 'f')));
    EXPECT_FALSE(FamilyFits(std::string(32, 'f')));
    EXPECT_FALSE(FamilyFits(""));
}

TEST(StoreScreenFontChoice, ChangedExactlyWhenAValueOrTheHeightDiffers)
{
    const struct {
        const char* what;
        void (*edit)(ScreenFontChoice&);
        bool changed;
    } cases[] = {
        {"nothing", [](ScreenFontChoice&) {}, false},
        {"family case", [](ScreenFontChoice& c) { c.family = "ibm 3270"; }, true},
        {"weight", [](ScreenFontChoice& c) { c.weight = 500; }, true},
        {"italic", [](ScreenFontChoice& c) { c.italic = true; }, true},
        {"height", [](ScreenFontChoice& c) { c.height = 20; }, true},
        {"auto font size", [](ScreenFontChoice& c) { c.autoFontSize = true; }, true},
        {"auto window size", [](ScreenFontChoice& c) { c.autoWindowSize = false; }, true},
    };
    for (const auto& c : cases) {
        CWndData w;
        SetText(w.szScreenFontName, "IBM 3270");
        w.nScreenFontWeight = 400;
        w.bAutoWindowSize = 1;
        w.nCharHeight = 17;
        w.nCharWidth = 9;
        // The height handed in is 16 although the record says 17. An unchanged choice must be
        // judged against the 16, or merely pressing OK would count as a change.
        ScreenFontChoice choice = ReadScreenFontChoice(w, 16);
        c.edit(choice);
        EXPECT_EQ(StoreScreenFontChoice(choice, 16, w), c.changed) << c.what;
        EXPECT_EQ(ReadScreenFontChoice(w, choice.height).family, choice.family) << c.what;
        EXPECT_EQ(w.nScreenFontWeight, choice.weight) << c.what;
        EXPECT_EQ(w.bAutoFontSize != 0, choice.autoFontSize) << c.what;
        EXPECT_EQ(w.bAutoWindowSize != 0, choice.autoWindowSize) << c.what;
        // An untouched height leaves the stored 17 by 9 cell alone. Choosing 20 stores 20 and
        // resets the width to 0, since the old width belonged to the old height.
        EXPECT_EQ(w.nCharHeight, choice.height == 16 ? 17 : 20) << c.what;
        EXPECT_EQ(w.nCharWidth, choice.height == 16 ? 9 : 0) << c.what;
    }
}

TEST(StorePrinterFontChoice, StoresTheTypedSizeOnlyWithAChange)
{
    CWndData w;
    SetText(w.lfPrinter.lfFaceName, "Courier New");
    w.lfPrinter.lfWeight = 400;
    w.nPrinterCharHeight = -11;
    w.nPrinterFontSize = 8;
    // The typed 10 differs from the stored 8, yet a size alone is no change and is not stored. It
    // is written below together with a new family and height.
    EXPECT_FALSE(StorePrinterFontChoice({"Courier New", 400, false, -11, "10"}, w));
    EXPECT_EQ(w.nPrinterFontSize, 8);
    EXPECT_TRUE(StorePrinterFontChoice({"DejaVu Sans Mono", 400, false, -13, "10"}, w));
    EXPECT_STREQ(w.lfPrinter.lfFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(w.lfPrinter.lfHeight, -13);
    EXPECT_EQ(w.nPrinterCharHeight, -13);
    EXPECT_EQ(w.nPrinterFontSize, 10);
}

} // namespace
