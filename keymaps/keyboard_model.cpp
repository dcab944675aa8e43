/*
 * Keeps a keyboard map in memory, answers clicks and pointer moves, and lists the steps that paint
 * it. Load fills the keys, their bounding box and the shift keys; later calls address a key by its
 * index. A pointer move goes through HitTest into the state machine of OnMouseMove, which changes
 * state through SetDragState, and ApplyHighlights then switches the highlights that belong to the
 * old and new states. Draw reads the resulting keys and highlight list.
 */
#include "keymaps/keyboard_model.h"

#include "platform/string_table.h"

#include <algorithm>

namespace {

constexpr int kPictureMargin = 10;
constexpr char kAltFaceLayout[] = "122-key keyboard.ini";

// Pulls each edge into the range, then rules out an inverted rectangle: with limit 1024, left 2000
// and right 1500 both become 1024, which leaves zero width.
KeyRect Clamped(const KeyRect& r, int limit)
{
    auto c = [limit](std::int32_t v) { return std::clamp(v, -limit, limit); };
    KeyRect out{c(r.left), c(r.top), c(r.right), c(r.bottom)};
    out.right = std::max(out.right, out.left);
    out.bottom = std::max(out.bottom, out.top);
    return out;
}

KeyStateRecord ClampedFaces(KeyStateRecord faces)
{
    faces.defaultFace.rect = Clamped(faces.defaultFace.rect, kMaxFaceCoordinate);
    faces.currentFace.rect = Clamped(faces.currentFace.rect, kMaxFaceCoordinate);
    return faces;
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

void CKeyboardModel::Load(const std::string& path)
{
    // The order matters: ReadMapFile adds the origin to the rectangles, ReadAltMaps takes the
    // folder from the path ReadMapFile stored, and SetShiftState needs the keys and the bounding
    // box.
    SetOrigin();
    ReadMapFile(path);
    ReadAltMaps();
    SetShiftState(0);
}

void CKeyboardModel::ReadMapFile(const std::string& path)
{
    m_strPath = path;
    CKeyMapFile file(path);
    std::uint32_t keys = std::min(file.GetKeyCount(), kMaxModelKeys);
    m_nStateCount = file.GetStateCount();
    std::uint32_t states = std::min(m_nStateCount, kModelStates);
    std::uint32_t shiftKeys = file.GetShiftKeyCount();
    m_strTitle = file.GetTitle();
    m_keys.clear();
    m_shiftKeys.clear();
    m_highlightList.clear();
    KeyRect area{};
    for (std::uint32_t i = 0; i < keys; ++i) {
        KeyRecord k = file.ReadKey(i);
        KeyRect rect = Clamped(Moved(k.rect, m_nOriginX + kPictureMargin, m_nOriginY + kPictureMargin),
                               kMaxKeyCoordinate);
        CMapKey& key = m_keys.emplace_back(k.strName, rect, k.nCode);
        area = Union(area, rect);
        for (std::uint32_t s = 0; s < states; ++s)
            key.SetState(s, ClampedFaces(file.ReadKeyState(i, s)));
    }
    // Caps the target of each shift key, so that none selects a state that was not loaded; without
    // any states it becomes 0.
    const std::uint32_t lastState = states == 0 ? 0 : states - 1;
    for (std::uint32_t j = 0; j < shiftKeys && m_shiftKeys.size() < kMaxShiftKeys; ++j) {
        ShiftKeyRecord r;
        if (file.ReadShiftKey(j, r))
            m_shiftKeys.push_back({r.nCode, std::min(r.nState, lastState)});
    }
    m_bbox = Grown(area, kPictureMargin);
}

bool CKeyboardModel::SetShiftState(std::uint32_t state)
{
    // Counting at least one state keeps held - 1 from wrapping around for a map with none. With
    // three states held, a request for 7 shows state 2.
    std::uint32_t held = std::clamp<std::uint32_t>(m_nStateCount, 1, kModelStates);
    m_nShownState = std::min(state, held - 1);
    for (CMapKey& key : m_keys)
        key.SetShownState(m_nShownState);
    m_window.UpdateRegion().AddRect(m_bbox);
    m_strStateName = LoadResString(m_nShownState + 1).value_or("");
    return true;
}

int CKeyboardModel::HitTest(int x, int y) const
{
    // Where keys overlap, the first in file order wins.
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (ContainsPoint(m_keys[i].Rect(), x, y))
            return static_cast<int>(i);
    return -1;
}

int CKeyboardModel::OnButtonDown(int x, int y)
{
    int hit = HitTest(x, y);
    if (hit < 0)
        return 0;
    std::uint32_t code = m_keys[hit].CurrentFace().nCode;
    for (const CShiftKey& shift : m_shiftKeys)
        if (shift.nCode == code) {
            ToggleShiftKey(shift);
            return 1;
        }
    OnMouseMove(x, y);
    return 2;
}

// Pressing the key of the shown state returns to state 0: with 1 shown, a key for 1 gives 0 and a
// key for 2 gives 2.
void CKeyboardModel::ToggleShiftKey(const CShiftKey& key)
{
    SetShiftState(key.nState == m_nShownState ? 0 : key.nState);
}

bool CKeyboardModel::SetHighlight(int type, bool on, int index)
{
    CUpdateRegion& region = m_window.UpdateRegion();
    bool changed = false;
    if (on) {
        if (index < 0 || index >= static_cast<int>(m_keys.size()))
            return false;
        changed = m_keys[index].SetHighlightFlag(type, true, m_bbox, region);
        if (changed)
            m_highlightList.push_back(index);
        return changed;
    }
    for (int i : m_highlightList)
        if (index < 0 || i == index)
            changed |= m_keys[i].SetHighlightFlag(type, false, m_bbox, region);
    // Done after the loop, which must not alter the list it walks. A key with another highlight
    // still set stays listed.
    std::erase_if(m_highlightList, [this](int i) { return !m_keys[i].HasHighlight(); });
    return changed;
}

std::vector<DrawStep> CKeyboardModel::Draw()
{
    std::vector<DrawStep> steps{{DrawStep::Fill, KeyPaint::ModelBackground, m_bbox, {}}};
    CUpdateRegion& region = m_window.UpdateRegion();
    for (const CMapKey& key : m_keys)
        if (!key.HasHighlight())
            key.Draw(steps, m_altFaces, m_bbox, region);
    for (int i : m_highlightList)
        m_keys[i].Draw(steps, m_altFaces, m_bbox, region);
    return steps;
}

void CKeyMapModel::SetOrigin()
{
    m_nOriginX = 0;
    m_nOriginY = 5;
}

void CKeyMapModel::ReadAltMaps()
{
    m_altFaces.clear();
    CKeyMapFile(FolderOf(Path()) + kAltFaceLayout).ReadAltMaps(m_altFaces);
}

bool CKeyMapModel::OnMouseMove(int x, int y)
{
    m_nPreviousHover = m_nHover;
    m_nHover = HitTest(x, y);
    // The selection follows the pointer only while idle, so a left drag keeps its starting key
    // when the pointer moves away.
    if (m_nState == DRAG_IDLE)
        m_nSelected = m_nHover;
    const bool same = m_nHover == m_nPreviousHover;
    const bool left = m_window.LeftButton();
    const bool right = m_window.RightButton();
    const bool overKey = m_nHover >= 0;
    const bool overRemapped = overKey && m_keys[m_nHover].IsRemapped();
    bool again = false;
    switch (m_nState) {
    case DRAG_IDLE:
        if (overRemapped)
            SetDragState(right ? DRAG_RIGHT_HELD : DRAG_OVER_REMAPPED);
        else if (overKey && right)
            SetDragState(DRAG_ENLARGED);
        break;
    case DRAG_OVER_REMAPPED:
        if (!same)
            again = true;
        else if (left)
            SetDragState(DRAG_LEFT_HELD);
        else if (right)
            SetDragState(DRAG_RIGHT_HELD);
        break;
    case DRAG_ENLARGED:
        again = !(same && right);
        break;
    case DRAG_LEFT_HELD:
        // Only releasing the button ends a left drag. The selection must move to the key under the
        // pointer before SetDragState, which puts the green highlight on m_nSelected.
        if (!left) {
            if (overRemapped)
                m_nSelected = m_nHover;
            SetDragState(overRemapped ? DRAG_OVER_REMAPPED : DRAG_IDLE);
        }
        break;
    case DRAG_RIGHT_HELD:
        if (!same)
            again = true;
        else if (!right)
            SetDragState(DRAG_OVER_REMAPPED);
        break;
    }
    // Passing through idle clears the old key's highlights, and the second run selects the key now
    // under the pointer: moving from remapped key 4 to remapped key 9 leaves only 9 green. The
    // idle case never sets again, so the repeat goes one level deep.
    if (again) {
        SetDragState(DRAG_IDLE);
        OnMouseMove(x, y);
    }
    return true;
}

void CKeyMapModel::SetDragState(int state)
{
    if (state != DRAG_LEFT_HELD)
        m_window.ShowArrowCursor();
    // Needs the old state as well as the new one, so it must run before m_nState is overwritten.
    ApplyHighlights(m_nState, state);
    m_nPreviousState = m_nState;
    m_nState = state;
}

// Start and stop of the animation must stay paired, because the window counts them: entering
// DRAG_LEFT_HELD starts it once, and both ways out, to idle or to DRAG_OVER_REMAPPED, stop it
// once.
void CKeyMapModel::ApplyHighlights(int from, int to)
{
    const int selected = m_nSelected;
    auto on = [&](int type) { SetHighlight(type, true, selected); };
    auto clearAll = [&](int type) { SetHighlight(type, false, -1); };
    switch (to) {
    case DRAG_IDLE:
        if (from == DRAG_LEFT_HELD) {
            clearAll(HL_PATTERN2);
            m_window.StopAnimation();
        }
        if (from == DRAG_OVER_REMAPPED || from == DRAG_RIGHT_HELD)
            clearAll(HL_GREEN);
        if (from == DRAG_ENLARGED || from == DRAG_RIGHT_HELD)
            clearAll(HL_ENLARGED);
        break;
    case DRAG_OVER_REMAPPED:
        if (from == DRAG_LEFT_HELD) {
            clearAll(HL_PATTERN2);
            m_window.StopAnimation();
        }
        if (from == DRAG_RIGHT_HELD)
            clearAll(HL_ENLARGED);
        else
            on(HL_GREEN);
        break;
    case DRAG_ENLARGED:
        on(HL_ENLARGED);
        break;
    case DRAG_LEFT_HELD:
        clearAll(HL_GREEN);
        on(HL_PATTERN2);
        m_window.StartAnimation();
        break;
    case DRAG_RIGHT_HELD:
        // Coming from DRAG_OVER_REMAPPED, the key is already green.
        if (from == DRAG_IDLE)
            on(HL_GREEN);
        on(HL_ENLARGED);
        break;
    }
}
