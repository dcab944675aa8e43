/*
 * Turns rows of cells into canvas calls, in device units from the top-left of the page. Order
 * matters within a cell: the black fill of a reverse cell comes first, then its glyph, then the
 * underline, each painted over the last.
 */
#include "printer/print_screen_drawing.h"

#include "terminal/font_fit.h"

void DrawPrintGraphicCell(IPrintScreenCanvas& canvas, int x, int y, PrintCell cell, std::uint8_t code, bool reverse)
{
    const PrintInk ink = reverse ? PrintInk::White : PrintInk::Black;
    if (reverse)
        canvas.Fill(x, y, cell.width, cell.height, PrintInk::Black);
    const LineGlyph glyph = LineGlyphOf(code, x, y, cell.width, cell.height);
    for (int i = 0; i < glyph.count; ++i) {
        const GlyphSegment& s = glyph.segments[std::size_t(i)];
        canvas.Line(s.from, s.to, kPrintPenWidth, ink);
    }
    // A glyph without segments means the code has no line shape, so the APL font draws it.
    if (glyph.count == 0)
        canvas.Char(x, y, PrintFace::Apl, AplGlyphOf(code), ink);
}

void DrawPrintUnderline(IPrintScreenCanvas& canvas, int x, int y, PrintCell cell, PrintInk ink)
{
    const int bottom = y + cell.height - 1;
    canvas.Line({x, bottom}, {x + cell.width, bottom}, kPrintPenWidth, ink);
}

void DrawPrintScreenRows(IPrintScreenCanvas& canvas, const std::vector<PrintedRow>& rows, PrintCell cell)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PrintedRow& row = rows[r];
        const int y = int(r) * cell.height;
        for (std::size_t c = 0; c < row.text.size(); ++c) {
            // With a cell width of 12, column 3 starts at 3 * 12 + 1 = 37.
            const int x = int(c) * cell.width + 1;
            const auto ch = static_cast<std::uint8_t>(row.text[c]);
            const bool graphic = CellFlag(row.graphic, c);
            // Text cells get no black fill even when flagged reverse, so they count as not
            // reversed here; a white underline would vanish on the paper.
            const bool reverse = graphic && CellFlag(row.reverse, c);
            if (graphic)
                DrawPrintGraphicCell(canvas, x, y, cell, ch, reverse);
            else if (ch != ' ')
                canvas.Char(x, y, PrintFace::Screen, ch, PrintInk::Black);
            if (CellFlag(row.underlined, c))
                DrawPrintUnderline(canvas, x, y, cell, reverse ? PrintInk::White : PrintInk::Black);
        }
    }
}
