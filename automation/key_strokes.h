// Key strings typed by programs: plain characters mixed with key names in angle brackets
// ("<Enter>", "<Pf3>"), parsed into strokes and typed on the user-interface thread.
#pragma once

#include "terminal/key_names.h"

#include <cstdint>
#include <string_view>
#include <vector>

// One character or one named key.
struct KeyStroke {
    const KeyNameEntry* key = nullptr; // nullptr: the character
    std::uint8_t ch = 0;

    bool operator==(const KeyStroke&) const = default;
};

inline KeyStroke CharStroke(std::uint8_t ch) { return {nullptr, ch}; }

// With key names, a name in angle brackets shorter than 20 characters is looked up without
// regard to case and becomes its key; unknown or longer names give nothing; a "<" without a
// ">" after it is a character. Without key names every character is a character.
std::vector<KeyStroke> ParseKeyString(std::string_view text, bool keyNames);

// Types the strokes in order. Keys run their action (which holds the host-update lock);
// characters go through the character path as program input, or with `dataEntry` straight
// to data entry at the cursor as replayed characters. Neither is offered to keystroke
// interception nor queued for type-ahead, so characters and keys keep their order.
// Returns the number of characters that data entry stored.
int TypeKeyStrokes(const std::vector<KeyStroke>& strokes, bool dataEntry);

// ParseKeyString then TypeKeyStrokes (key names on: the character path; off: data entry).
int SendKeyString(std::string_view text, bool keyNames);
