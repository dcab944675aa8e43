/*
 * Collects the rectangles to repaint and holds the geometry helpers of the keyboard model. No
 * stored rectangle lies inside another one, but stored rectangles may overlap.
 */
#include "keymaps/update_region.h"

#include <algorithm>

void CUpdateRegion::AddRect(const KeyRect& rect)
{
    if (IsEmptyRect(rect))
        return;
    for (const KeyRect& r : m_rects)
        if (ContainsRect(r, rect))
            return;
    // With 0,0,10,10 stored, adding 2,2,5,5 has already returned above, while 0,0,20,20 removes
    // the stored one and takes its place.
    std::erase_if(m_rects, [&](const KeyRect& r) { return ContainsRect(rect, r); });
    m_rects.push_back(rect);
}

void CUpdateRegion::AddRegion(const CUpdateRegion& other)
{
    for (const KeyRect& r : other.m_rects)
        AddRect(r);
}

void CUpdateRegion::Reset() { m_rects.clear(); }

bool CUpdateRegion::Contains(int x, int y) const
{
    return std::any_of(m_rects.begin(), m_rects.end(), [&](const KeyRect& r) { return ContainsPoint(r, x, y); });
}

// A negative value shrinks: by -1, a rectangle 2 pixels wide gets width 0, which IsEmptyRect
// reports as empty.
KeyRect Grown(const KeyRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

KeyRect Moved(const KeyRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Gives the bounding box, which may cover area that lies in neither rectangle.
KeyRect Union(const KeyRect& a, const KeyRect& b)
{
    if (IsEmptyRect(a))
        return b;
    if (IsEmptyRect(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool ContainsPoint(const KeyRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool ContainsRect(const KeyRect& outer, const KeyRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
