// What a keyboard window must repaint: the union of rectangles added since the last paint.
#pragma once

#include "keymaps/key_map_file.h"

#include <vector>

class CUpdateRegion {
public:
    // Adds a non-empty rectangle; one already inside the region adds nothing.
    void AddRect(const KeyRect& rect);
    void AddRegion(const CUpdateRegion& other);
    void Reset();
    bool IsEmpty() const { return m_rects.empty(); }
    const std::vector<KeyRect>& Rects() const { return m_rects; }
    bool Contains(int x, int y) const;

private:
    std::vector<KeyRect> m_rects;
};

// Helpers on rectangles as the keyboard model uses them.
inline int Width(const KeyRect& r) { return r.right - r.left; }
inline int Height(const KeyRect& r) { return r.bottom - r.top; }
inline bool IsEmptyRect(const KeyRect& r) { return r.right <= r.left || r.bottom <= r.top; }
KeyRect Grown(const KeyRect& r, int by);
KeyRect Moved(const KeyRect& r, int dx, int dy);
KeyRect Union(const KeyRect& a, const KeyRect& b); // an empty side is ignored
bool ContainsPoint(const KeyRect& r, int x, int y); // left/top inside, right/bottom outside
bool ContainsRect(const KeyRect& outer, const KeyRect& inner);
