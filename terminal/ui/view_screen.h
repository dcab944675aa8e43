// The terminal view's screen: painting of the screen image with cursor, crosshairs and the
// keyboard-marked selection, and the view side of the key actions (cursor, fast cell
// redraws, repaints). Everything runs on the user-interface thread; painting holds the
// screen lock only while the renderer copies the screen.
#pragma once

#include "terminal/keyboard_view.h"
#include "terminal/ui/screen_painter.h"

#include <QRect>

class CTerminalView;
class QPainter;

class CViewScreen : public IKeyboardView {
public:
    explicit CViewScreen(CTerminalView& view);
    ~CViewScreen() override;

    // Paints the damaged rectangle: screen image (re-rendered when stale), clipped above the
    // OIA line, then the cursor, crosshairs and selection. The OIA itself is not painted here.
    void Paint(QPainter& p, const QRect& damaged);

    void OnFocus(bool in);
    // IDT_CURSOR_BLINK.
    void CursorBlinkTick();

    void DrawCursor(bool show) override;
    void ScrollCursorIntoView() override;
    void MoveCrosshairs() override;
    void RedrawCells(const std::vector<std::uint8_t>& previous, std::uint32_t first, std::uint32_t count) override;
    void InvalidateScreen(bool now) override;
    // Renders a stale screen and repaints at once the rows that changed; with
    // `scrollToCursor` the cursor is scrolled into view.
    void RepaintNow(bool scrollToCursor);
    bool IsSelectionMarked() const override;
    void ClearSelection() override;
    void MarkSelection(std::uint32_t from, std::uint32_t to) override;

    // The cursor's rectangle on the client area.
    QRect CursorRect() const;
    // The client rows above the OIA line.
    QRect ScreenArea() const;

private:
    QRect CellRect(std::uint32_t address) const;
    // The client rectangle of rows of the screen image.
    QRect RowsRect(RowSpan rows) const;
    QRect SelectionRect() const;
    bool SelectionShown() const;
    QPoint CrosshairLimits() const;   // xMax, yMax of the lines
    QPoint CrosshairPosition() const; // x of the column, y of the row
    QRect CrosshairStrips(QPoint at) const;
    void PaintCrosshairs(QPainter& p) const;

    CTerminalView& m_view;
    QPoint m_crosshairs;     // remembered crosshair position (x of the column, y of the row)
    bool m_bMarked = false;
    std::uint32_t m_nMarkFrom = 0;
    std::uint32_t m_nMarkTo = 0;
};
