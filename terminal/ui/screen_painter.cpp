/*
 * Keeps an image of the screen and redraws only the rows that changed. Refresh copies the screen
 * under the paint mutex, resolves every cell to a look, compares each row with the looks last
 * drawn, and copies cached glyph images into the rows that differ. An empty m_drawn means the
 * image cannot be relied on and forces a full redraw. Recreate must come first, as nothing is
 * drawn into a null image. Sessions of another type get a page of status lines instead.
 */
#include "terminal/ui/screen_painter.h"

#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "platform/mutex.h"
#include "terminal/color_scheme.h"
#include "terminal/printer_page.h"
#include "terminal/ui/cell_painter.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kDisplaySession = 2;

QColor StateColour(PrinterPageLine::Colour c, const QColor& text)
{
    switch (c) {
    case PrinterPageLine::Green: return QColor(0, 255, 0);
    case PrinterPageLine::Red: return QColor(255, 0, 0);
    case PrinterPageLine::Yellow: return QColor(255, 255, 0);
    default: return text;
    }
}

void DrawText(QPainter& p, QPoint xy, CellSize cell, const std::string& text, const QColor& fg, const QColor& bg)
{
    if (!text.empty())
        DrawTextAt(p, xy, cell, QString::fromLatin1(text.data(), static_cast<int>(text.size())), fg, bg);
}

// Printer sessions: the status lines from two cells in and two rows down.
void DrawPrinterInfoPage(QPainter& p, CellSize cell)
{
    std::uint32_t fgRef = 0, bgRef = 0;
    const CellAttr plain = PS.GetDefaultAttr();
    // Only the foreground is used from this; the page's background comes straight from the scheme.
    PS.ResolveColors(plain, plain, Wnd.ColorScheme.words.data(), fgRef, bgRef);
    const QColor text = ColorFromRef(fgRef), bg = ColorFromRef(Wnd.ColorScheme.words[kBackground]);
    int row = 2;
    for (const PrinterPageLine& line : PrinterInfoPageLines()) {
        const QPoint xy = CellOrigin(2, row++, cell);
        DrawText(p, xy, cell, line.text, text, bg);
        // Latin-1 gives one character per byte, so 10 bytes at a cell width of 8 put the state
        // text 80 pixels further right.
        const QPoint after = xy + QPoint(cell.width * static_cast<int>(line.text.size()), 0);
        DrawText(p, after, cell, line.stateText, StateColour(line.stateColour, text), bg);
    }
}

QColor Background() { return ColorFromRef(Wnd.ColorScheme.words[kBackground]); }

} // namespace

QColor ColorFromRef(std::uint32_t ref)
{
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
}

void CScreenRenderer::Recreate(int width, int height, const QColor& fill)
{
    // PutCell writes 4 bytes per pixel and depends on this format.
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_image.fill(fill);
    m_drawn.clear();
}

QImage& CScreenRenderer::EditImage()
{
    // The caller may draw anything into the image, so the record of drawn looks no longer holds.
    m_drawn.clear();
    return m_image;
}

// The copy is taken under the screen lock, which is held for nothing else.
bool CScreenRenderer::TakeScreen(bool markValid)
{
    MutexLock lock(Wnd.hPaintMutex);
    if (PS.m_nSize == 0 || PS.m_pChars.empty() || !Session)
        return false;
    CopyScreen(m_screen);
    // Set in the same locked section as the copy. A change made under the lock later can clear the
    // flag again and is not lost, as it would be if the flag were set after drawing.
    if (markValid)
        Wnd.bScreenBitmapValid = 1;
    return true;
}

void CScreenRenderer::Resolve(CellSize cell, const ScreenPaintFonts& fonts)
{
    // When Prepare returns true, equal looks no longer prove equal pixels, so the record is
    // dropped.
    if (m_glyphs.Prepare(cell, fonts, Wnd.ColorScheme.words))
        m_drawn.clear();
    ResolveLooks(m_screen, Wnd.ColorScheme.words.data(), Wnd.nBlink, m_looks);
    // With another number of cells the old and new rows cannot be compared.
    if (m_drawn.size() != m_looks.size())
        m_drawn.clear();
}

RowSpan CScreenRenderer::DrawPrinterPage(CellSize cell, const ScreenPaintFonts& fonts)
{
    // The page overwrites the image, so a later display refresh has to start afresh.
    m_drawn.clear();
    m_image.fill(Background());
    // Unlike the display path, this one holds the lock through all the drawing.
    MutexLock lock(Wnd.hPaintMutex);
    QPainter p(&m_image);
    p.setFont(fonts.screen);
    DrawPrinterInfoPage(p, cell);
    Wnd.bScreenBitmapValid = 1;
    // Rounded up to include a partly visible row: 100 pixels at a cell height of 16 give 7 rows.
    return {0, cell.height > 0 ? (m_image.height() + cell.height - 1) / cell.height : 0};
}

