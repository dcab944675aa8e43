// Print screen's drawing through a recording canvas: line glyphs as 4-unit lines in the
// screen's geometry, other graphic-set codes in the APL font, reverse video white on black,
// underlines, and every cell at its own column.
#include "printer/print_screen_drawing.h"

#include "printer/printer_properties.h"
#include "terminal/font_fit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns each drawing call into a line of text with its numbers and ink, in the order of the calls,
// so a test can compare both what was drawn and what was drawn over what.
class RecordingCanvas : public IPrintScreenCanvas {
public:
    void Char(int x, int y, PrintFace face, std::uint8_t ch, PrintInk ink) override
    {
        std::ostringstream s;
        // The code is written as a number, because streaming the byte itself would put out a
        // character.
        s << "char " << (face == PrintFace::Apl ? "apl " : "screen ") << int(ch) << " at " << x << "," << y
          << Ink(ink);
        calls.push_back(s.str());
    }
    void Line(GlyphPoint from, GlyphPoint to, int penWidth, PrintInk ink) override
    {
        std::ostringstream s;
        s << "line " << from.x << "," << from.y << "-" << to.x << "," << to.y << " pen " << penWidth << Ink(ink);
        calls.push_back(s.str());
    }
    void Fill(int x, int y, int width, int height, PrintInk ink) override
    {
        std::ostringstream s;
        s << "fill " << x << "," << y << " " << width << "x" << height << Ink(ink);
        calls.push_back(s.str());
    }
    static const char* Ink(PrintInk ink) { return ink == PrintInk::White ? " white" : " black"; }

    std::vector<std::string> calls;
};

// Ten units wide and twenty high. Column n starts at x = 1 + 10 * n, so the columns in these tests
// begin at 1, 11, 21 and 31, and row 1 begins at y = 20.
constexpr PrintCell kCell{10, 20};

TEST(PrintScreenDrawing, LineGlyphsAreLinesWithAFourUnitPenInTheScreensGeometry)
{
    struct Case {
        std::uint8_t code;
        std::vector<std::string> calls;
    };
    // For a cell at 1,0 the left edge is x = 1, the right edge line x = 10, the middle x = 6, the
    // half height y = 10 and the bottom line y = 19. Horizontal lines run to x = 11, where the
    // next cell starts, so neighbouring cells join. Code 212 ends at -1, one unit above the cell.
    const Case cases[] = {
        {129, {"line 1,0-1,20 pen 4 black", "line 10,0-10,20 pen 4 black"}},
        {130, {"line 1,0-11,0 pen 4 black", "line 1,19-11,19 pen 4 black"}},
        {131, {"line 1,0-1,20 pen 4 black"}},
        {132, {"line 10,0-10,20 pen 4 black"}},
        {133, {"line 6,0-6,20 pen 4 black"}},
        {162, {"line 1,10-11,10 pen 4 black"}},
        {191, {"line 6,0-6,20 pen 4 black"}},
        {196, {"line 6,0-6,10 pen 4 black", "line 6,10-11,10 pen 4 black"}},
        {197, {"line 6,19-6,10 pen 4 black", "line 6,10-11,10 pen 4 black"}},
        {198, {"line 6,0-6,20 pen 4 black", "line 7,10-11,10 pen 4 black"}},
        {199, {"line 1,10-11,10 pen 4 black", "line 6,0-6,10 pen 4 black"}},
        {211, {"line 6,0-6,20 pen 4 black", "line 1,10-11,10 pen 4 black"}},
        {212, {"line 1,10-6,10 pen 4 black", "line 6,10-6,-1 pen 4 black"}},
        {213, {"line 1,10-6,10 pen 4 black", "line 6,10-6,20 pen 4 black"}},
        {214, {"line 6,0-6,20 pen 4 black", "line 1,10-6,10 pen 4 black"}},
        {215, {"line 1,10-11,10 pen 4 black", "line 6,11-6,20 pen 4 black"}},
    };
    for (const Case& c : cases) {
        // A new canvas for each code keeps the lines of one glyph out of the next comparison.
        RecordingCanvas canvas;
        DrawPrintGraphicCell(canvas, 1, 0, kCell, c.code, false);
        EXPECT_EQ(canvas.calls, c.calls) << int(c.code);
    }
}

