// What the keyboard actions need of the terminal view: the cursor, the crosshairs, fast
// redraws of edited cells, repaints and the selection. The view installs itself; without a
// view (tests, printer sessions) every call does nothing and no selection is marked.
#pragma once

#include "terminal/selection_text.h"

#include <cstdint>
#include <optional>
#include <vector>

class IKeyboardView {
public:
    virtual ~IKeyboardView() = default;
    // Shows or removes the cursor at PS's cursor address.
    virtual void DrawCursor(bool show) { (void)show; }
    virtual void ScrollCursorIntoView() {}
    // The crosshairs follow the cursor.
    virtual void MoveCrosshairs() {}
    // Redraws `count` cells from `first` (wrapping) at once: `previous` holds the characters
    // they showed, whose glyphs are erased first.
    virtual void RedrawCells(const std::vector<std::uint8_t>& previous, std::uint32_t first, std::uint32_t count)
    {
        (void)previous;
        (void)first;
        (void)count;
    }
    // Invalidates the screen area above the OIA; `now` repaints it at once, otherwise a
    // paint is queued.
    virtual void InvalidateScreen(bool now) { (void)now; }
    virtual bool IsSelectionMarked() const { return false; }
    virtual bool SelectionStartedByMouse() const { return false; }
    // The marked rectangle, when a selection is marked.
    virtual std::optional<CellRange> MarkedRange() const { return std::nullopt; }
    virtual void ClearSelection() {}
    // Marks the rectangle between two buffer addresses.
    virtual void MarkSelection(std::uint32_t from, std::uint32_t to)
    {
        (void)from;
        (void)to;
    }
};

IKeyboardView& KeyboardView();
// Installs the view; nullptr restores the one that does nothing.
void SetKeyboardView(IKeyboardView* view);
