/*
 * Gives the strokes of a line-drawing code as at most two segments, computed from the cell's
 * corner and size alone. Since a segment leaves out its end point, strokes that meet are cut so
 * that they share no pixel.
 */
#include "terminal/line_glyphs.h"

#include <initializer_list>

namespace {

// The array holds two segments and the index is not checked, so a longer list would write past it.
LineGlyph Glyph(std::initializer_list<GlyphSegment> segments)
{
    LineGlyph g;
    for (const GlyphSegment& s : segments)
        g.segments[std::size_t(g.count++)] = s;
    return g;
}

} // namespace

LineGlyph LineGlyphOf(std::uint8_t code, int x, int y, int w, int h)
{
    // Halves round down: a cell 9 wide has its centre column at x + 4.
    const int hw = w / 2, hh = h / 2;
    const GlyphPoint centre{x + hw, y + hh};
    const GlyphSegment vertical{{x + hw, y}, {x + hw, y + h}};
    const GlyphSegment horizontal{{x, y + hh}, {x + w, y + hh}};
    switch (code) {
    // The right edge is x + w - 1, since x + w belongs to the next cell.
    case 0x81: return Glyph({{{x, y}, {x, y + h}}, {{x + w - 1, y}, {x + w - 1, y + h}}});
    case 0x82: return Glyph({{{x, y}, {x + w, y}}, {{x, y + h - 1}, {x + w, y + h - 1}}});
    case 0x83: return Glyph({{{x, y}, {x, y + h}}});
    case 0x84: return Glyph({{{x + w - 1, y}, {x + w - 1, y + h}}});
    case 0x85:
    case 0xBF: return Glyph({vertical});
    case 0xA2: return Glyph({horizontal});
    // In an 8 x 16 cell at (0, 0) this runs (4,0) to (4,8), then (4,8) to (8,8); the second stroke
    // draws the centre.
    case 0xC4: return Glyph({{{x + hw, y}, centre}, {centre, {x + w, y + hh}}});
    case 0xC5: return Glyph({{{x + hw, y + h - 1}, centre}, {centre, {x + w, y + hh}}});
    case 0xC6: return Glyph({vertical, {{x + hw + 1, y + hh}, {x + w, y + hh}}});
    case 0xC7: return Glyph({horizontal, {{x + hw, y}, centre}});
    case 0xD3: return Glyph({vertical, horizontal});
    // The second stroke runs upwards, so it ends at y - 1 to include the pixel at y.
    case 0xD4: return Glyph({{{x, y + hh}, centre}, {centre, {x + hw, y - 1}}});
    case 0xD5: return Glyph({{{x, y + hh}, centre}, {centre, {x + hw, y + h}}});
    case 0xD6: return Glyph({vertical, {{x, y + hh}, centre}});
    case 0xD7: return Glyph({horizontal, {{x + hw, y + hh + 1}, {x + hw, y + h}}});
    default: return {};
    }
}
