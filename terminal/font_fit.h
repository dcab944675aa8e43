// The arithmetic that couples the cell size, the fonts and the window: the cell that fits a
// client area, the raster size to pick, the screen font's height loop, the screen's pixel
// size, the frame around a client, scroll ranges, printer font heights and APL glyphs.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

struct CellSize {
    int height = 0;
    int width = 0;
    bool operator==(const CellSize&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The cell that fills a client area: one row more than the screen for the OIA; each side at
// least one pixel.
CellSize CellForClient(int clientWidth, int clientHeight, int rows, int columns);

// The largest listed raster size that fits `fit` both ways, starting from 1 x 1: a size
// replaces the best one when it is higher and not narrower, or as high and wider.
CellSize BestRasterSize(std::span<const CellSize> sizes, CellSize fit);

// The height to ask for so that the font's real height does not exceed the cell: tries the
// cell height, then one pixel less each time, down to 1. `measure` gives the real height of
// a font asked for at a height.
int ScreenFontRequestHeight(int cellHeight, const std::function<int(int)>& measure);

// The three-quarter cell of the small font.
CellSize SmallFontCell(CellSize cell);

// The pixel size of the whole screen with its OIA row and borders.
PixelSize ScreenPixelSize(int rows, int columns, CellSize cell);

// What surrounds the view inside the frame.
enum class ToolBarDock { None, Top, Bottom, Left, Right, Floating };
struct FrameDecor {
    int chromeWidth = 0;   // frame edges around the client
    int chromeHeight = 0;  // frame edges and menu bar
    int statusBarHeight = 0; // 0 when hidden
    ToolBarDock toolBar = ToolBarDock::None;
    int toolBarWidth = 0;
    int toolBarHeight = 0;
};

// The frame size that gives the view a client of the given size.
PixelSize FrameSizeForClient(PixelSize client, const FrameDecor& decor);

// The default client of printer sessions and of the start-up.
inline constexpr PixelSize kDefaultClientSize{500, 325};

// One scroll bar: range 0..maximum, a page, and the offset limited to 0..maximum - page.
struct ScrollAxis {
    int maximum = 0;
    int page = 0;
    int offset = 0;
    bool operator==(const ScrollAxis&) const = default;
};
ScrollAxis ComputeScrollAxis(int contentExtent, int clientExtent, int offset);

// The printer page that a printer session's view scrolls over.
inline constexpr PixelSize kPrinterPageSize{498, 200};

// Printer font height in device units for a size in points: -(points x dpi / 72), or -67
// when that comes to 0.
int PrinterFontHeight(int points, int dpiY);

// The position of a graphic-escape code in the APL font; codes not in the table give '-'.
std::uint8_t MapAPLChar(std::uint8_t code);
// What a graphic-set cell that is no line glyph shows in the APL font: 0x40 a blank, any
// other code its glyph position.
std::uint8_t AplGlyphOf(std::uint8_t code);
