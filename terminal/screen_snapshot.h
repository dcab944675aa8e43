// A copy of what the screen shows, taken under the screen lock so that rendering runs
// without it, and the look of every cell resolved from that copy.
#pragma once

#include "host/presentation_space.h"

#include <cstdint>
#include <vector>

struct ScreenSnapshot {
    std::uint32_t rows = 0, cols = 0;
    std::vector<std::uint8_t> chars;
    std::vector<CellAttr> attrs;
    CellAttr defaultAttr;
    bool formatted = false;
    bool blinkPresent = false;
    bool blinkPhase = false;
};

// Copies PS into `s`, reusing its storage; the caller holds the screen lock.
void CopyScreen(ScreenSnapshot& s);

enum : std::uint8_t {
    LOOK_BLANK = 1,     // nothing drawn: a field attribute or a non-display cell
    LOOK_GRAPHIC = 2,   // the byte is host code: Graphic Escape or a character set of its own
    LOOK_UNDERLINE = 4,
};

// How one cell is drawn: COLORREF words, the byte and LOOK_ flags. Blank cells are all alike.
struct CellLook {
    std::uint32_t fg = 0, bg = 0;
    std::uint8_t ch = 0;
    std::uint8_t flags = LOOK_BLANK;
    bool operator==(const CellLook&) const = default;
};

// The look of every cell of `s` in the colours of `scheme` with blink mode `blinkMode`
// ([General] Blink): a field attribute without default highlighting imposes its pair on
// every cell of its field.
void ResolveLooks(const ScreenSnapshot& s, const std::uint32_t* scheme, int blinkMode, std::vector<CellLook>& looks);
