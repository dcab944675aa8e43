// Key names of key strings ("<Enter>", "<Pf3>") with the actions they run, looked up without
// regard to case. Names without an action are known but do nothing.
#pragma once

#include <cstddef>
#include <string_view>

struct KeyNameEntry {
    const char* name;
    void (*action)(); // nullptr: the key has no action
};

inline constexpr std::size_t kKeyNameCount = 54;
extern const KeyNameEntry KeyNameTable[kKeyNameCount];

// The entry of a name, found without regard to case; nullptr when the name is unknown.
const KeyNameEntry* FindKeyName(std::string_view name);
