// Pre-rendered screen cells: one image per cell look (character, character set, colours,
// underline) in the current cell size and fonts, drawn once with the view's own cell
// drawing, so that rendering a screen only copies pixels.
#pragma once

#include "terminal/color_scheme.h"
#include "terminal/font_fit.h"
#include "terminal/screen_snapshot.h"

#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <unordered_map>

struct ScreenPaintFonts {
    QFont screen;
    QFont apl;
};

// Draws one cell of `look` opaque at `xy`: its line glyph or character, then its underline.
void DrawCellLook(QPainter& p, QPoint xy, CellSize cell, const ScreenPaintFonts& fonts, const CellLook& look);

class CGlyphCache {
public:
    // At most this many cells are kept; then the cache starts again.
    static constexpr std::size_t kMaxCells = 4096;

    // Drops every cell when the cell size, the fonts or the colour scheme changed; true then.
    bool Prepare(CellSize cell, const ScreenPaintFonts& fonts, const std::array<std::uint32_t, kColorSchemeWords>& scheme);
    // The cell of a look that is not LOOK_BLANK, as a Format_RGB32 image of the cell size.
    const QImage& Cell(const CellLook& look);
    std::size_t Size() const { return m_cells.size(); }

private:
    CellSize m_cell;
    ScreenPaintFonts m_fonts;
    std::array<std::uint32_t, kColorSchemeWords> m_scheme{};
    std::unordered_map<std::uint64_t, QImage> m_cells;
};
