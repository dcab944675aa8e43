// Keyboard input of the terminal view: key-down messages translated through the keyboard
// map and dispatched to the key actions, and the parallel character path. Keys typed while
// type-ahead is on wait in the ring until the type-ahead step runs them.
#pragma once

#include <cstdint>

// Where a dispatched key comes from.
enum KeySource : int { kSourceUser = 0, kSourceMacro = 1, kSourceTypeAhead = 2 };

// A key-down of the view: virtual key, repeat count and key flags (scan code, + 0x100 for an
// extended key). Shift and Ctrl come from the keyboard state. True when the key ran, or was
// queued as, a key action.
bool KeyDownEntry(std::uint8_t virtualKey, bool fromUser, std::uint16_t repeat, std::uint32_t keyFlags);

// Runs the action of a translated code; replayed characters (source 1 or 2, not a key) go to
// the character path. True when the code was handled as a key action.
bool KeyDownDispatch(std::uint8_t code, std::uint16_t repeat, std::uint32_t keyFlags, std::uint8_t modifier,
                     KeySource source, bool isKey, bool rightCtrl);

// True when the key is swallowed: queued for type-ahead, or refused while the keyboard is
// locked.
bool TypeAheadGate(std::uint8_t code, std::uint8_t modifier, std::uint16_t repeat, std::uint32_t keyFlags,
                   bool fromRing);

// The character message of the view.
void OnChar(std::uint8_t ch, std::uint16_t repeat, bool fromUser);
void ProcessChar(std::uint8_t ch, KeySource source);

// One type-ahead step: once the session is ready for input, the oldest queued key or
// character runs (after the unlock delay on TN3270 when it had to wait); otherwise the step
// is retried by the play-step timer. Does nothing while a macro plays or is recorded.
void PlayTypeAheadStep();

// The steps of the type-ahead ring and of macro playback share these: the session takes
// input now (keyboard free and no pending read, or an SNA session outside its bracket);
// a step put off re-runs from the play-step timer, and the first step after one that has
// something to play waits the unlock delay on TN3270, on that timer: true when it does.
bool SessionReadyForInput();
void PutOffStep(unsigned milliseconds);
bool WaitUnlockDelay(bool somethingToPlay);

// Whether a code has an action of its own in the dispatcher.
bool IsKeyActionCode(std::uint8_t code);