// `bits` is m_image.bits(), taken once a render: scanLine() would check for sharing per line.
void CScreenRenderer::PutCell(std::size_t address, CellSize cell, QRgb background, uchar* bits)
{
    const CellLook& look = m_looks[address];
    // With 80 columns, address 165 is column 5 of row 2.
    const int col = static_cast<int>(address % m_screen.cols), row = static_cast<int>(address / m_screen.cols);
    const QPoint xy = CellOrigin(col, row, cell);
    // The writes below go straight to memory, so the cell is cut at the right and bottom edges
    // here; a cell wholly outside is skipped.
    const int width = std::min(cell.width, m_image.width() - xy.x());
    const int height = std::min(cell.height, m_image.height() - xy.y());
    if (width <= 0 || height <= 0)
        return;
    const qsizetype stride = m_image.bytesPerLine();
    uchar* at = bits + xy.y() * stride + xy.x() * 4;
    if (look.flags & LOOK_BLANK) {
        for (int y = 0; y < height; ++y, at += stride)
            std::fill_n(reinterpret_cast<QRgb*>(at), width, background);
        return;
    }
    // The copy reads the clipped cell size at 4 bytes per pixel, so a glyph image must be at least
    // that large and in such a format.
    const QImage& glyph = m_glyphs.Cell(look);
    const uchar* from = glyph.constBits();
    const qsizetype glyphStride = glyph.bytesPerLine();
    for (int y = 0; y < height; ++y, at += stride, from += glyphStride)
        std::memcpy(at, from, std::size_t(width) * 4);
}

RowSpan CScreenRenderer::Refresh(CellSize cell, const ScreenPaintFonts& fonts)
{
    if (Wnd.bScreenBitmapValid || m_image.isNull())
        return {};
    if (Wnd.nSessionType != kDisplaySession)
        return DrawPrinterPage(cell, fonts);
    const int allRows = cell.height > 0 ? (m_image.height() + cell.height - 1) / cell.height : 0;
    // On failure the valid flag stays 0, so the next call tries again.
    if (!TakeScreen(true)) {
        m_drawn.clear();
        m_image.fill(Background());
        return {0, allRows};
    }
    Resolve(cell, fonts);
    const QRgb background = Background().rgb();
    // Read only after Resolve, which may have emptied the record.
    const bool full = m_drawn.empty();
    if (full)
        m_image.fill(background);
    uchar* bits = m_image.bits();
    int first = -1, last = -1;
    const std::size_t cols = m_screen.cols;
    // The test of cols comes first and keeps the division from a zero divisor.
    for (std::size_t row = 0; cols && row < m_looks.size() / cols; ++row) {
        const auto begin = m_looks.begin() + static_cast<std::ptrdiff_t>(row * cols);
        if (!full && std::equal(begin, begin + static_cast<std::ptrdiff_t>(cols),
                                m_drawn.begin() + static_cast<std::ptrdiff_t>(row * cols)))
            continue;
        // One changed cell redraws its whole row. Blank cells are skipped only in a full redraw,
        // where the fill has covered them; otherwise they must erase what stood there.
        for (std::size_t a = row * cols; a < (row + 1) * cols; ++a)
            if (!full || !(m_looks[a].flags & LOOK_BLANK))
                PutCell(a, cell, background, bits);
        first = first < 0 ? static_cast<int>(row) : first;
        last = static_cast<int>(row);
    }
    // The new looks become the record once all rows are compared; the old buffer is reused next
    // time.
    m_drawn.swap(m_looks);
    if (full)
        return {0, allRows};
    // Changed rows 3 and 7 give a span of 5 rows from 3, unchanged ones between them included.
    return first < 0 ? RowSpan{} : RowSpan{first, last - first + 1};
}

void CScreenRenderer::DrawCells(std::uint32_t first, std::uint32_t count, CellSize cell, const ScreenPaintFonts& fonts)
{
    // The valid flag is left alone, because these few cells do not bring the rest of the screen up
    // to date.
    if (m_image.isNull() || !TakeScreen(false))
        return;
    Resolve(cell, fonts);
    const std::size_t size = m_looks.size();
    if (size == 0 || m_screen.cols == 0)
        return;
    const QRgb background = Background().rgb();
    uchar* bits = m_image.bits();
    for (std::uint32_t i = 0; i < std::min<std::size_t>(count, size); ++i) {
        // Addresses wrap at the end of the screen: with 1920 cells, two cells from 1919 are 1919
        // and 0.
        const std::size_t a = (first + i) % size;
        PutCell(a, cell, background, bits);
        // Keeps the record true to the image; an empty record stays empty, so the next refresh is
        // full.
        if (!m_drawn.empty())
            m_drawn[a] = m_looks[a];
    }
}

void RenderScreenBitmap(QImage& image, CellSize cell, const ScreenPaintFonts& fonts)
{
    if (Wnd.bScreenBitmapValid)
        return;
    // A new renderer has no record of drawn looks, so this draws the whole screen.
    CScreenRenderer renderer;
    renderer.Recreate(image.width(), image.height(), Background());
    renderer.Refresh(cell, fonts);
    image = renderer.Image();
}
