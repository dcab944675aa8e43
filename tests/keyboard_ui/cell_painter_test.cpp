/*
 * Draws cells into off-screen images and compares the pixels with expected patterns, and checks
 * the rectangles computed for the cursor and the OIA strip. DrawCell does the work for the glyph
 * tests: it turns one painted cell into rows of text and checks that nothing around the cell was
 * touched. CellSize takes the height first, so {16, 9} is a cell 9 pixels wide and 16 high.
 */
#include "terminal/ui/cell_painter.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QColor kFg(0, 255, 0);
const QColor kBg(0, 0, 80);
const QColor kOutside(200, 0, 0);

// The cell drawn at (col 1, row 1) of an image filled with kOutside, as rows of text:
// '#' foreground, '.' background; every pixel outside the cell must stay untouched.
std::vector<std::string> DrawCell(std::uint8_t code, CellSize cell)
{
    // Leaves room for a neighbour on each side of the drawn cell. For a cell 5 wide and 6 high the
    // image is 17 x 18, and the cell covers x 6 to 10 and y 6 to 11.
    QImage img(cell.width * 3 + 2, cell.height * 3, QImage::Format_RGB32);
    img.fill(kOutside);
    QPoint xy = CellOrigin(1, 1, cell);
    {
        // The inner block ends the painter before the image is read back.
        QPainter p(&img);
        DrawGraphicCell(p, xy, cell, code, kFg, kBg, 'X');
    }
    std::vector<std::string> rows;
    for (int y = 0; y < img.height(); ++y) {
        std::string row;
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            bool inside = QRect(xy, QSize(cell.width, cell.height)).contains(x, y);
            if (!inside) {
                EXPECT_EQ(c, kOutside) << "pixel " << x << "," << y << " outside the cell, code " << int(code);
                continue;
            }
            // Any blended or foreign colour becomes '?', which matches no expected row, so
            // smoothed edges on a line glyph fail the test.
            row += c == kFg ? '#' : c == kBg ? '.' : '?';
        }
        // Image rows above and below the cell add no characters and are dropped, leaving
        // cell.height rows.
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}

struct GlyphCase {
    std::uint8_t code;
    std::vector<std::string> pixels; // 5 x 6 cell: hw = 2, hh = 3
};

TEST(CellPainter, LineGlyphsInTheirPixelGeometry)
{
    // The lines meet at column 5 / 2 = 2 and row 6 / 2 = 3, counted from 0. In 0xC4 the upright
    // runs through rows 0 to 3 and the arm goes right from the meeting point, hence "..###" in row
    // 3.
    const GlyphCase cases[] = {
        {0x81, {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#"}},
        {0x82, {"#####", ".....", ".....", ".....", ".....", "#####"}},
        {0x83, {"#....", "#....", "#....", "#....", "#....", "#...."}},
        {0x84, {"....#", "....#", "....#", "....#", "....#", "....#"}},
        {0x85, {"..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {0xBF, {"..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {0xA2, {".....", ".....", ".....", "#####", ".....", "....."}},
        {0xC4, {"..#..", "..#..", "..#..", "..###", ".....", "....."}},
        {0xC5, {".....", ".....", ".....", "..###", "..#..", "..#.."}},
        {0xC6, {"..#..", "..#..", "..#..", "..###", "..#..", "..#.."}},
        {0xC7, {"..#..", "..#..", "..#..", "#####", ".....", "....."}},
        {0xD3, {"..#..", "..#..", "..#..", "#####", "..#..", "..#.."}},
        {0xD4, {"..#..", "..#..", "..#..", "###..", ".....", "....."}},
        {0xD5, {".....", ".....", ".....", "###..", "..#..", "..#.."}},
        {0xD6, {"..#..", "..#..", "..#..", "###..", "..#..", "..#.."}},
        {0xD7, {".....", ".....", ".....", "#####", "..#..", "..#.."}},
    };
    for (const GlyphCase& c : cases)
        EXPECT_EQ(DrawCell(c.code, {6, 5}), c.pixels) << "code " << std::hex << int(c.code);
}

TEST(CellPainter, VerticalBarIsOneColumnAtHalfTheCellWidth)
{
    for (CellSize cell : {CellSize{16, 9}, CellSize{15, 8}, CellSize{20, 10}}) {
        std::vector<std::string> rows = DrawCell(0x85, cell);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(cell.height));
        std::string expected(cell.width, '.');
        // Integer division places the bar: widths 9 and 8 both give column 4, and width 10 gives
        // column 5.
        expected[cell.width / 2] = '#';
        for (const std::string& row : rows)
            EXPECT_EQ(row, expected) << cell.width << "x" << cell.height;
    }
}

TEST(CellPainter, OtherCodesAreDrawnAsCharactersOnTheBackground)
{
    std::vector<std::string> rows = DrawCell(0x41, {16, 9});
    // The glyph's exact shape depends on the font, so just the proportions are checked. fg also
    // counts blended '?' pixels, while other counts the pure background.
    int fg = 0, other = 0;
    for (const std::string& r : rows)
        for (char c : r)
            (c == '.' ? other : fg) += 1;
    EXPECT_GT(fg, 0);
    EXPECT_GT(other, fg);
}

TEST(CellPainter, UnderlineIsTheBottomPixelRow)
{
    QImage img(30, 40, QImage::Format_RGB32);
    img.fill(kBg);
    CellSize cell{16, 9};
    QPoint xy = CellOrigin(2, 1, cell); // (19, 16)
    {
        QPainter p(&img);
        DrawUnderline(p, xy, cell, kFg);
    }
    // The cell's 16 rows start at 16, so its last row is 31; its 9 columns run from 19 to 27.
    // Pixels elsewhere must not have the line colour.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            EXPECT_EQ(img.pixelColor(x, y) == kFg, y == 31 && x >= 19 && x < 28) << x << "," << y;
}

TEST(CellPainter, CursorShapes)
{
    CellSize cell{16, 9};
    QPoint xy = CellOrigin(3, 2, cell);
    // Column 3 starts at 1 + 3 * 9 = 28, the 1 being the left margin, and row 2 at 2 * 16 = 32.
    EXPECT_EQ(xy, QPoint(28, 32));
    // Shape 0 is the bottom pixel row, 32 + 15 = 47; shape 1 the lower half from 32 + 8 = 40;
    // shape 2 the whole cell.
    EXPECT_EQ(GetCursorRect(xy, cell, 0), QRect(28, 47, 9, 1));
    EXPECT_EQ(GetCursorRect(xy, cell, 1), QRect(28, 40, 9, 8));
    EXPECT_EQ(GetCursorRect(xy, cell, 2), QRect(28, 32, 9, 16));
}

TEST(CellPainter, OiaStripIsTheBottomCellHeightPlusOne)
{
    CellSize cell{16, 9};
    QRect client(0, 0, 722, 401);
    // 401 - (16 + 1) = 384, so the 17 pixel strip ends exactly at the client's lower edge.
    EXPECT_EQ(OiaTopLine(401, cell), 384);
    EXPECT_EQ(OiaStrip(client, cell), QRect(0, 384, 722, 17));
}

} // namespace
