/*
 * Checks the sizes print screen works with: the printable area for a paper number and orientation,
 * and the character cell that fits a screen into that area. Both are calculated from plain
 * numbers, so the tests run over tables and need no printer.
 */
#include "printer/print_screen_page.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintScreenPage, PaperSizesAndThePrintableAreaOfEachOrientation)
{
    struct Case {
        int paper, orientation;
        double width, height;
    };
    // Each entry holds paper number, orientation and the expected area. Orientation 2 swaps the
    // sides: paper 1 gives 7.5 by 10 upright and 10 by 7.5 turned.
    const Case cases[] = {
        {1, 1, 7.5, 10},     {1, 2, 10, 7.5},    {5, 1, 7.5, 13},   {8, 1, 10.7, 15.5},
        {9, 1, 7.27, 10.7},  {11, 2, 7.27, 4.83}, {13, 1, 6.17, 9.1}, {20, 1, 3.13, 8.5},
        {25, 2, 33, 21},     {41, 1, 7.5, 12},
    };
    for (const Case& c : cases) {
        const std::optional<PaperInches> paper = PaperSizeInches(c.paper);
        ASSERT_TRUE(paper) << c.paper;
        const PaperInches area = PrintableArea(*paper, c.orientation);
        // The areas come from floating-point arithmetic, so a tiny difference is allowed.
        EXPECT_NEAR(area.width, c.width, 1e-9) << c.paper << "/" << c.orientation;
        EXPECT_NEAR(area.height, c.height, 1e-9) << c.paper << "/" << c.orientation;
    }
    // Numbers just outside the table, 0 and 42, give no size instead of a default one.
    EXPECT_FALSE(PaperSizeInches(0));
    EXPECT_FALSE(PaperSizeInches(42));
}

TEST(PrintScreenPage, TheCellPutsAtLeastEightyColumnsAcrossAndEveryRowOnThePage)
{
    struct Case {
        const char* name;
        PaperInches printable;
        int dpi, columns, rows, screenWidth, screenHeight;
        int width, height;
    };
    // Widths are rounded down: 7.5 * 600 / 80 = 56.25 gives 56, and the height follows the screen
    // font, 56 * 18 / 9 = 112. On the short page 2 * 600 / 27 allows a height of 44, so the width
    // shrinks to 22.
    const Case cases[] = {
        // 80 columns fill the width whatever the screen's width is below that
        {"24 x 80 on Letter", {7.5, 10}, 600, 80, 24, 9, 18, 56, 112},
        {"24 x 40 still 80 across", {7.5, 10}, 600, 40, 24, 9, 18, 56, 112},
        {"landscape Letter", {10, 7.5}, 300, 80, 24, 8, 16, 37, 74},
        // 132 columns need narrower cells to stay on the page
        {"27 x 132 on A4", {7.27, 10.7}, 600, 132, 27, 9, 18, 33, 66},
        // a short page: the rows decide and the cell keeps its shape
        {"27 x 132 on a short page", {10, 2}, 600, 132, 27, 9, 18, 22, 44},
    };
    for (const Case& c : cases) {
        const PrintCell cell = FitPrintScreenCell(c.printable, c.dpi, c.columns, c.rows, c.screenWidth, c.screenHeight);
        EXPECT_EQ(cell.width, c.width) << c.name;
        EXPECT_EQ(cell.height, c.height) << c.name;
        // A screen of 40 columns is measured as if it had 80, so its text fills only half of the
        // width.
        EXPECT_LE(cell.width * std::max(c.columns, 80), int(c.dpi * c.printable.width)) << c.name;
        EXPECT_LE(cell.height * c.rows, int(c.dpi * c.printable.height)) << c.name;
    }
}

} // namespace
