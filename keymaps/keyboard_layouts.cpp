/*
 * Combines a fixed picture of the 101-key keyboard with the built-in translation tables.
 * LayoutKeys walks the picture first, giving each key a table index, a rectangle and one face per
 * shift state, then appends the mapped table entries that no picture key claimed. LayoutText
 * writes that list in the same order, so a key's number in the text is its position in the vector.
 * MakeKey and KeyFaceBitmapSize share the band height, so face rectangles and bitmap size have to
 * change together.
 */
#include "keymaps/keyboard_layouts.h"

#include "keymaps/editor_tables.h"
#include "terminal/key_function_codes.h"
#include "terminal/key_translation.h"

#include <set>

namespace {

constexpr int kQuarter = 6;     // a quarter of a key unit, pixels
constexpr int kKeyHeight = 22;
constexpr int kRowPitch = 24;
// Extra space below the function keys: row 0 starts at y 22, row 1 at 22 + 12 + 24 = 58.
constexpr int kFirstRowGap = 12;
constexpr int kPictureTop = 22; // room above the keys for the viewer's state label
// Must exceed the height of all rows together. The lowest keys end at y 176, or 154 without
// kPictureTop, so 160 keeps the states apart.
constexpr int kFaceBand = 160;  // each state's faces lie in a band of the bitmap
constexpr int kTile = 22;

struct PhysicalKey {
    const char* pszName;
    int nQuarterX;
    int nRow;
    int nQuarterWidth;
    int nRows; // height in rows
    // Bit 0x100 separates keys that share a low byte: Enter is 0x1C, the keypad Enter 0x11C.
    std::uint32_t nScanCode;
};

// The 101-key keyboard: name, x in quarter units, row, width in quarter units, rows, code.
constexpr PhysicalKey kKeys101[] = {
    {"Esc", 0, 0, 4, 1, 0x01},
    {"F1", 8, 0, 4, 1, 0x3B}, {"F2", 12, 0, 4, 1, 0x3C}, {"F3", 16, 0, 4, 1, 0x3D}, {"F4", 20, 0, 4, 1, 0x3E},
    {"F5", 26, 0, 4, 1, 0x3F}, {"F6", 30, 0, 4, 1, 0x40}, {"F7", 34, 0, 4, 1, 0x41}, {"F8", 38, 0, 4, 1, 0x42},
    {"F9", 44, 0, 4, 1, 0x43}, {"F10", 48, 0, 4, 1, 0x44}, {"F11", 52, 0, 4, 1, 0x57}, {"F12", 56, 0, 4, 1, 0x58},
    {"PrtSc", 61, 0, 4, 1, 0x137}, {"ScrLk", 65, 0, 4, 1, 0x46}, {"Pause", 69, 0, 4, 1, 0x45},
    {"`", 0, 1, 4, 1, 0x29}, {"1", 4, 1, 4, 1, 0x02}, {"2", 8, 1, 4, 1, 0x03}, {"3", 12, 1, 4, 1, 0x04},
    {"4", 16, 1, 4, 1, 0x05}, {"5", 20, 1, 4, 1, 0x06}, {"6", 24, 1, 4, 1, 0x07}, {"7", 28, 1, 4, 1, 0x08},
    {"8", 32, 1, 4, 1, 0x09}, {"9", 36, 1, 4, 1, 0x0A}, {"0", 40, 1, 4, 1, 0x0B}, {"-", 44, 1, 4, 1, 0x0C},
    {"=", 48, 1, 4, 1, 0x0D}, {"Bksp", 52, 1, 8, 1, 0x0E},
    {"Ins", 61, 1, 4, 1, 0x152}, {"Home", 65, 1, 4, 1, 0x147}, {"PgUp", 69, 1, 4, 1, 0x149},
    {"Num", 75, 1, 4, 1, 0x145}, {"/", 79, 1, 4, 1, 0x135}, {"*", 83, 1, 4, 1, 0x37}, {"-", 87, 1, 4, 1, 0x4A},
    {"Tab", 0, 2, 6, 1, 0x0F}, {"Q", 6, 2, 4, 1, 0x10}, {"W", 10, 2, 4, 1, 0x11}, {"E", 14, 2, 4, 1, 0x12},
    {"R", 18, 2, 4, 1, 0x13}, {"T", 22, 2, 4, 1, 0x14}, {"Y", 26, 2, 4, 1, 0x15}, {"U", 30, 2, 4, 1, 0x16},
    {"I", 34, 2, 4, 1, 0x17}, {"O", 38, 2, 4, 1, 0x18}, {"P", 42, 2, 4, 1, 0x19}, {"[", 46, 2, 4, 1, 0x1A},
    {"]", 50, 2, 4, 1, 0x1B}, {"\\", 54, 2, 6, 1, 0x2B},
    {"Del", 61, 2, 4, 1, 0x153}, {"End", 65, 2, 4, 1, 0x14F}, {"PgDn", 69, 2, 4, 1, 0x151},
    {"7", 75, 2, 4, 1, 0x47}, {"8", 79, 2, 4, 1, 0x48}, {"9", 83, 2, 4, 1, 0x49}, {"+", 87, 2, 4, 2, 0x4E},
    {"Caps", 0, 3, 7, 1, 0x3A}, {"A", 7, 3, 4, 1, 0x1E}, {"S", 11, 3, 4, 1, 0x1F}, {"D", 15, 3, 4, 1, 0x20},
    {"F", 19, 3, 4, 1, 0x21}, {"G", 23, 3, 4, 1, 0x22}, {"H", 27, 3, 4, 1, 0x23}, {"J", 31, 3, 4, 1, 0x24},
    {"K", 35, 3, 4, 1, 0x25}, {"L", 39, 3, 4, 1, 0x26}, {";", 43, 3, 4, 1, 0x27}, {"'", 47, 3, 4, 1, 0x28},
    {"Enter", 51, 3, 9, 1, 0x1C},
    {"4", 75, 3, 4, 1, 0x4B}, {"5", 79, 3, 4, 1, 0x4C}, {"6", 83, 3, 4, 1, 0x4D},
    {"Shift", 0, 4, 9, 1, 0x2A}, {"Z", 9, 4, 4, 1, 0x2C}, {"X", 13, 4, 4, 1, 0x2D}, {"C", 17, 4, 4, 1, 0x2E},
    {"V", 21, 4, 4, 1, 0x2F}, {"B", 25, 4, 4, 1, 0x30}, {"N", 29, 4, 4, 1, 0x31}, {"M", 33, 4, 4, 1, 0x32},
    {",", 37, 4, 4, 1, 0x33}, {".", 41, 4, 4, 1, 0x34}, {"/", 45, 4, 4, 1, 0x35}, {"Shift", 49, 4, 11, 1, 0x36},
    {"Up", 65, 4, 4, 1, 0x148},
    {"1", 75, 4, 4, 1, 0x4F}, {"2", 79, 4, 4, 1, 0x50}, {"3", 83, 4, 4, 1, 0x51}, {"Enter", 87, 4, 4, 2, 0x11C},
    {"Ctrl", 0, 5, 6, 1, 0x1D}, {"Alt", 10, 5, 6, 1, 0x38}, {"Space", 16, 5, 28, 1, 0x39},
    {"Alt", 44, 5, 6, 1, 0x138}, {"Ctrl", 54, 5, 6, 1, 0x11D},
    {"Left", 61, 5, 4, 1, 0x14B}, {"Down", 65, 5, 4, 1, 0x150}, {"Right", 69, 5, 4, 1, 0x14D},
    {"0", 75, 5, 8, 1, 0x52}, {".", 83, 5, 4, 1, 0x53},
};

constexpr std::uint32_t kRightCtrl = 0x11D;
constexpr std::uint32_t kNoOwnCode = 0xFF06;
constexpr std::uint32_t kHiddenKeyCode = 0xFF00; // default code of a key no picture shows

KeyRect PictureRect(const PhysicalKey& k)
{
    int top = kPictureTop + (k.nRow == 0 ? 0 : kFirstRowGap + k.nRow * kRowPitch);
    // A two-row key also covers the gap between its rows: the keypad plus is 22 + 24 = 46 pixels
    // high and ends level with the keys of the row below.
    int height = kKeyHeight + (k.nRows - 1) * kRowPitch;
    int left = k.nQuarterX * kQuarter;
    return {left, top, left + k.nQuarterWidth * kQuarter - 2, top + height};
}

// Assignable where the default code leads to an editor row whose state column takes a
// function; a key the picture does not show is never assignable.
std::int32_t Assignable(std::uint32_t code, std::uint32_t state, bool shown)
{
    // A negative row has to be ruled out before the row is used as an index.
    int row = PcKeyRowOfCode(code);
    return shown && row >= 0 && EditorPcKeyTable[row].columns[state] != kColumnNotAssignable ? 1 : 0;
}

std::int32_t IsFunctionCode(std::uint32_t code)
{
    return FunctionRowOfCode(code) != 0 ? 1 : 0;
}

// Takes one code per state from the tables. An empty rectangle marks a hidden key: its face
// rectangles stay zero and Assignable gives 0, but its codes are still recorded.
LayoutKey MakeKey(const std::string& name, const KeyRect& rect, const KeyTableSet& tables, std::uint32_t index)
{
    LayoutKey key{name, rect, index, {}};
    bool shown = rect.right > rect.left;
    for (std::uint32_t s = 0; s < kLayoutStates; ++s) {
        std::uint32_t c = tables.tables[s][index];
        KeyFace& f = key.faces[s];
        if (shown) {
            // Moves the rectangle into the state's band. Esc, at y 22 on the picture, lands at 0
            // for state 0, 160 for state 1 and 320 for state 2.
            int dy = static_cast<int>(s) * kFaceBand - kPictureTop;
            f.rect = {rect.left, rect.top + dy, rect.right, rect.bottom + dy};
        }
        f.nFunction = IsFunctionCode(c);
        f.nAssignable = Assignable(c, s, shown);
        f.nCode = c;
    }
    return key;
}

// The 122-key type uses the low byte alone, so left Ctrl 0x1D and right Ctrl 0x11D both give 0x1D.
std::uint32_t TableIndex(std::int32_t type, std::uint32_t scanCode)
{
    return type == kKeyboard122 ? (scanCode & 0xFF) : scanCode;
}

} // namespace

