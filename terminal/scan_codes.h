// Linux key codes to the PC keyboard's scan codes, which keyboard maps and macro files hold
// (set 1 make codes, + 0x100 for the extended keys that send an E0 prefix).
#pragma once

#include <cstdint>

struct PcKey {
    std::uint16_t nScanCode = 0;  // 0: the key has no PC scan code
    std::uint8_t nVirtualKey = 0; // the key's virtual key on a US layout with Num Lock off
};

// The PC key of an evdev key code (linux/input-event-codes.h numbering).
PcKey EvdevToPcKey(std::uint32_t evdevCode);

// The PC key of an X11 key code, which is the evdev code + 8 on the X servers we run on.
PcKey X11KeycodeToPcKey(std::uint32_t x11Keycode);

// True for the keypad keys whose virtual key follows Num Lock (digits and the decimal point).
bool IsKeypadDigitScanCode(std::uint16_t scanCode);

// The virtual key a keypad digit or decimal point gives with Num Lock on.
std::uint8_t NumLockVirtualKey(std::uint16_t scanCode);
