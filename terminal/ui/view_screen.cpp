/*
 * Draws a cached image of the terminal screen into the viewport and lays the cursor, the marked
 * cells and the crosshairs over it, shifted by the scroll offsets in Wnd. A change of cursor, mark
 * or crosshairs just records the new state and invalidates rectangles; Paint later reads that
 * state afresh. RedrawCells and RepaintNow render into the image first, so that the window
 * repaints little more than what changed. Since old positions are needed to invalidate the old
 * place, they must be used before they are overwritten.
 */
#include "terminal/ui/view_screen.h"

#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "terminal/color_scheme.h"
#include "terminal/oia.h"
#include "terminal/ui/cell_painter.h"
#include "terminal/ui/oia_painter.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/screen_painter.h"
#include "terminal/ui/terminal_view.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kDisplaySession = 2;

CellSize Cell() { return {Wnd.nCharHeight, Wnd.nCharWidth}; }

ScreenPaintFonts Fonts() { return {ScreenFonts().screen, ScreenFonts().apl}; }

bool Connected() { return Session && Session->m_nConnectionState == CS_CONNECTED; }

QColor SchemeColor(int word) { return ColorFromRef(Wnd.ColorScheme.words[word]); }

// XOR with white flips the colour bits, so 0x123456 turns into 0xEDCBA9 and text underneath stays
// readable. A second inversion cancels the first: a cursor inside the selection shows its cell in
// normal colours.
void Invert(QPainter& p, const QRect& r)
{
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(r, Qt::white);
    p.restore();
}

} // namespace

CViewScreen::CViewScreen(CTerminalView& view) : m_view(view) { SetKeyboardView(this); }

CViewScreen::~CViewScreen() { SetKeyboardView(nullptr); }

QRect CViewScreen::ScreenArea() const
{
    const QRect client = m_view.viewport()->rect();
    return QRect(0, 0, client.width(), std::max(0, OiaTopLine(client.height(), Cell())));
}

QRect CViewScreen::CellRect(std::uint32_t address) const
{
    // Addresses count cells row by row from 0: with 80 columns, address 165 is column 5 of row 2.
    // The result may lie outside the client area, so callers clip it where that matters.
    QPoint xy = CellOrigin(static_cast<int>(address % PS.m_nCols), static_cast<int>(address / PS.m_nCols), Cell()) -
                QPoint(Wnd.nScrollX, Wnd.nScrollY);
    return QRect(xy, QSize(Wnd.nCharWidth, Wnd.nCharHeight));
}

QRect CViewScreen::CursorRect() const
{
    return GetCursorRect(CellRect(PS.m_nCursor).topLeft(), Cell(), Wnd.nCursorType).intersected(ScreenArea());
}

void CViewScreen::Paint(QPainter& p, const QRect& damaged)
{
    p.fillRect(damaged, ViewBackground());
    if (!Wnd.bScreenFontCreated)
        return;
    // Refresh may render rows outside the damaged rectangle, where the painter is clipped, so
    // those rows get an update of their own for a following paint.
    const QRect drawn = RowsRect(m_view.Renderer().Refresh(Cell(), Fonts()));
    if (!drawn.isEmpty() && !damaged.contains(drawn))
        m_view.viewport()->update(drawn.intersected(ScreenArea()));
    const QImage& image = m_view.Renderer().Image();
    const QRect area = ScreenArea();
    const int height = std::min(image.height(), area.height() + Wnd.nScrollY);
    p.drawImage(QPoint(-Wnd.nScrollX, -Wnd.nScrollY), image, QRect(0, 0, image.width(), height));
    if (Wnd.bCursorShown && Wnd.nSessionType == kDisplaySession)
        Invert(p, CursorRect());
    if (SelectionShown())
        Invert(p, SelectionRect().intersected(area));
    PaintCrosshairs(p);
}

QRect CViewScreen::RowsRect(RowSpan rows) const
{
    if (rows.Empty())
        return {};
    return QRect(-Wnd.nScrollX, rows.first * Wnd.nCharHeight - Wnd.nScrollY, m_view.Renderer().Image().width(),
                 rows.count * Wnd.nCharHeight);
}

// The selection is shown only while the view has the focus in the active window.
bool CViewScreen::SelectionShown() const
{
    return m_bMarked && Wnd.bViewHasFocus && m_view.isActiveWindow();
}

// DrawCursor changes nothing on a connected view without the focus flag, so the flag is set before
// showing the cursor and cleared after hiding it. The selection is invalidated both ways because
// its visibility depends on focus.
void CViewScreen::OnFocus(bool in)
{
    if (m_bMarked)
        m_view.viewport()->update(SelectionRect());
    if (in) {
        Wnd.bViewHasFocus = 1;
        DrawCursor(true);
    } else {
        DrawCursor(false);
        Wnd.bViewHasFocus = 0;
    }
}

void CViewScreen::CursorBlinkTick() { DrawCursor(!Wnd.bCursorShown); }

// The cursor is shown only while connected and focused; a disconnect removes it.
void CViewScreen::DrawCursor(bool show)
{
    if (Wnd.nSessionType != kDisplaySession || show == static_cast<bool>(Wnd.bCursorShown))
        return;
    // Without a connection the cursor goes off even when asked to show. A state that is neither
    // connected nor disconnected leaves it as it was.
    if (Session && Session->m_nConnectionState == CS_NOT_CONNECTED) {
        Wnd.bCursorShown = 0;
    } else if (Connected() && Wnd.bViewHasFocus) {
        Wnd.bCursorShown = show;
    } else {
        return;
    }
    m_view.viewport()->update(CursorRect());
}