FaceBitmapSize KeyFaceBitmapSize()
{
    return {92 * kQuarter + kTile, static_cast<int>(kLayoutStates) * kFaceBand + kTile};
}

std::vector<LayoutKey> LayoutKeys(std::int32_t type)
{
    KeyTableSet tables = BuiltInKeyTables(type);
    std::vector<LayoutKey> keys;
    std::set<std::uint32_t> used;
    for (const PhysicalKey& k : kKeys101) {
        std::uint32_t index = TableIndex(type, k.nScanCode);
        // The first key to claim an index keeps it, so the order of kKeys101 matters: with the
        // 122-key type, Home (0x147) takes index 0x47 before the keypad 7 is reached.
        if (!used.insert(index).second)
            continue; // the 122-key tables cannot tell an extended key from its plain twin
        keys.push_back(MakeKey(k.pszName, PictureRect(k), tables, index));
    }
    // The right Ctrl has no code of its own; what the tables give it is its current code.
    for (LayoutKey& key : keys)
        if (key.nCode == kRightCtrl && type == kKeyboard101) {
            key.faces[0].nAssignable = 1;
            for (KeyFace& f : key.faces)
                f.nFunction = 0;
        }
    // The set still holds the picture's indexes, so only leftovers are added, after the visible
    // keys and in index order. A code in one of the three states is enough.
    for (std::uint32_t index = 0; index < tables.Entries(); ++index) {
        bool mapped = tables.tables[0][index] || tables.tables[1][index] || tables.tables[2][index];
        if (mapped && used.insert(index).second)
            keys.push_back(MakeKey("", {}, tables, index));
    }
    return keys;
}

