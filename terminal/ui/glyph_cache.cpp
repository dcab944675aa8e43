/*
 * Draws cells by their look and keeps the finished images in a map. Prepare must come first, as it
 * sets the cell size and fonts that Cell draws with and empties the map when they or the scheme
 * change.
 */
#include "terminal/ui/glyph_cache.h"

#include "host/code_page.h"
#include "terminal/ui/cell_painter.h"
#include "terminal/ui/screen_painter.h"

#include <QPainter>

namespace {

// Foreground takes bits 40 to 63, background 16 to 39, flags 8 to 15 and the character 0 to 7.
// Flags above 0xFF would run into the background.
std::uint64_t KeyOf(const CellLook& look)
{
    return (std::uint64_t(look.fg & 0xFFFFFF) << 40) | (std::uint64_t(look.bg & 0xFFFFFF) << 16) |
           (std::uint64_t(look.flags) << 8) | look.ch;
}

} // namespace

void DrawCellLook(QPainter& p, QPoint xy, CellSize cell, const ScreenPaintFonts& fonts, const CellLook& look)
{
    const QColor fg = ColorFromRef(look.fg), bg = ColorFromRef(look.bg);
    const std::uint8_t ch = look.ch;
    if (look.flags & LOOK_GRAPHIC) {
        p.setFont(fonts.apl);
        DrawGraphicCell(p, xy, cell, ch, fg, bg, static_cast<char>(AplGlyphOf(ch)));
        p.setFont(fonts.screen);
    } else {
        p.setFont(fonts.screen);
        DrawTextAt(p, xy, cell, QString(QChar(ch ? PcCharToUnicode(ch) : u' ')), fg, bg);
    }
    if (look.flags & LOOK_UNDERLINE)
        DrawUnderline(p, xy, cell, fg);
}

bool CGlyphCache::Prepare(CellSize cell, const ScreenPaintFonts& fonts,
                          const std::array<std::uint32_t, kColorSchemeWords>& scheme)
{
    if (cell == m_cell && scheme == m_scheme && fonts.screen == m_fonts.screen && fonts.apl == m_fonts.apl)
        return false;
    m_cells.clear();
    m_cell = cell;
    m_fonts = fonts;
    m_scheme = scheme;
    return true;
}

// The reference holds until the map is next emptied, by Prepare or by a later call that finds it
// full.
const QImage& CGlyphCache::Cell(const CellLook& look)
{
    const std::uint64_t key = KeyOf(look);
    if (auto it = m_cells.find(key); it != m_cells.end())
        return it->second;
    if (m_cells.size() >= kMaxCells)
        m_cells.clear();
    // At least one pixel each way, since a painter cannot work on an empty image.
    QImage image(std::max(1, m_cell.width), std::max(1, m_cell.height), QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is moved into the map.
        QPainter p(&image);
        DrawCellLook(p, QPoint(0, 0), m_cell, m_fonts, look);
    }
    return m_cells.emplace(key, std::move(image)).first->second;
}
