// Keystroke interception for a WinHLLAPI client: keys and characters the user types are
// queued as keystroke texts for Get Key and Post Intercept Status instead of being run.
#pragma once

#include <cstdint>

// The key-down path's translated code; true when the key was taken.
bool InterceptKey(std::uint8_t code);
// A character typed by the user; true when it was taken.
bool InterceptChar(std::uint8_t ch);
