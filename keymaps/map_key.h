// One key of a drawn keyboard: its place on the picture, its faces and codes in up to four
// shift states, and the highlight flags that the pointer sets. Drawing yields steps (fills
// and copies from the key-face bitmap) that a thin UI layer carries out.
#pragma once

#include "keymaps/key_map_file.h"
#include "keymaps/update_region.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t kModelStates = 4;

enum HighlightType : int {
    HL_RED = 0,
    HL_GREEN = 1,
    HL_CYAN = 2,
    HL_PATTERN1 = 3,
    HL_PATTERN2 = 4,
    HL_PATTERN3 = 5,
    HL_ENLARGED = 6,
    kHighlightTypes = 7,
};

enum class KeyPaint { Red, Green, Cyan, Pattern1, Pattern2, Pattern3, Black, KeyBackground, ModelBackground };

// Fill `dest` with `paint`, or copy `source` of the key-face bitmap into `dest` (stretched
// when the sizes differ).
struct DrawStep {
    enum Kind { Fill, Copy } kind;
    KeyPaint paint;
    KeyRect dest;
    KeyRect source;
    bool operator==(const DrawStep&) const = default;
};

class CMapKey {
public:
    CMapKey(std::string name, const KeyRect& rect, std::uint32_t code);

    void SetState(std::uint32_t state, const KeyStateRecord& faces);
    void SetShownState(std::uint32_t state);

    const std::string& Name() const { return m_strName; }
    const KeyRect& Rect() const { return m_rect; }
    std::uint32_t Code() const { return m_nCode; }
    const KeyFace& CurrentFace() const { return m_states[m_nShown].currentFace; }
    bool IsRemapped() const { return m_states[m_nShown].IsRemapped(); }

    bool HighlightFlag(int type) const { return m_highlights[type]; }
    bool HasHighlight() const;
    // False when the flag already has `value`; else stores it and adds what it changes on
    // the picture (the grown key, or the enlarged face) to `region`.
    bool SetHighlightFlag(int type, bool value, const KeyRect& bbox, CUpdateRegion& region);

    // Where the face at twice its size goes: below right of the key with a 5-pixel gap when
    // that fits in `bbox`, else on the other side, else centred over the key.
    KeyRect GetEnlargedFaceRect(const KeyRect& bbox) const;

    // Appends this key's drawing in the shown state; animated highlights add the grown key
    // to `region` so that the animation keeps repainting it.
    void Draw(std::vector<DrawStep>& out, const std::vector<AltFace>& altFaces, const KeyRect& bbox,
              CUpdateRegion& region) const;

private:
    void DrawFace(std::vector<DrawStep>& out, const std::vector<AltFace>& altFaces) const;

    std::string m_strName;
    KeyRect m_rect;
    std::uint32_t m_nCode;
    std::array<KeyStateRecord, kModelStates> m_states{};
    std::uint32_t m_nShown = 0;
    std::array<bool, kHighlightTypes> m_highlights{};
};
