/*
 * Turns a key's scan code into a virtual key or function code by table lookup, and fills the
 * tables for it. LoadKeyboardMap(true) has to come first: until then the default sets hold only
 * zeros, and each key just gives its own virtual key. GetKeyboardMapDir sets the folder from which
 * LoadKeyboardMap(false) then reads the named map. Loading and TranslateKey share KeyTables and
 * pick the set by Wnd.nKeyboardType, so a change of type calls for another load if the map is to
 * apply to it.
 */
#include "terminal/key_translation.h"

#include "core/file_names.h"
#include "core/helpers.h"
#include "core/wnd_data.h"
#include "keymaps/key_map_fields.h"
#include "keymaps/key_map_file.h"
#include "platform/string_table.h"
#include "terminal/key_function_codes.h"
#include "terminal/key_map_profile.h"
#include "terminal/keyboard_state.h"
#include "terminal/scan_codes.h"

#include <algorithm>
#include <utility>

KeyTranslationTables KeyTables;

namespace {

const char kKeyMapOverride[] = "KMP override.ini";
const char kSessionOverride[] = "CNF override.ini";
constexpr unsigned kKeyMapFolderString = 61417;
constexpr std::uint32_t kEvdevKeyLimit = 256;
constexpr std::uint32_t kLastPlainScanCode = 0x5F; // 122-key tables take no higher built-in row

// Keypad digits are left out here; SetNumLockKeypad gives them rows of their own.
bool IsCharacterKey(std::uint8_t vk)
{
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE ||
           (vk >= VK_MULTIPLY && vk <= VK_DIVIDE) || (vk >= VK_OEM_1 && vk <= VK_OEM_3) ||
           (vk >= VK_OEM_4 && vk <= VK_OEM_7) || vk == VK_OEM_102;
}

void SetRow(KeyTableSet& s, std::uint32_t index, std::uint16_t normal, std::uint16_t shift, std::uint16_t ctrl)
{
    s.tables[kTableNormal][index] = normal;
    s.tables[kTableShift][index] = shift;
    s.tables[kTableCtrl][index] = ctrl;
}

void SetAll(KeyTableSet& s, std::uint32_t index, std::uint16_t code) { SetRow(s, index, code, code, code); }

// Letters, digits and punctuation give their own virtual keys in every state.
void SetCharacterKeys(KeyTableSet& s)
{
    // Walks the evdev codes to find the scan codes that carry a character key. Scan code 0 is
    // skipped; the others index the tables unchecked, so they must stay below the set's entry
    // count.
    for (std::uint32_t e = 0; e < kEvdevKeyLimit; ++e) {
        PcKey k = EvdevToPcKey(e);
        if (k.nScanCode != 0 && IsCharacterKey(k.nVirtualKey))
            SetAll(s, k.nScanCode, k.nVirtualKey);
    }
}

constexpr std::uint16_t kFunctionKeyScanCodes[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                                     0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
constexpr std::uint16_t kUpperFunctionKeyScanCodes[12] = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                                          0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};

// Shift turns F1 to F12 into F13 to F24 and Ctrl changes nothing: scan code 0x3C gives F2, F14 and
// F2. The upper keys ignore the state: 0x65 gives F14 in all three tables.
void SetFunctionKeys(KeyTableSet& s)
{
    for (std::uint16_t i = 0; i < 12; ++i) {
        SetRow(s, kFunctionKeyScanCodes[i], VK_F1 + i, VK_F13 + i, VK_F1 + i);
        SetAll(s, kUpperFunctionKeyScanCodes[i], VK_F13 + i);
    }
}

// Cursor and editing keys, on the keypad (Num Lock off) and, extended, in the cursor block.
void SetCursorBlock(KeyTableSet& s, std::uint32_t extended)
{
    // `extended` is OR-ed into the index, so Home fills row 0x47 for the keypad and row 0x147 for
    // the cursor block.
    SetAll(s, extended | 0x47, VK_HOME);
    SetAll(s, extended | 0x48, VK_UP);
    SetRow(s, extended | 0x49, KFC_PA1, VK_PRIOR, KFC_PA3);
    SetAll(s, extended | 0x4B, VK_LEFT);
    SetAll(s, extended | 0x4D, VK_RIGHT);
    SetRow(s, extended | 0x4F, KFC_ERASE_EOF, VK_END, VK_END);
    SetAll(s, extended | 0x50, VK_DOWN);
    SetRow(s, extended | 0x51, KFC_PA2, VK_NEXT, VK_NEXT);
    SetAll(s, extended | 0x52, VK_INSERT);
    SetAll(s, extended | 0x53, VK_DELETE);
}

void SetNumLockKeypad(KeyTableSet& s)
{
    // Keypad 7 has scan code 0x47 and goes to row 0x47 + 32 = 0x67, while row 0x47 keeps Home.
    // Scan codes without a Num Lock key are skipped.
    for (std::uint16_t scan = 0x47; scan <= 0x53; ++scan)
        if (std::uint8_t vk = NumLockVirtualKey(scan))
            SetAll(s, scan + kNumLockIndexOffset, vk);
}

void SetCommonRows(KeyTableSet& s)
{
    // A 0 in the last column leaves the key unmapped with Ctrl, so TranslateKey returns its own
    // virtual key.
    SetRow(s, 0x01, KFC_RESET, KFC_ATTN, 0);
    SetRow(s, 0x0F, VK_TAB, KFC_BACKTAB, 0);
    SetRow(s, 0x1C, VK_RETURN, KFC_NEWLINE, KFC_NEWLINE);
    SetRow(s, 0x45, KFC_CLEAR, VK_PAUSE, KFC_SYSREQ);
}

// The order of the calls counts, since a later setter overwrites rows filled before it: the Num
// Lock rows, 0x67 to 0x73, partly coincide with those of the upper function keys and win there.
KeyTableSet BuiltIn101()
{
    KeyTableSet s(kKeyTable101Entries);
    SetCharacterKeys(s);
    SetFunctionKeys(s);
    SetCursorBlock(s, 0);
    SetCursorBlock(s, kKeyFlagExtended);
    SetNumLockKeypad(s);
    SetCommonRows(s);
    SetRow(s, 0x11C, VK_RETURN, KFC_NEWLINE, KFC_NEWLINE); // keypad Enter
    SetRow(s, 0x11D, VK_RETURN, 0, 0);                     // right Ctrl
    return s;
}

// Keypad rows whose entries only repeat the key's own virtual key with Num Lock off.
constexpr std::uint16_t kKeypadCursorScanCodes[] = {0x47, 0x48, 0x4B, 0x4D, 0x50, 0x52, 0x53};

// The 122-key tables are indexed without the extended bit: the plain rows of the 101-key
// tables, the upper function keys, and Enter on the right Ctrl position. The index cannot
// tell a keypad digit from its cursor key, so the keypad's cursor rows stay unmapped and
// each key keeps its own virtual key: with Num Lock on, the digit.
KeyTableSet BuiltIn122()
{
    KeyTableSet from101 = BuiltIn101();
    KeyTableSet s(kKeyTable122Entries);
    // Copies rows 0 to 0x5F, 96 entries per table. The Num Lock and extended rows higher up cannot
    // be reached with this type's index.
    for (int t = 0; t < 3; ++t)
        std::copy_n(from101.tables[t].begin(), kLastPlainScanCode + 1, s.tables[t].begin());
    for (std::uint16_t scan : kKeypadCursorScanCodes)
        SetAll(s, scan, 0);
    // Needed again for the upper function keys, whose rows start at 0x64, beyond the copied part.
    SetFunctionKeys(s);
    SetRow(s, 0x1D, VK_RETURN, 0, 0);
    return s;
}

bool IsModifierScanCode(std::uint32_t scan) { return scan == 0x1D || scan == 0x2A || scan == 0x36; }

bool IsNumLockKeypadKey(std::uint8_t vk) { return (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || vk == VK_DECIMAL; }

// Null for a modifier other than Shift or Ctrl; the caller then leaves the key untranslated.
const std::vector<std::uint16_t>* ChooseTable(const KeyTableSet& s, bool modifierDown, std::uint8_t modifierKey)
{
    if (!modifierDown)
        return &s.tables[kTableNormal];
    if (modifierKey == VK_SHIFT)
        return &s.tables[kTableShift];
    if (modifierKey == VK_CONTROL)
        return &s.tables[kTableCtrl];
    return nullptr;
}

std::optional<std::string> ReadMapValue(const std::string& path, const std::string& section, const std::string& key)
{
    return ReadProfileWithOverride(path, kKeyMapOverride, section, key);
}

// The text after the last comma of a value; nothing when it has no comma.
std::optional<std::string_view> AfterLastComma(std::string_view v)
{
    std::size_t comma = v.rfind(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    return v.substr(comma + 1);
}

// The entry of one state record: code (second-last field) | code flags (last field).
std::optional<std::uint16_t> StateEntry(std::string_view v)
{
    // The record needs two commas. A lone comma at position 0 is refused here because last - 1
    // would wrap around and rfind would find the same comma again.
    std::size_t last = v.rfind(',');
    if (last == std::string_view::npos || last == 0)
        return std::nullopt;
    std::size_t secondLast = v.rfind(',', last - 1);
    if (secondLast == std::string_view::npos)
        return std::nullopt;
    std::uint32_t code = ParseHex(v.substr(secondLast + 1, last - secondLast - 1));
    std::uint32_t flags = ParseHex(v.substr(last + 1));
    // A code above 0xFEFF is dropped and only the flags stay. In the normal case "30,C3,100" gives
    // 0x100 | 0xC3 = 0x01C3.
    if (code > 0xFEFF)
        code = 0;
    return static_cast<std::uint16_t>((flags | code) & 0xFFFF);
}

// The key's own record supplies the table index, and three state records supply the entries. A
// missing or malformed record fails the whole map, but an index beyond the table is only skipped.
// On failure, entries already stored stay in the tables, so the caller must discard them.
bool ParseKeyEntries(const std::string& path, std::uint32_t key, std::span<std::uint16_t> tables[3])
{
    std::optional<std::string> rec = ReadMapValue(path, "KEYS", KeyRecordName(key));
    if (!rec)
        return false;
    std::optional<std::string_view> indexText = AfterLastComma(*rec);
    if (!indexText)
        return false;
    std::uint32_t index = ParseHex(*indexText);
    for (std::uint32_t state = 0; state < 3; ++state) {
        std::optional<std::string> v = ReadMapValue(path, "KEYS", KeyStateRecordName(key, state));
        std::optional<std::uint16_t> entry = v ? StateEntry(*v) : std::nullopt;
        if (!entry)
            return false;
        if (index < tables[state].size())
            tables[state][index] = *entry;
    }
    return true;
}

// Looks only for a dot in fourth place from the end: "host.map" counts as having an extension,
// "host.map1" does not and gets ".kmp" added.
bool EndsInExtension(const std::string& name)
{
    return name.size() >= 4 && name[name.size() - 4] == '.';
}

} // namespace

KeyTableSet::KeyTableSet(std::size_t entries)
{
    for (auto& t : tables)
        t.assign(entries, 0);
}

namespace {

// The 84-key and 102-key types have no tables of their own and use the 101-key ones.
bool Uses101Tables(std::int32_t type)
{
    return type == kKeyboard84 || type == kKeyboard101 || type == kKeyboard102;
}

} // namespace

KeyTableSet* KeyTranslationTables::Live(std::int32_t type)
{
    return Uses101Tables(type) ? &live101 : type == kKeyboard122 ? &live122 : nullptr;
}

const KeyTableSet* KeyTranslationTables::Defaults(std::int32_t type) const
{
    return Uses101Tables(type) ? &default101 : type == kKeyboard122 ? &default122 : nullptr;
}

// Serves only the two types that own tables; others, the 84-key and 102-key types included, get an
// empty set.
KeyTableSet BuiltInKeyTables(std::int32_t type)
{
    if (type == kKeyboard101)
        return BuiltIn101();
    if (type == kKeyboard122)
        return BuiltIn122();
    return KeyTableSet();
}

int TranslateKey(std::uint8_t virtualKey, std::uint32_t keyFlags, bool modifierDown, std::uint8_t modifierKey)
{
    std::uint32_t scan = keyFlags & 0x1FF;
    // The extended bit is still in `scan` here, so left Ctrl (0x1D) stops while right Ctrl (0x11D)
    // goes on to the tables, where it can act as Enter.
    if (IsModifierScanCode(scan))
        return virtualKey;
    const KeyTableSet* set = KeyTables.Live(Wnd.nKeyboardType);
    if (!set)
        return virtualKey;
    // The 101-key index keeps the extended bit, and with Num Lock on, keypad 7 moves from 0x47 to
    // 0x67. The 122-key index is the low byte alone, which can exceed its 128 entries; the size
    // check below catches that.
    std::uint32_t index = scan;
    if (Wnd.nKeyboardType == kKeyboard122)
        index = keyFlags & 0xFF;
    else if (KeyState.bNumLockOn && IsNumLockKeypadKey(virtualKey))
        index += kNumLockIndexOffset;
    const std::vector<std::uint16_t>* table = ChooseTable(*set, modifierDown, modifierKey);
    if (!table || index >= table->size())
        return virtualKey;
    std::uint16_t entry = (*table)[index];
    if (entry == 0 || entry == 0xFFFF)
        return virtualKey;
    // The flags in the high byte are dropped: 0x01C3 returns 0xC3.
    return entry & 0xFF;
}

int ParseKeyMapFile(const std::string& path, std::span<std::uint16_t> normal, std::span<std::uint16_t> shift,
                    std::span<std::uint16_t> ctrl)
{
    std::span<std::uint16_t> tables[3] = {normal, shift, ctrl};
    for (auto& t : tables)
        std::fill(t.begin(), t.end(), 0);
    std::optional<std::string> keys = ReadMapValue(path, "KeysGeneral", "Keys");
    if (!keys)
        return 0;
    // Each key takes four reads, and each read opens the file again. A count of 0 succeeds and
    // leaves the tables cleared, so no key is translated.
    std::uint32_t count = ParseCount(*keys);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!ParseKeyEntries(path, i, tables))
            return 0;
    return 1;
}

std::string KeyMapPath(const std::string& folder, const std::string& mapName)
{
    return folder + (EndsInExtension(mapName) ? mapName : mapName + ".kmp");
}

int LoadKeyboardMap(bool reset)
{
    // Refills the sets of both types, whatever the current type is, and drops a loaded map.
    if (reset) {
        KeyTables.live101 = KeyTables.default101 = BuiltIn101();
        KeyTables.live122 = KeyTables.default122 = BuiltIn122();
        return 1;
    }
    KeyTableSet* live = KeyTables.Live(Wnd.nKeyboardType);
    if (!live)
        return 1;
    if (Wnd.szCurrentKeyMap[0] == '\0') {
        *live = *KeyTables.Defaults(Wnd.nKeyboardType);
        return 1;
    }
    // Sized like the live set, because the parser checks indexes against this size and the move
    // below hands these vectors over to the live set.
    KeyTableSet scratch(live->Entries());
    std::string path = KeyMapPath(Wnd.szKeyMapDir, Wnd.szCurrentKeyMap);
    if (!ParseKeyMapFile(path, scratch.tables[0], scratch.tables[1], scratch.tables[2]))
        return 0;
    *live = std::move(scratch);
    return 1;
}

void GetKeyboardMapDir()
{
    std::string fallback = JoinPath(Wnd.strUserDir, LoadResString(kKeyMapFolderString).value_or(std::string()));
    std::string dir = NativePath(
        ReadProfileWithOverride(Wnd.szSessionFile, kSessionOverride, "Keyboard", "KeyboardMapFilePath")
            .value_or(fallback));
    // Only a leading "./" is taken as relative to the user folder: "./maps" becomes "maps" joined
    // to Wnd.strUserDir.
    if (dir.rfind("./", 0) == 0)
        dir = JoinPath(Wnd.strUserDir, dir.substr(2));
    // An empty setting counts as none; it also has to be replaced before back() is called on it.
    if (dir.empty())
        dir = fallback;
    // KeyMapPath puts folder and name together without a separator, so the slash must be here.
    if (dir.back() != '/')
        dir += '/';
    SetText(Wnd.szKeyMapDir, dir);
}
