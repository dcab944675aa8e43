// WinHLLAPI key mnemonics (an escape character and a code, "@E" for Enter) in both
// directions: Send Key's text turned into key strokes, and the keystroke texts that
// interception queues for a client ("M@3" for PF3, "Aa" for a typed a).
#pragma once

#include "automation/key_strokes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kDefaultHllapiEscape = '@';

// Plain characters become character strokes ("<" among them, never a key name); each
// mnemonic its key, the doubled escape character the escape character. nullopt when a
// mnemonic is not in the table.
std::optional<std::vector<KeyStroke>> HllapiSendKey(std::string_view text, char escape);

// The keystroke text of a translated key code, or "" when the key is not intercepted
// (unlisted, or not an AID key under the AID-only intercept).
std::string InterceptKeyText(std::uint8_t code, char escape, bool aidOnly);

// The keystroke text of a typed character, or "" when it is not intercepted.
std::string InterceptCharText(std::uint8_t ch, char escape, bool aidOnly);