void CViewScreen::ScrollCursorIntoView()
{
    if (Wnd.nSessionType != kDisplaySession)
        return;
    const int w = Wnd.nCharWidth, h = Wnd.nCharHeight;
    const int col = static_cast<int>(PS.m_nCursor % PS.m_nCols), row = static_cast<int>(PS.m_nCursor / PS.m_nCols);
    const QRect client = m_view.viewport()->rect();
    // The inner min scrolls back to a cursor left of the view, the outer max forward to one right
    // of it. With cells 8 wide, a client of 400 and scroll 0, column 79 gives max(0, 640 - 400 +
    // 1) = 241. Below, row + 2 instead of row + 1 keeps a further cell height free under the
    // cursor.
    const int x = std::max(std::min(Wnd.nScrollX, col * w + 1), (col + 1) * w - client.width() + 1);
    const int y = std::max(std::min(Wnd.nScrollY, row * h), (row + 2) * h - client.height() + 1);
    if (x != Wnd.nScrollX || y != Wnd.nScrollY) {
        // The bars clamp to their ranges; the scroll offsets follow what they took.
        m_view.horizontalScrollBar()->setValue(std::max(0, x));
        m_view.verticalScrollBar()->setValue(std::max(0, y));
        Wnd.nScrollX = m_view.horizontalScrollBar()->value();
        Wnd.nScrollY = m_view.verticalScrollBar()->value();
        m_view.viewport()->update();
    }
    UpdateOIA(OIA_CURSOR_POSITION);
}

QPoint CViewScreen::CrosshairLimits() const
{
    const QRect client = m_view.viewport()->rect();
    return QPoint(std::min(client.width() - 2, m_view.Renderer().Image().width()),
                  std::min(client.height() - Wnd.nCharHeight - 2, static_cast<int>(PS.m_nRows) * Wnd.nCharHeight));
}

QPoint CViewScreen::CrosshairPosition() const
{
    const QRect cursor = GetCursorRect(CellRect(PS.m_nCursor).topLeft(), Cell(), Wnd.nCursorType);
    return QPoint(cursor.left() - 1, cursor.bottom() + 1);
}

QRect CViewScreen::CrosshairStrips(QPoint at) const
{
    const QPoint limit = CrosshairLimits();
    // The union is the bounding rectangle of both lines, so far more than the two strips is
    // invalidated.
    return QRect(at.x(), 0, 1, limit.y() + 1).united(QRect(1, at.y(), limit.x() + 1, 1));
}

void CViewScreen::PaintCrosshairs(QPainter& p) const
{
    if (!Wnd.bShowCrosshairs || !Connected())
        return;
    const QPoint limit = CrosshairLimits(), at = CrosshairPosition();
    const QColor colour = SchemeColor(kCrosshairs);
    p.fillRect(QRect(at.x(), 0, 1, limit.y() + 1), colour);
    if (at.y() <= limit.y() + 1)
        p.fillRect(QRect(1, at.y(), limit.x() + 1, 1), colour);
}

void CViewScreen::MoveCrosshairs()
{
    if (!Wnd.bShowCrosshairs)
        return;
    const QPoint now = CrosshairPosition();
    if (now == m_crosshairs)
        return;
    m_view.viewport()->update(CrosshairStrips(m_crosshairs).adjusted(0, 0, 1, 1));
    m_view.viewport()->update(CrosshairStrips(now).adjusted(0, 0, 1, 1));
    m_crosshairs = now;
}

// The cached cells are opaque: the previous characters need no erasing.
void CViewScreen::RedrawCells(const std::vector<std::uint8_t>&, std::uint32_t first, std::uint32_t count)
{
    if (m_view.Renderer().Image().isNull() || !Wnd.bScreenFontCreated)
        return;
    m_view.Renderer().DrawCells(first, count, Cell(), Fonts());
    // Addresses wrap at the end of the screen: on 1920 cells, first 1918 and count 4 update cells
    // 1918, 1919, 0 and 1.
    for (std::uint32_t i = 0; i < count; ++i)
        m_view.viewport()->update(CellRect((first + i) % PS.m_nSize).intersected(ScreenArea()));
}

void CViewScreen::InvalidateScreen(bool now)
{
    Wnd.bScreenBitmapValid = 0;
    if (now)
        RepaintNow(false);
    else
        m_view.viewport()->update(ScreenArea());
}

// Only the rows that changed since the last render reach the window.
void CViewScreen::RepaintNow(bool scrollToCursor)
{
    if (Wnd.bScreenFontCreated) {
        const QRect drawn = RowsRect(m_view.Renderer().Refresh(Cell(), Fonts())).intersected(ScreenArea());
        if (!drawn.isEmpty())
            m_view.viewport()->repaint(drawn);
    }
    if (scrollToCursor)
        ScrollCursorIntoView();
}

bool CViewScreen::IsSelectionMarked() const { return m_bMarked; }

QRect CViewScreen::SelectionRect() const
{
    // Either end may come first. With 80 columns, marks at 165 and 82 span columns 2 to 5 of rows
    // 1 and 2.
    QRect a = CellRect(m_nMarkFrom), b = CellRect(m_nMarkTo);
    return a.united(b);
}

void CViewScreen::ClearSelection()
{
    if (!m_bMarked)
        return;
    m_view.viewport()->update(SelectionRect());
    m_bMarked = false;
    Wnd.bSelectionMarked = 0;
}

void CViewScreen::MarkSelection(std::uint32_t from, std::uint32_t to)
{
    if (m_bMarked)
        m_view.viewport()->update(SelectionRect());
    m_nMarkFrom = from;
    m_nMarkTo = to;
    m_bMarked = true;
    Wnd.bSelectionMarked = 1;
    m_view.viewport()->update(SelectionRect());
}
