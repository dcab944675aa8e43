/*
 * Holds a key's faces per shift state and turns the shown one, with the highlights set on it, into
 * draw steps. SetShownState picks the state that CurrentFace reads, and with it the enlarged
 * rectangle and the drawing. The highlight fills are two pixels larger than the key on each side
 * and come before its face, which leaves a coloured rim. Changed highlights and animated patterns
 * add their rectangles to the caller's update region.
 */
#include "keymaps/map_key.h"

#include <algorithm>

namespace {

constexpr int kHighlightBorder = 2;
constexpr int kEnlargedGap = 5;

// Crops `face` to at most the size of `box`, keeping its centre.
KeyRect CroppedFace(const KeyRect& face, const KeyRect& box)
{
    int w = std::min(Width(face), Width(box));
    int h = std::min(Height(face), Height(box));
    int left = face.left + (Width(face) - w) / 2;
    int top = face.top + (Height(face) - h) / 2;
    return {left, top, left + w, top + h};
}

KeyRect CentredIn(const KeyRect& box, int w, int h)
{
    int left = box.left + (Width(box) - w) / 2;
    int top = box.top + (Height(box) - h) / 2;
    return {left, top, left + w, top + h};
}

// One axis of the enlarged-face rectangle: the far edge beyond the key, or before it, or
// centred on it.
int EnlargedFarEdge(int keyNear, int keyFar, int size, int boxNear, int boxFar)
{
    // With size 40 and a box from 0 to 200, a key at 10..30 gives edge 75, so the face takes
    // 35..75. A key at 150..170 would reach 215, so the edge becomes 145 and the face takes
    // 105..145. In a box from 0 to 60, a key at 20..40 has room on neither side and gets edge 50,
    // face 10..50.
    int edge = keyFar + size + kEnlargedGap;
    if (edge <= boxFar)
        return edge;
    if (keyNear - size - kEnlargedGap < boxNear)
        return keyNear + (keyFar - keyNear) / 2 + size / 2;
    return keyNear - kEnlargedGap;
}

} // namespace

CMapKey::CMapKey(std::string name, const KeyRect& rect, std::uint32_t code)
    : m_strName(std::move(name)), m_rect(rect), m_nCode(code)
{
}

void CMapKey::SetState(std::uint32_t state, const KeyStateRecord& faces)
{
    // A state out of range is dropped here but clamped in SetShownState, which keeps m_nShown a
    // valid index into m_states.
    if (state < kModelStates)
        m_states[state] = faces;
}

void CMapKey::SetShownState(std::uint32_t state) { m_nShown = std::min(state, kModelStates - 1); }

bool CMapKey::HasHighlight() const
{
    return std::any_of(m_highlights.begin(), m_highlights.end(), [](bool b) { return b; });
}

bool CMapKey::SetHighlightFlag(int type, bool value, const KeyRect& bbox, CUpdateRegion& region)
{
    if (type < 0 || type >= kHighlightTypes || m_highlights[type] == value)
        return false;
    m_highlights[type] = value;
    // The enlarged rectangle depends on the shown state and bbox, so clearing the flag covers the
    // old picture only if both are as they were when it was set.
    region.AddRect(type == HL_ENLARGED ? GetEnlargedFaceRect(bbox) : Grown(m_rect, kHighlightBorder));
    return true;
}

KeyRect CMapKey::GetEnlargedFaceRect(const KeyRect& bbox) const
{
    const KeyFace& face = CurrentFace();
    int w = 2 * Width(face.rect);
    int h = 2 * Height(face.rect);
    int right = EnlargedFarEdge(m_rect.left, m_rect.right, w, bbox.left, bbox.right);
    int bottom = EnlargedFarEdge(m_rect.top, m_rect.bottom, h, bbox.top, bbox.bottom);
    return {right - w, bottom - h, right, bottom};
}

void CMapKey::Draw(std::vector<DrawStep>& out, const std::vector<AltFace>& altFaces, const KeyRect& bbox,
                   CUpdateRegion& region) const
{
    // Indexed by HighlightType, so the order must match HL_RED to HL_PATTERN3.
    static constexpr KeyPaint kPaints[] = {KeyPaint::Red,      KeyPaint::Green,    KeyPaint::Cyan,
                                        KeyPaint::Pattern1, KeyPaint::Pattern2, KeyPaint::Pattern3};
    const KeyRect grown = Grown(m_rect, kHighlightBorder);
    for (int type = HL_RED; type < HL_ENLARGED; ++type) {
        if (!m_highlights[type])
            continue;
        out.push_back({DrawStep::Fill, kPaints[type], grown, {}});
        if (type >= HL_PATTERN1)
            region.AddRect(grown);
    }
    if (m_highlights[HL_ENLARGED])
        out.push_back({DrawStep::Copy, KeyPaint::Black, GetEnlargedFaceRect(bbox), CurrentFace().rect});
    DrawFace(out, altFaces);
}

void CMapKey::DrawFace(std::vector<DrawStep>& out, const std::vector<AltFace>& altFaces) const
{
    const KeyRect& face = CurrentFace().rect;
    if (Width(face) == Width(m_rect) && Height(face) == Height(m_rect)) {
        out.push_back({DrawStep::Copy, KeyPaint::Black, m_rect, face});
        return;
    }
    for (const AltFace& alt : altFaces)
        if (alt.face == face && Width(alt.drawn) == Width(m_rect) && Height(alt.drawn) == Height(m_rect)) {
            out.push_back({DrawStep::Copy, KeyPaint::Black, m_rect, alt.drawn});
            return;
        }
    out.push_back({DrawStep::Fill, KeyPaint::Black, m_rect, {}});
    KeyRect inner = Grown(m_rect, -1);
    if (IsEmptyRect(inner))
        return;
    out.push_back({DrawStep::Fill, KeyPaint::KeyBackground, inner, {}});
    // Source and destination get the same size, so nothing is stretched. For a 24 x 20 key and a
    // 30 x 16 face, inner is 22 x 18, the face without its edge is 28 x 14, and the 22 x 14 crop
    // lands 2 pixels below the top of inner.
    KeyRect source = CroppedFace(Grown(face, -1), inner);
    if (!IsEmptyRect(source))
        out.push_back({DrawStep::Copy, KeyPaint::Black, CentredIn(inner, Width(source), Height(source)), source});
}