std::string LayoutText(std::int32_t type)
{
    std::vector<LayoutKey> keys = LayoutKeys(type);
    const char* title = type == kKeyboard122 ? "122-key keyboard" : "101-key keyboard";
    KeyMapText text(static_cast<std::uint32_t>(keys.size()), kLayoutStates, 0, title);
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const LayoutKey& k = keys[i];
        text.AddKey(i, k.strName, k.rect, k.nCode);
        for (std::uint32_t s = 0; s < kLayoutStates; ++s) {
            // A copy, so the codes replaced below reach only the default face; the current face
            // keeps what the tables gave.
            KeyFace def = k.faces[s];
            if (k.nCode == kRightCtrl && type == kKeyboard101 && s == 0)
                def.nCode = kNoOwnCode;
            if (k.rect == KeyRect{})
                def.nCode = kHiddenKeyCode;
            text.AddKeyState(i, s, def, k.faces[s]);
        }
    }
    if (type == kKeyboard122)
        text.AddGeneralValue("AltMaps", "0");
    return text.Text();
}

std::string FaceLabel(const LayoutKey& key, std::uint32_t state)
{
    std::uint32_t code = key.faces[state].nCode;
    // Row 0 counts as no function. The normal state then falls back to the key's label even for
    // code 0, while in the other states code 0 leaves the face blank.
    if (int f = FunctionRowOfCode(code))
        return EditorFunctionTable[f].pszName;
    return state == 0 || code != 0 ? key.strName : std::string();
}
