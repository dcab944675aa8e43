// Rendering of the presentation space into the screen image: every cell in its field's and
// its own attributes and colours, graphic-escape cells as line glyphs, underlines; and the
// fast redraw of a run of cells after a keyboard edit.
#pragma once

#include "terminal/font_fit.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

struct ScreenPaintFonts {
    QFont screen;
    QFont apl;
};

// A COLORREF word (0x00BBGGRR) as a colour.
QColor ColorFromRef(std::uint32_t ref);

// Draws every cell of PS into `p`, whose origin is the screen's top-left corner.
void DrawScreen(QPainter& p, CellSize cell, const ScreenPaintFonts& fonts);

// Re-renders `image` when the screen is stale: the Background colour, then the screen when
// PS has cells and a session exists, which makes the image valid.
void RenderScreenBitmap(QImage& image, CellSize cell, const ScreenPaintFonts& fonts);

// Redraws `count` cells from `first` (wrapping): the characters in `previous` are drawn in
// each cell's background colour, then the current ones in their colours. Non-display cells
// are skipped.
void DrawCellRun(QPainter& p, CellSize cell, const ScreenPaintFonts& fonts, const std::vector<std::uint8_t>& previous,
                 std::uint32_t first, std::uint32_t count);
