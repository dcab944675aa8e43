// Print screen's drawing of the rows on the page, apart from the device: text cells in the
// screen font, the line glyphs of the graphic set as lines with a 4-unit pen (the screen's
// glyph geometry, terminal/line_glyphs.h), other graphic-set cells in the APL font, and
// underlines. The Qt layer paints on the CUPS job; tests record the calls.
#pragma once

#include "printer/print_screen.h"
#include "printer/print_screen_page.h"
#include "terminal/line_glyphs.h"

#include <cstdint>
#include <vector>

enum class PrintInk { Black, White };
enum class PrintFace { Screen, Apl };

class IPrintScreenCanvas {
public:
    virtual ~IPrintScreenCanvas() = default;
    // One character whose cell's top-left unit is (x, y).
    virtual void Char(int x, int y, PrintFace face, std::uint8_t ch, PrintInk ink) = 0;
    // A line from `from` to `to`, `penWidth` units wide.
    virtual void Line(GlyphPoint from, GlyphPoint to, int penWidth, PrintInk ink) = 0;
    virtual void Fill(int x, int y, int width, int height, PrintInk ink) = 0;
};

inline constexpr int kPrintPenWidth = 4;

// A graphic-set cell at (x, y): its line glyph, or its APL glyph (`AplGlyphOf`); a
// reverse-video cell white on a black blank.
void DrawPrintGraphicCell(IPrintScreenCanvas& canvas, int x, int y, PrintCell cell, std::uint8_t code, bool reverse);
// A line along the cell's bottom unit row, across the cell.
void DrawPrintUnderline(IPrintScreenCanvas& canvas, int x, int y, PrintCell cell, PrintInk ink);
// The rows from the top of the page: cell (c, r) at (c x width + 1, r x height).
void DrawPrintScreenRows(IPrintScreenCanvas& canvas, const std::vector<PrintedRow>& rows, PrintCell cell);
