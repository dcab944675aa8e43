// The hot-spot dialogs' decisions without widgets: the list's cells, duplicate triggers,
// set names, the set chosen after a delete, the enabling of the set and list controls, and
// the key mnemonics of the edit dialog's key menu.
#pragma once

#include "terminal/hot_spots.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The built-in default set, parsed: 93 key-string definitions in their listed order.
std::vector<CHotSpotDef> DefaultHotSpotSet();

// The seven cells of a definition's list row: trigger, "KEY"/"MACRO"/"APP", action text,
// then "Y" or "N" for match case, blank before, blank after and listed positions only.
std::array<std::string, 7> HotSpotRowCells(const CHotSpotDef& def);

enum class HotSpotDuplicate { None = 0, Exact = 1, OtherCase = 2 };
// A trigger against the working list, skipping the definition at `editing` (-1: none):
// equal ignoring case to one that ignores case → OtherCase; equal exactly to one that
// matches case → Exact.
HotSpotDuplicate FindHotSpotDuplicate(const std::vector<CHotSpotDef>& list, std::string_view text, int editing);

// The edit dialog's OK: the trigger and the text of the chosen kind must not be empty.
bool IsCompleteHotSpot(const CHotSpotDef& def);

enum class SetNameCheck {
    Accept,
    Invalid, // empty, a leading blank, "]", CR or LF: message 61240
    Replace, // an existing set other than the current one: ask message 61241
};
SetNameCheck CheckHotSpotSetName(std::string_view name, const std::vector<std::string>& existing,
                                 std::string_view current);
// The set name dialog's OK button: a name that is not empty and does not begin with a blank.
bool IsOfferableSetName(std::string_view name);

// The set current after deleting the entry `deleted` of `names` (the list before the
// delete): the entry before it, the second when it was the first, none when it was the only.
std::optional<std::string> SetAfterDelete(const std::vector<std::string>& names, std::size_t deleted);

// Whether the set list holds a set other than `defaultName` (else the built-in set is loaded).
bool HasOwnHotSpotSet(const std::vector<std::string>& names, std::string_view defaultName);

struct HotSpotEnabling {
    bool setsAndList = false;  // 5032, 5010, 5045, 5030, 5049, 5035, 5050, 5052
    bool deleteDef = false;    // 5043
    bool newSet = false;       // 5054, 5055
    bool setCommands = false;  // 5034, 5033, 5051, 5053
};
HotSpotEnabling HotSpotControls(bool useHotSpots, std::size_t rows, bool setCurrent);

// The mnemonic that a key-menu command (32780-32834) inserts; none for 32784 and others.
std::optional<std::string> KeyMenuMnemonic(unsigned command);
