// The terminal view's mouse and clipboard: clicks move the cursor or run a hot-spot
// button, drags mark a rectangle of cells, Cut, Copy, Paste and Select All work on
// QClipboard's CLIPBOARD, and the right button opens the clipboard menu. Macro recording
// writes clicks and drags in cells; playback calls the same cell-level handlers.
#pragma once

#include "terminal/hot_spots.h"

#include <QPoint>
#include <QTimer>

#include "terminal/hot_spots.h"

#include <optional>
#include <string>

class CTerminalView;
class QMouseEvent;
class QContextMenuEvent;
class QPainter;

class CViewMouse {
public:
    explicit CViewMouse(CTerminalView& view);
    ~CViewMouse();

    void Press(QMouseEvent& e);
    void Move(QMouseEvent& e);
    void Release(QMouseEvent& e);
    void ContextMenu(QContextMenuEvent& e);
    // The define-hot-spot command on the candidate of the last context menu.
    void DefineHotSpot();

    // Cell-level handlers: the cursor to a cell; a rectangle marked from one cell to another.
    void ClickCell(int column, int row);
    void DragCells(int startColumn, int startRow, int endColumn, int endRow);

    void Cut();
    void Copy();
    void Paste();
    void SelectAll();

    // Buttons of the current hot spots over the screen image; rescans first when the screen
    // changed (except during a blink repaint).
    void PaintHotSpots(QPainter& p);

private:
    struct Cell {
        int column = 0, row = 0;
    };
    // The cell under a viewport point, limited to the screen when `limit`.
    std::optional<Cell> CellAt(QPoint at, bool limit) const;
    bool DisplayConnected() const;
    void RescanHotSpots();
    std::optional<CHotSpotButton> CurrentHotSpotAt(QPoint image);
    void RunHotSpot(const CHotSpotButton& button);
    void OpenHotSpot(const std::string& target);
    void MarkCells(Cell from, Cell to);
    void MoveCursorTo(Cell cell);
    // The context menu's hot-spot candidate at a viewport point.
    std::optional<HotSpotCandidate> CandidateAt(QPoint at) const;

    CTerminalView& m_view;
    QTimer m_keysTimer; // types the rest of a hot spot's keys once the keyboard is free
    Cell m_anchor;
    QPoint m_anchorPixel;
    bool m_downOnScreen = false;
    bool m_hotSpotClick = false;
    std::optional<HotSpotCandidate> m_candidate;
};
