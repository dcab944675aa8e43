/*
 * Checks the arithmetic that fits fonts, frames and scroll ranges to a window. The functions take
 * plain numbers, lists and a callback in place of a real font, so no display is needed. Most tests
 * are tables whose expected values can be worked out by hand. Cell sizes are written height first
 * and pixel sizes width first, which is easy to mix up when adding a row.
 */
#include "terminal/font_fit.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(FontFit, CellForClient)
{
    struct Case {
        int w, h, rows, cols;
        CellSize cell;
    };
    // The height is divided by one row more than the screen has, and remainders are dropped: 700 /
    // 28 = 25 and 1056 / 132 = 8. In the last row, 819 / 80 still gives 10 and 524 / 25 still
    // gives 20.
    const Case cases[] = {
        {800, 500, 24, 80, {20, 10}}, // 500 / 25 rows, 800 / 80 columns
        {1056, 700, 27, 132, {25, 8}},
        {79, 24, 24, 80, {1, 1}}, // never below one pixel
        {0, 0, 24, 80, {1, 1}},
        {819, 524, 24, 80, {20, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellForClient(c.w, c.h, c.rows, c.cols), c.cell) << c.w << "x" << c.h;
}

TEST(FontFit, BestRasterSizePicksTheLargestThatFitsBothWays)
{
    const std::vector<CellSize> sizes = {{8, 6}, {12, 8}, {15, 8}, {15, 9}, {18, 10}, {24, 12}};
    struct Case {
        CellSize fit, best;
    };
    // Both dimensions must fit. For {30, 11}, {24, 12} is one pixel too wide, so {18, 10} wins.
    // For {16, 9}, two sizes of height 15 fit and the wider is taken.
    const Case cases[] = {
        {{20, 10}, {18, 10}}, {{16, 9}, {15, 9}}, {{16, 8}, {15, 8}},
        {{30, 11}, {18, 10}}, {{7, 20}, {1, 1}}, // too small for any listed size
        {{24, 12}, {24, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BestRasterSize(sizes, c.fit), c.best) << c.fit.height << "x" << c.fit.width;
}

TEST(FontFit, BestRasterSizeDoesNotTakeANarrowerTallerSize)
{
    const std::vector<CellSize> sizes = {{12, 9}, {14, 7}};
    // Both sizes fit into 20 by 10, so height alone must not decide: 12 by 9 is preferred to 14 by
    // 7.
    EXPECT_EQ(BestRasterSize(sizes, {20, 10}), (CellSize{12, 9}));
}

TEST(FontFit, ScreenFontHeightLoopShrinksUntilTheFontFits)
{
    // A face whose real height is two pixels more than asked for.
    std::vector<int> asked;
    // The callback returns the real height for a requested one. Requests of 20 and 19 give 22 and
    // 21, both too tall; 18 gives exactly 20 and ends the loop.
    const int h = ScreenFontRequestHeight(20, [&](int req) {
        asked.push_back(req);
        return req + 2;
    });
    EXPECT_EQ(h, 18);
    EXPECT_EQ(asked, (std::vector<int>{20, 19, 18}));
    // A font that never fits stops at 1.
    EXPECT_EQ(ScreenFontRequestHeight(5, [](int) { return 100; }), 1);
    // One that fits at once is asked for once.
    int calls = 0;
    // The comma operator counts the call and then returns the requested height unchanged.
    EXPECT_EQ(ScreenFontRequestHeight(15, [&](int req) { return ++calls, req; }), 15);
    EXPECT_EQ(calls, 1);
}

TEST(FontFit, SmallFontAndScreenPixels)
{
    // The results match three quarters of each dimension, rounded down: 10 becomes 7 and 15
    // becomes 11.
    EXPECT_EQ(SmallFontCell({20, 10}), (CellSize{15, 7}));
    EXPECT_EQ(SmallFontCell({15, 8}), (CellSize{11, 6}));
    // Width is 80 * 10 + 2 and height is 25 * 20 + 1, again with one row more than the screen has.
    EXPECT_EQ(ScreenPixelSize(24, 80, {20, 10}), (PixelSize{802, 501}));
    EXPECT_EQ(ScreenPixelSize(27, 132, {15, 8}), (PixelSize{1058, 421}));
}

TEST(FontFit, FrameSizeAddsBarsWhereTheyAreDocked)
{
    const PixelSize client{802, 501};
    FrameDecor d;
    d.chromeWidth = 4;
    d.chromeHeight = 30;
    d.toolBarWidth = 40;
    d.toolBarHeight = 28;
    struct Case {
        ToolBarDock dock;
        int status;
        PixelSize frame;
    };
    // Chrome always counts: 802 + 4 and 501 + 30. A bar at the top or bottom adds its height of
    // 28, one at a side adds its width of 40, and a floating one adds nothing. The status bar adds
    // to the height in every case.
    const Case cases[] = {
        {ToolBarDock::None, 0, {806, 531}},     {ToolBarDock::Top, 0, {806, 559}},
        {ToolBarDock::Bottom, 22, {806, 581}},  {ToolBarDock::Left, 0, {846, 531}},
        {ToolBarDock::Right, 22, {846, 553}},   {ToolBarDock::Floating, 22, {806, 553}},
    };
    for (const Case& c : cases) {
        d.toolBar = c.dock;
        d.statusBarHeight = c.status;
        EXPECT_EQ(FrameSizeForClient(client, d), c.frame) << int(c.dock);
    }
}

TEST(FontFit, ScrollAxis)
{
    struct Case {
        int content, client, offset;
        ScrollAxis axis;
    };
    // The offset is limited to the range 0 to content minus client: 400 becomes 302 for 802 over
    // 500, and -5 becomes 0. Content that exactly fits yields 803 as the second value, one more
    // than the content.
    const Case cases[] = {
        {802, 500, 0, {802, 500, 0}},   {802, 500, 400, {802, 500, 302}}, {802, 802, 10, {802, 803, 0}},
        {802, 900, 50, {802, 900, 0}},  {498, 300, -5, {498, 300, 0}},    {200, 100, 100, {200, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeScrollAxis(c.content, c.client, c.offset), c.axis) << c.content << "/" << c.client;
}

TEST(FontFit, PrinterFontHeight)
{
    // Points times resolution over 72, rounded down and negated: 8 * 600 / 72 is 66. A result of 0
    // is replaced by -67, whatever the resolution.
    EXPECT_EQ(PrinterFontHeight(8, 600), -66);
    EXPECT_EQ(PrinterFontHeight(10, 72), -10);
    EXPECT_EQ(PrinterFontHeight(0, 600), -67);
    EXPECT_EQ(PrinterFontHeight(1, 50), -67); // rounds to 0
}

TEST(FontFit, AplGlyphPositions)
{
    struct Case {
        std::uint8_t code, glyph;
    };
    const Case cases[] = {
        {0x41, 0x61}, {0x49, 0x69}, {0x51, 0x6A}, {0x59, 0x72}, {0x62, 0x73}, {0x69, 0x7A}, {0x70, 0xD8},
        {0x85, 0xB3}, {0xB7, 0x5C}, {0xDB, 0x21}, {0xFE, 0xAF}, {0x40, '-'},  {0x4A, '-'},  {0x00, '-'},
        {0xFF, '-'},  {0xA2, '-'},  {0xFA, '-'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapAPLChar(c.code), c.glyph) << std::hex << int(c.code);
}

} // namespace
