// The selection as text: the rectangle between two cells, its characters for the clipboard
// or for print screen, the blanking that Cut does, and what a paste may store where.
#pragma once

#include "host/presentation_space.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A rectangle of cells, both corners included.
struct CellRange {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CellRange&) const = default;
};

// The rectangle between two buffer addresses of a screen `cols` wide, whatever their order.
CellRange RangeOfAddresses(std::uint32_t from, std::uint32_t to, std::uint32_t cols);

enum SelectionLayout : int {
    kLayoutClipboard = 0, // the selected cells of each row, then CR LF
    kLayoutPrint = 1,     // every row the full width, blanks outside the rectangle, no line ends
};

// The text of `range` (clipped to the screen). Non-display cells, nulls and field attributes
// give blanks; for the clipboard so do Graphic Escape cells and cells of another character
// set. With `attrs`, each character's attribute pair is appended (padding gets the default).
std::string SelectionText(const CPresentationSpace& ps, CellRange range, SelectionLayout layout,
                          std::vector<CellAttr>* attrs = nullptr);

// Cut: blanks the characters of unprotected fields inside `range` (never a field attribute)
// and sets their fields' MDT. True when a cell changed.
bool BlankUnprotectedCells(CPresentationSpace& ps, CellRange range);

// Whether a PC character may be typed: printable, with a host code that is a graphic (not a
// control code or an order such as SBA, SF, RA or PT).
bool IsTypeableChar(std::uint8_t ch, const std::uint8_t* pcToHost);

// One character a paste stores.
struct PasteWrite {
    std::uint32_t address = 0;
    std::uint8_t ch = 0;
    bool operator==(const PasteWrite&) const = default;
};

// What pasting `text` at the cursor `start` stores, in order. Nothing when the start is on
// a field attribute or in a protected field. CR LF, CR and LF each end a line; a null ends
// the text; characters that cannot be typed are left out; a numeric field keeps only
// numeric characters; a line goes on in the next unprotected field (formatted) or the next
// row (unformatted); nothing wraps past the end of the buffer.
std::vector<PasteWrite> PlanPaste(const CPresentationSpace& ps, std::uint32_t start, std::string_view text,
                                  const std::uint8_t* pcToHost);
