// Drawing of single screen cells in the pixel geometry of the terminal view: the cell of
// column c and row r has its top-left pixel at (c x w + 1, r x h) inside the screen image.
// Lines are drawn as the view always drew them: from the start point up to, not including,
// the end point; text is placed by its cell's top edge, not by its baseline.
#pragma once

#include "terminal/font_fit.h"

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cstdint>

// Top-left pixel of a cell in the screen image (no scrolling).
QPoint CellOrigin(int col, int row, CellSize cell);

// The line-drawing glyph of a graphic-escape code; false (and nothing drawn) for other codes.
bool DrawLineGlyph(QPainter& p, QPoint xy, CellSize cell, std::uint8_t code, const QColor& fg);

// A graphic-escape cell: background, then its line glyph or, for other codes, `fallback`
// drawn as a character.
void DrawGraphicCell(QPainter& p, QPoint xy, CellSize cell, std::uint8_t code, const QColor& fg,
                     const QColor& bg, char fallback);

// Text drawn opaque from the top-left pixel of its first cell in the painter's font.
void DrawTextAt(QPainter& p, QPoint xy, CellSize cell, const QString& text, const QColor& fg, const QColor& bg);

// A 1-pixel line along the cell's bottom pixel row.
void DrawUnderline(QPainter& p, QPoint xy, CellSize cell, const QColor& colour);

// The cursor's rectangle in a cell: 0 underline (bottom row), 1 half block, 2 full block.
QRect GetCursorRect(QPoint xy, CellSize cell, int cursorType);

// The y of the OIA separator line in a client area whose bottom is `clientBottom`
// (exclusive), and the strip the OIA occupies below and on it.
int OiaTopLine(int clientBottom, CellSize cell);
QRect OiaStrip(const QRect& client, CellSize cell);
