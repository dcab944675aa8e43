// Hot spots: definitions of screen texts that become buttons, their line format in
// "HotSpots.hot", the named sets of that file, and the search of the screen for them.
#pragma once

#include "host/presentation_space.h"
#include "terminal/selection_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum HotSpotKind : int { kHotSpotKeys = 0, kHotSpotMacro = 1, kHotSpotOpen = 2 };

// Column and row of a listed position, both counted from 1.
struct HotSpotPosition {
    int column = 0, row = 0;
    bool operator==(const HotSpotPosition&) const = default;
};

class CHotSpotDef {
public:
    virtual ~CHotSpotDef() = default;

    // A HotSpotLine: text, action, kind | case << 12 | before << 13 | after << 14 | listed
    // << 15, then column, row pairs; a backslash makes the next character literal.
    void Parse(std::string_view line);
    std::string Format() const;
    void Copy(const CHotSpotDef& source) { *this = source; }
    bool operator==(const CHotSpotDef&) const = default;

    std::string strText;
    int nKind = kHotSpotKeys;
    std::string strAction;
    bool bMatchCase = false;
    bool bBlankBefore = false;
    bool bBlankAfter = false;
    bool bListedOnly = false;
    std::vector<HotSpotPosition> positions;
};

// Pixels of a button on the screen image (right and bottom exclusive).
struct HotSpotRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const HotSpotRect&) const = default;
    bool Overlaps(const HotSpotRect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class CHotSpotButton {
public:
    virtual ~CHotSpotButton() = default;
    std::string strAction;
    HotSpotRect rect;
    std::string strText = "Button";
    int nKind = kHotSpotKeys;
};

// The PC code page's (ISO 8859-1) upper case of a byte.
std::uint8_t HotSpotUpper(std::uint8_t ch);

// The screen as the search sees it: a blank, then every row followed by a blank. Nulls,
// field attributes, non-display cells and cells of modified fields are blanks.
std::string HotSpotScreenText(const CPresentationSpace& ps);

// Where `pattern` occurs in `text`, from `from` on; with `foldCase` without regard to case.
std::size_t FindHotSpotPattern(std::string_view text, std::string_view pattern, std::size_t from, bool foldCase);

// The buttons of `defs` (in list order: longer texts first) on a screen text of `cols`
// columns with cells of `cellWidth` x `cellHeight` pixels. No match crosses a row end;
// a match that overlaps an earlier button is dropped.
std::vector<CHotSpotButton> ScanHotSpots(std::string_view screen, std::uint32_t cols,
                                         const std::vector<CHotSpotDef>& defs, int cellWidth, int cellHeight);

// The definitions ordered by decreasing text length, keeping their order within a length;
// empty texts are dropped.
void SortHotSpotsByLength(std::vector<CHotSpotDef>& defs);

// Texts equal without regard to case (the PC code page's upper case).
bool SameHotSpotText(std::string_view a, std::string_view b);
// Whether a definition has the text, case ignored.
bool HasHotSpotText(const std::vector<CHotSpotDef>& defs, std::string_view text);

// What the view's context menu offers to define: the one-row `selection` when it holds the
// cell `address`, else the word around that cell (its neighbours that are neither blank,
// null nor non-display). None on a blank, null or non-display cell.
struct HotSpotCandidate {
    std::string text;
    bool fromSelection = false;
    bool operator==(const HotSpotCandidate&) const = default;
};
std::optional<HotSpotCandidate> HotSpotCandidateAt(const CPresentationSpace& ps, std::optional<CellRange> selection,
                                                   std::uint32_t address);
// The definition a candidate starts: keys, match case, blanks around a word.
CHotSpotDef HotSpotFromCandidate(const HotSpotCandidate& candidate);

// Set names that can be a section of the file: not empty, no "]", CR or LF.
bool IsValidHotSpotSetName(std::string_view name);

// The sections of "HotSpots.hot" with their exact names, keys and values in file order.
struct HotSpotFileSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};
std::vector<HotSpotFileSection> ParseHotSpotFile(std::string_view text);
std::string FormatHotSpotFile(const std::vector<HotSpotFileSection>& sections);

// The definitions of the set `name` (exact case) in a parsed file: "HotSpot0", "HotSpot1"...
// up to the first missing key; keys of `override` win. Nothing when the set is missing.
std::optional<std::vector<CHotSpotDef>> HotSpotSetOf(const std::vector<HotSpotFileSection>& file,
                                                     const std::vector<HotSpotFileSection>& override,
                                                     std::string_view name);
// The file with the set `name` replaced by `defs` (appended when new), or removed when
// `defs` is null. Other sets, whatever their case, stay as they are.
void PutHotSpotSet(std::vector<HotSpotFileSection>& file, std::string_view name, const std::vector<CHotSpotDef>* defs);

// The running collection, held in Wnd.HotSpots' place: definitions of the current set and
// the buttons of the last scan.
class CHotSpotList {
public:
    virtual ~CHotSpotList() = default;
    // Reads the set from the user folder's "HotSpots.hot" (and the override folder's); false
    // with message 61281 when the file cannot be read, false when the set is missing.
    bool Load(const std::string& name);
    // Writes the current set in one rewrite of the file; false when it cannot be written.
    bool Save() const;
    // Removes the set `name` from the file in one rewrite.
    static bool DeleteSet(const std::string& name);
    // Every set name of the file (and the override file), in file order.
    static std::optional<std::vector<std::string>> SetNames();
    void SortByLength() { SortHotSpotsByLength(defs); }
    // Rebuilds the buttons from PS; false when there are no definitions.
    bool Scan(int cellWidth, int cellHeight);
    void ClearHits() { buttons.clear(); }
    // The button holding a point of the screen image, or nullptr.
    const CHotSpotButton* HitTest(int x, int y) const;

    std::string strSet;
    std::vector<CHotSpotDef> defs;
    std::vector<CHotSpotButton> buttons;
};

CHotSpotList& HotSpots();

// "HotSpots.hot" in the user folder.
std::string HotSpotFilePath();

// The built-in default set: 93 key-string lines.
std::vector<std::string> DefaultHotSpotLines();
