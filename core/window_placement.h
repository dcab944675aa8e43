// The main window's placement in the 44-byte layout that session files store.
#pragma once

#include <cstdint>

struct WindowPlacement {
    std::uint32_t length = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 1;
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0; // the normal-position rectangle
};
static_assert(sizeof(WindowPlacement) == 44);

// Raises the normal position's left and top edges to at least the virtual screen's; the
// right and bottom edges stay as stored.
inline void KeepPlacementOnScreen(WindowPlacement& p, std::int32_t screenLeft, std::int32_t screenTop)
{
    if (p.left < screenLeft)
        p.left = screenLeft;
    if (p.top < screenTop)
        p.top = screenTop;
}
