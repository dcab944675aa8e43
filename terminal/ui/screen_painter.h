// Rendering of the presentation space into the screen image. The renderer copies the screen
// under the screen lock and draws from the copy without it; it draws only the rows whose
// cells changed since its last render, each cell copied from the glyph cache.
#pragma once

#include "terminal/font_fit.h"
#include "terminal/screen_snapshot.h"
#include "terminal/ui/glyph_cache.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

// A COLORREF word (0x00BBGGRR) as a colour.
QColor ColorFromRef(std::uint32_t ref);

// Rows of the screen, `count` from `first`.
struct RowSpan {
    int first = 0;
    int count = 0;
    bool Empty() const { return count == 0; }
};

class CScreenRenderer {
public:
    // A new image, filled with `fill`; nothing in it counts as drawn.
    void Recreate(int width, int height, const QColor& fill);
    const QImage& Image() const { return m_image; }
    // For drawing outside the renderer: what the image shows is no longer known.
    QImage& EditImage();
    // When the screen is stale: the Background colour, then the screen when PS has cells and
    // a session exists, which makes the image valid. Answers the rows drawn.
    RowSpan Refresh(CellSize cell, const ScreenPaintFonts& fonts);
    // Draws `count` cells from `first` (wrapping) as the screen holds them now.
    void DrawCells(std::uint32_t first, std::uint32_t count, CellSize cell, const ScreenPaintFonts& fonts);
    const CGlyphCache& Glyphs() const { return m_glyphs; }

private:
    bool TakeScreen(bool markValid);
    void Resolve(CellSize cell, const ScreenPaintFonts& fonts);
    RowSpan DrawPrinterPage(CellSize cell, const ScreenPaintFonts& fonts);
    void PutCell(std::size_t address, CellSize cell, QRgb background, uchar* bits);

    QImage m_image;
    CGlyphCache m_glyphs;
    ScreenSnapshot m_screen;
    std::vector<CellLook> m_looks;
    std::vector<CellLook> m_drawn; // what the image shows, cell by cell; empty when unknown
};

// Re-renders `image` in full when the screen is stale (as CScreenRenderer::Refresh).
void RenderScreenBitmap(QImage& image, CellSize cell, const ScreenPaintFonts& fonts);
