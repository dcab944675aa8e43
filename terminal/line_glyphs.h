// The line-drawing glyphs of the graphic character set in the pixel geometry of a cell: the
// screen draws them with a 1-pixel pen, print screen with a wider one. Each segment is
// axis-aligned and runs from `from` up to, not including, `to`.
#pragma once

#include <array>
#include <cstdint>

struct GlyphPoint {
    int x = 0, y = 0;
    bool operator==(const GlyphPoint&) const = default;
};

struct GlyphSegment {
    GlyphPoint from, to;
    bool operator==(const GlyphSegment&) const = default;
};

struct LineGlyph {
    std::array<GlyphSegment, 2> segments{};
    int count = 0; // 0: the code is no line glyph
};

// The glyph of `code` in the cell whose top-left pixel is (x, y), w x h pixels.
LineGlyph LineGlyphOf(std::uint8_t code, int x, int y, int w, int h);
