// The in-memory keyboard that the viewer draws: keys in file order, shift keys, the shown
// shift state, the highlight list and the pointer's interaction state machine. What it
// needs of its window (the update region, the cursor, the animation timer and the button
// flags) goes through IKeyboardWindow, so that it runs without a UI.
#pragma once

#include "keymaps/map_key.h"

#include <cstdint>
#include <string>
#include <vector>

class IKeyboardWindow {
public:
    virtual ~IKeyboardWindow() = default;
    virtual CUpdateRegion& UpdateRegion() = 0;
    virtual void ShowArrowCursor() = 0;
    // The 250 ms animation timer, reference-counted by the window.
    virtual void StartAnimation() = 0;
    virtual void StopAnimation() = 0;
    virtual bool LeftButton() const = 0;
    virtual bool RightButton() const = 0;
};

struct CShiftKey {
    std::uint32_t nCode = 0;  // compared with a key's current code
    std::uint32_t nState = 0; // the state it selects
};

inline constexpr std::size_t kMaxShiftKeys = 20;
// Map contents are outside input: the model reads at most this many keys and keeps every
// coordinate of a key within +-kMaxKeyCoordinate and of a face within +-kMaxFaceCoordinate.
inline constexpr std::uint32_t kMaxModelKeys = 1024;
inline constexpr int kMaxKeyCoordinate = 1024;
inline constexpr int kMaxFaceCoordinate = 4096;

// Interaction states of the pointer.
enum DragState : int {
    DRAG_IDLE = 1,
    DRAG_OVER_REMAPPED = 3,
    DRAG_ENLARGED = 7,
    DRAG_LEFT_HELD = 15,
    DRAG_RIGHT_HELD = 23,
};

class CKeyboardModel {
public:
    explicit CKeyboardModel(IKeyboardWindow& window) : m_window(window) {}
    virtual ~CKeyboardModel() = default;

    virtual bool OnMouseMove(int x, int y) = 0;
    virtual void SetDragState(int state) = 0;
    virtual void SetOrigin() = 0;
    virtual void ReadAltMaps() = 0;

    // SetOrigin, ReadMapFile, ReadAltMaps, then the normal state.
    void Load(const std::string& path);
    void ReadMapFile(const std::string& path);
    // Shows `state` (above the states held: the last one held) on every key; true.
    bool SetShiftState(std::uint32_t state);
    // 0: no key there; 1: a shift key changed the state; 2: the state machine ran.
    int OnButtonDown(int x, int y);
    int HitTest(int x, int y) const;
    // See CMapKey::SetHighlightFlag; with `on` clear and index -1 every key of the list.
    bool SetHighlight(int type, bool on, int index);
    // The whole keyboard: the background, keys without highlights in file order, then the
    // highlight list, so that highlighted keys and their enlarged faces lie on top.
    std::vector<DrawStep> Draw();

    int AnimationFrame() const { return m_nAnimationFrame; }
    void AdvanceAnimation() { m_nAnimationFrame = (m_nAnimationFrame + 1) % 8; }

    const std::vector<CMapKey>& Keys() const { return m_keys; }
    const std::vector<CShiftKey>& ShiftKeys() const { return m_shiftKeys; }
    const std::vector<AltFace>& AltFaces() const { return m_altFaces; }
    const std::vector<int>& HighlightList() const { return m_highlightList; }
    const KeyRect& BoundingBox() const { return m_bbox; }
    std::uint32_t ShownState() const { return m_nShownState; }
    std::uint32_t StateCount() const { return m_nStateCount; }
    const std::string& GetStateName() const { return m_strStateName; }
    const std::string& Title() const { return m_strTitle; }
    const std::string& Path() const { return m_strPath; }
    int DragState() const { return m_nState; }
    int PreviousDragState() const { return m_nPreviousState; }
    int SelectedKey() const { return m_nSelected; }

protected:
    IKeyboardWindow& m_window;
    std::vector<CMapKey> m_keys;
    std::vector<AltFace> m_altFaces;
    std::vector<int> m_highlightList;
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    int m_nHover = -1;
    int m_nPreviousHover = -1;
    int m_nState = DRAG_IDLE;
    int m_nPreviousState = DRAG_IDLE;
    int m_nSelected = -1;

private:
    void ToggleShiftKey(const CShiftKey& key);

    KeyRect m_bbox{};
    std::string m_strStateName;
    std::uint32_t m_nStateCount = 0;
    std::string m_strPath;
    std::string m_strTitle;
    std::vector<CShiftKey> m_shiftKeys;
    std::uint32_t m_nShownState = 0;
    int m_nAnimationFrame = 0;
};

// The map variant the viewer runs: origin (0, 5), alternative faces from the folder's
// "122-key keyboard.ini", and the state machine.
class CKeyMapModel : public CKeyboardModel {
public:
    using CKeyboardModel::CKeyboardModel;
    // Runs the state machine; always true, so that the window repaints after every event.
    bool OnMouseMove(int x, int y) override;
    void SetDragState(int state) override;
    void SetOrigin() override;
    void ReadAltMaps() override;

private:
    void ApplyHighlights(int from, int to);
};
