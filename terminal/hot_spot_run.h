// Running a hot-spot button: key strings typed stroke by stroke, waiting for the keyboard
// between an AID and what follows, and macros played by name. Opening files is the UI's.
#pragma once

#include <string_view>

// Starts typing a key string (characters and "<Key>" names; characters are offered to
// keystroke interception first); true when strokes still wait for the session to take
// input again, to be typed by ContinueHotSpotKeys.
bool StartHotSpotKeys(std::string_view keys);
// Types the waiting strokes while the session takes input; true while some still wait.
bool ContinueHotSpotKeys();
// Drops what still waits (a disconnect, a new hot spot).
void CancelHotSpotKeys();