TEST(PrintScreenDrawing, OtherGraphicCodesAreTheirAplGlyphs)
{
    for (const std::uint8_t code : {0x41, 0x40, 0x86, 0xC3, 0xD8, 0xFE}) {
        RecordingCanvas canvas;
        DrawPrintGraphicCell(canvas, 21, 40, kCell, code, false);
        // Code 0x40 is expected as a blank directly, while the others go through MapAPLChar, so
        // the test follows that table instead of repeating its values.
        const std::string glyph = std::to_string(int(code == 0x40 ? ' ' : MapAPLChar(code)));
        EXPECT_EQ(canvas.calls, std::vector<std::string>({"char apl " + glyph + " at 21,40 black"})) << int(code);
    }
}

TEST(PrintScreenDrawing, AReverseCellIsWhiteOnABlackBlank)
{
    RecordingCanvas lines;
    DrawPrintGraphicCell(lines, 11, 20, kCell, 162, true);
    // The order matters: the black fill has to come first, or it would cover the white line. The
    // line lies at y = 20 + 10 and keeps the shape it has in normal video.
    EXPECT_EQ(lines.calls, std::vector<std::string>({"fill 11,20 10x20 black", "line 11,30-21,30 pen 4 white"}));
    RecordingCanvas apl;
    DrawPrintGraphicCell(apl, 11, 20, kCell, 0x41, true);
    EXPECT_EQ(apl.calls,
              std::vector<std::string>({"fill 11,20 10x20 black",
                                        "char apl " + std::to_string(int(MapAPLChar(0x41))) + " at 11,20 white"}));
}

// Row 0: "A", a corner, a graphic code without a file substitute, an underlined "B";
// row 1: a reverse underlined line. Each cell keeps its column.
TEST(PrintScreenDrawing, RowsPutEveryCellAtItsColumnWithItsUnderline)
{
    // The three lists hold underline, graphic and reverse flags, one per character. The empty
    // reverse list of row 0 leaves its cells in normal video. The literal is split before B
    // because B is a hex digit and would otherwise be read as part of the escape.
    const std::vector<PrintedRow> rows = {
        {std::string("A\xC5\x41" "B"), {false, false, false, true}, {false, true, true, false}, {}},
        {std::string("\xA2"), {true}, {true}, {true}},
    };
    RecordingCanvas canvas;
    DrawPrintScreenRows(canvas, rows, kCell);
    const std::string apl41 = std::to_string(int(MapAPLChar(0x41)));
    // The corner in column 1 is drawn around x = 11 + 5 = 16. Underlines lie one unit above the
    // bottom of the cell, at y = 19 in row 0 and 39 in row 1. The reversed cell is filled first,
    // then gets its glyph and its underline, both in white.
    EXPECT_EQ(canvas.calls, std::vector<std::string>({
                                "char screen 65 at 1,0 black",
                                "line 16,19-16,10 pen 4 black",
                                "line 16,10-21,10 pen 4 black",
                                "char apl " + apl41 + " at 21,0 black",
                                "char screen 66 at 31,0 black",
                                "line 31,19-41,19 pen 4 black",
                                "fill 1,20 10x20 black",
                                "line 1,30-11,30 pen 4 white",
                                "line 1,39-11,39 pen 4 white",
                            }));
}

TEST(PrintScreenDrawing, LandscapeLetterPrintsTenInchesAcross)
{
    PrinterProperties p;
    p.paperSize = 1;
    p.orientation = kLandscape;
    // Letter is 8.5 by 11 inches, and one inch is taken off each side length, leaving 7.5 by 10.
    // Landscape swaps the two.
    const std::optional<PaperInches> landscape = PrintableAreaOf(p);
    ASSERT_TRUE(landscape);
    EXPECT_DOUBLE_EQ(landscape->width, 10);
    EXPECT_DOUBLE_EQ(landscape->height, 7.5);
    p.orientation = kPortrait;
    EXPECT_DOUBLE_EQ(PrintableAreaOf(p)->width, 7.5);
    p.paperSize = 0; // a custom paper: the printer's page decides
    EXPECT_FALSE(PrintableAreaOf(p));
    // 80 columns across 10 inches at 600 dpi
    EXPECT_EQ(FitPrintScreenCell(*landscape, 600, 80, 24, 9, 18).width, 75);
}

} // namespace
