// Keys and characters typed in NVT mode, sent to the host as ANSI sequences.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kNvtShift = 16; // the modifier value of the Shift key

// The bytes a virtual key sends in NVT mode (empty for a key that sends nothing).
std::string AnsiKeySequence(unsigned virtualKey, int modifier);

// Sends a key's sequence through the current TN3270 session.
void SendANSIKey(unsigned virtualKey, int modifier);
// Sends one character; backspace goes as DEL (7F).
void SendANSIChar(char ch);
