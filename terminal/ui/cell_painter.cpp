#include "terminal/ui/cell_painter.h"

#include <initializer_list>
#include <utility>

namespace {

// The pixels from `from` towards `to`, `to` itself left out.
std::pair<int, int> Span(int from, int to)
{
    return to > from ? std::pair(from, to - 1) : std::pair(to + 1, from);
}

// An axis-aligned line from a to b, b itself left out.
void Segment(QPainter& p, QPoint a, QPoint b, const QColor& c)
{
    if (a.x() == b.x() && a.y() != b.y()) {
        auto [y0, y1] = Span(a.y(), b.y());
        p.fillRect(QRect(a.x(), y0, 1, y1 - y0 + 1), c);
    } else if (a.y() == b.y() && a.x() != b.x()) {
        auto [x0, x1] = Span(a.x(), b.x());
        p.fillRect(QRect(x0, a.y(), x1 - x0 + 1, 1), c);
    }
}

// A run of segments, each starting where the last one ended.
void Polyline(QPainter& p, std::initializer_list<QPoint> points, const QColor& c)
{
    const QPoint* prev = nullptr;
    for (const QPoint& pt : points) {
        if (prev)
            Segment(p, *prev, pt, c);
        prev = &pt;
    }
}

} // namespace

QPoint CellOrigin(int col, int row, CellSize cell)
{
    return QPoint(col * cell.width + 1, row * cell.height);
}

bool DrawLineGlyph(QPainter& p, QPoint xy, CellSize cell, std::uint8_t code, const QColor& fg)
{
    const int x = xy.x(), y = xy.y(), w = cell.width, h = cell.height, hw = w / 2, hh = h / 2;
    const QPoint centre(x + hw, y + hh);
    auto vertical = [&] { Segment(p, {x + hw, y}, {x + hw, y + h}, fg); };
    auto horizontal = [&] { Segment(p, {x, y + hh}, {x + w, y + hh}, fg); };
    switch (code) {
    case 0x81:
        Segment(p, {x, y}, {x, y + h}, fg);
        Segment(p, {x + w - 1, y}, {x + w - 1, y + h}, fg);
        break;
    case 0x82:
        Segment(p, {x, y}, {x + w, y}, fg);
        Segment(p, {x, y + h - 1}, {x + w, y + h - 1}, fg);
        break;
    case 0x83:
        Segment(p, {x, y}, {x, y + h}, fg);
        break;
    case 0x84:
        Segment(p, {x + w - 1, y}, {x + w - 1, y + h}, fg);
        break;
    case 0x85:
    case 0xBF:
        vertical();
        break;
    case 0xA2:
        horizontal();
        break;
    case 0xC4:
        Polyline(p, {{x + hw, y}, centre, {x + w, y + hh}}, fg);
        break;
    case 0xC5:
        Polyline(p, {{x + hw, y + h - 1}, centre, {x + w, y + hh}}, fg);
        break;
    case 0xC6:
        vertical();
        Segment(p, {x + hw + 1, y + hh}, {x + w, y + hh}, fg);
        break;
    case 0xC7:
        horizontal();
        Segment(p, {x + hw, y}, centre, fg);
        break;
    case 0xD3:
        vertical();
        horizontal();
        break;
    case 0xD4:
        Polyline(p, {{x, y + hh}, centre, {x + hw, y - 1}}, fg);
        break;
    case 0xD5:
        Polyline(p, {{x, y + hh}, centre, {x + hw, y + h}}, fg);
        break;
    case 0xD6:
        vertical();
        Segment(p, {x, y + hh}, centre, fg);
        break;
    case 0xD7:
        horizontal();
        Segment(p, {x + hw, y + hh + 1}, {x + hw, y + h}, fg);
        break;
    default:
        return false;
    }
    return true;
}

void DrawGraphicCell(QPainter& p, QPoint xy, CellSize cell, std::uint8_t code, const QColor& fg,
                     const QColor& bg, char fallback)
{
    p.fillRect(QRect(xy, QSize(cell.width, cell.height)), bg);
    if (!DrawLineGlyph(p, xy, cell, code, fg))
        DrawTextAt(p, xy, cell, QString(QChar(fallback ? static_cast<unsigned char>(fallback) : ' ')), fg, bg);
}

void DrawTextAt(QPainter& p, QPoint xy, CellSize cell, const QString& text, const QColor& fg, const QColor& bg)
{
    p.fillRect(QRect(xy, QSize(cell.width * static_cast<int>(text.size()), cell.height)), bg);
    p.setPen(fg);
    const int baseline = xy.y() + p.fontMetrics().ascent();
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
        return QRect(QPoint(x, y + cell.height / 2), QPoint(x + cell.width - 1, y + cell.height - 1));
    case 2:
        return QRect(x, y, cell.width, cell.height);
    default:
        return QRect(x, y + cell.height - 1, cell.width, 1);
    }
}

int OiaTopLine(int clientBottom, CellSize cell)
{
    return clientBottom - cell.height - 1;
}

QRect OiaStrip(const QRect& client, CellSize cell)
{
    const int top = OiaTopLine(client.top() + client.height(), cell);
    return QRect(client.left(), top, client.width(), client.top() + client.height() - top);
}
