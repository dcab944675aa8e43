/*
 * Paints the parts of a screen cell with a QPainter: background, line glyph or character,
 * underline, and the rectangles of the cursor and the OIA. Lines become one-pixel filled
 * rectangles through Segment, which makes their end points exact and independent of the pen.
 */
#include "terminal/ui/cell_painter.h"

#include "terminal/line_glyphs.h"

#include <utility>

namespace {

// The pixels from `from` towards `to`, `to` itself left out.
std::pair<int, int> Span(int from, int to)
{
    // The start pixel stays in both directions: 5 to 8 covers 5..7, and 8 to 5 covers 6..8.
    return to > from ? std::pair(from, to - 1) : std::pair(to + 1, from);
}

// An axis-aligned line from a to b, b itself left out.
void Segment(QPainter& p, QPoint a, QPoint b, const QColor& c)
{
    // Slanted lines and lines of no length match neither branch and draw nothing.
    if (a.x() == b.x() && a.y() != b.y()) {
        auto [y0, y1] = Span(a.y(), b.y());
        p.fillRect(QRect(a.x(), y0, 1, y1 - y0 + 1), c);
    } else if (a.y() == b.y() && a.x() != b.x()) {
        auto [x0, x1] = Span(a.x(), b.x());
        p.fillRect(QRect(x0, a.y(), x1 - x0 + 1, 1), c);
    }
}

} // namespace

QPoint CellOrigin(int col, int row, CellSize cell)
{
    return QPoint(col * cell.width + 1, row * cell.height);
}

bool DrawLineGlyph(QPainter& p, QPoint xy, CellSize cell, std::uint8_t code, const QColor& fg)
{
    const LineGlyph glyph = LineGlyphOf(code, xy.x(), xy.y(), cell.width, cell.height);
    for (int i = 0; i < glyph.count; ++i) {
        const GlyphSegment& s = glyph.segments[std::size_t(i)];
        Segment(p, {s.from.x, s.from.y}, {s.to.x, s.to.y}, fg);
    }
    return glyph.count > 0;
}

void DrawGraphicCell(QPainter& p, QPoint xy, CellSize cell, std::uint8_t code, const QColor& fg,
                     const QColor& bg, char fallback)
{
    // The glyph lines cover only part of the cell, so the background has to be laid down first.
    p.fillRect(QRect(xy, QSize(cell.width, cell.height)), bg);
    if (!DrawLineGlyph(p, xy, cell, code, fg))
        DrawTextAt(p, xy, cell, QString(QChar(fallback ? static_cast<unsigned char>(fallback) : ' ')), fg, bg);
}

void DrawTextAt(QPainter& p, QPoint xy, CellSize cell, const QString& text, const QColor& fg, const QColor& bg)
{
    p.fillRect(QRect(xy, QSize(cell.width * static_cast<int>(text.size()), cell.height)), bg);
    p.setPen(fg);
    // drawText places text by its baseline; adding the ascent turns the cell's top edge into one.
    const int baseline = xy.y() + p.fontMetrics().ascent();
    // Characters are placed one by one at multiples of the cell width, so the font's own advance
    // cannot shift later columns.
    for (int i = 0; i < text.size(); ++i)
        p.drawText(QPoint(xy.x() + i * cell.width, baseline), QString(text[i]));
}

void DrawUnderline(QPainter& p, QPoint xy, CellSize cell, const QColor& colour)
{
    Segment(p, {xy.x(), xy.y() + cell.height - 1}, {xy.x() + cell.width, xy.y() + cell.height - 1}, colour);
}

QRect GetCursorRect(QPoint xy, CellSize cell, int cursorType)
{
    const int x = xy.x(), y = xy.y();
    switch (cursorType) {
    case 1:
        // A QRect made from two points includes both: a cell 16 high at y 0 gets rows 8 to 15.
        return QRect(QPoint(x, y + cell.height / 2), QPoint(x + cell.width - 1, y + cell.height - 1));
    case 2:
        return QRect(x, y, cell.width, cell.height);
    default:
        return QRect(x, y + cell.height - 1, cell.width, 1);
    }
}

int OiaTopLine(int clientBottom, CellSize cell)
{
    // With a bottom of 400 and cells 16 high the line is at 383, and the strip is 17 high: the
    // line and one text row.
    return clientBottom - cell.height - 1;
}

QRect OiaStrip(const QRect& client, CellSize cell)
{
    const int top = OiaTopLine(client.top() + client.height(), cell);
    return QRect(client.left(), top, client.width(), client.top() + client.height() - top);
}
