// Key translation by scan code: three live tables (no modifier, Shift, Ctrl) per translating
// keyboard type (the 84-key and 102-key types use the 101-key ones) turn a key into a
// virtual-key code or a 3270 function code. The tables start as built-in defaults and are
// replaced as a whole by a keyboard-map file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum KeyboardType : std::int32_t { kKeyboard84 = 0, kKeyboard101 = 1, kKeyboard102 = 2, kKeyboard122 = 3 };

inline constexpr std::size_t kKeyTable101Entries = 384;
inline constexpr std::size_t kKeyTable122Entries = 128;
// Added to the index of keypad digits and the decimal point while Num Lock is on.
inline constexpr std::uint32_t kNumLockIndexOffset = 32;

enum KeyTableIndex { kTableNormal = 0, kTableShift = 1, kTableCtrl = 2 };

// An entry holds the code in its low byte and flags in its high byte; 0 and 0xFFFF mean
// that the key is not mapped.
struct KeyTableSet {
    std::vector<std::uint16_t> tables[3];
    explicit KeyTableSet(std::size_t entries = 0);
    std::size_t Entries() const { return tables[0].size(); }
    bool operator==(const KeyTableSet&) const = default;
};

struct KeyTranslationTables {
    KeyTableSet live101{kKeyTable101Entries};
    KeyTableSet live122{kKeyTable122Entries};
    KeyTableSet default101{kKeyTable101Entries};
    KeyTableSet default122{kKeyTable122Entries};

    // The live or default set of a keyboard type (84 and 102 keys use the 101-key set); null
    // for an unknown type.
    KeyTableSet* Live(std::int32_t type);
    const KeyTableSet* Defaults(std::int32_t type) const;
};

extern KeyTranslationTables KeyTables;

// The built-in tables of a translating keyboard type.
KeyTableSet BuiltInKeyTables(std::int32_t type);

// The translated code of a key, or `virtualKey` when the key is not mapped. `keyFlags` holds
// the scan code with the extended bit as 0x100; the modifier is VK_SHIFT or VK_CONTROL.
// Num Lock comes from the keyboard state.
int TranslateKey(std::uint8_t virtualKey, std::uint32_t keyFlags, bool modifierDown, std::uint8_t modifierKey);

// Reads a keyboard map into the three tables (each of the same size): 1 when the whole map
// was read, 0 otherwise. The tables are cleared first; entries whose index lies beyond the
// tables are skipped.
int ParseKeyMapFile(const std::string& path, std::span<std::uint16_t> normal, std::span<std::uint16_t> shift,
                    std::span<std::uint16_t> ctrl);

// With `reset`, fills the live tables and their default copies with the built-in tables.
// Without, loads the session's map (Wnd.szCurrentKeyMap in Wnd.szKeyMapDir) over the live
// tables of the current type, or restores the defaults when no map is named. 1 on success;
// a map that cannot be read completely leaves the live tables as they were and gives 0.
int LoadKeyboardMap(bool reset);

// The path of a map name in the map folder: ".kmp" is appended unless the name already ends
// in a three-letter extension.
std::string KeyMapPath(const std::string& folder, const std::string& mapName);

// Sets Wnd.szKeyMapDir from [Keyboard] "KeyboardMapFilePath" of the session file.
void GetKeyboardMapDir();
