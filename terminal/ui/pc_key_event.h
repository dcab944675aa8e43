// Qt key events as the PC keyboard messages the keyboard code expects: the key's virtual key
// and scan-code flags for the key-down path, and the characters that the Windows character
// message would bring for the character path.
#pragma once

#include <QKeyEvent>

#include <cstdint>
#include <string>

struct PcKeyEvent {
    std::uint8_t nVirtualKey = 0;
    std::uint32_t nKeyFlags = 0; // scan code, + 0x100 for an extended key; 0 when unknown
    bool bShift = false;
    bool bCtrl = false;
    bool bAlt = false;
    bool bNumLockOn = false; // known only from keypad digits; otherwise false
    bool bKeypadDigit = false;
};

// The PC key of a Qt key event: by its native X11 key code, or, where the platform gives
// none, by its Qt key.
PcKeyEvent PcKeyFromQt(const QKeyEvent& event);

// The characters (PC bytes) of the event as the character message would bring them:
// carriage return for Enter (line feed with Ctrl), backspace, tab and escape as their
// control codes, printable Latin-1 text; nothing for Delete, cursor or function keys, for
// Alt combinations or for characters the PC byte cannot hold.
std::string PcCharsFromQt(const QKeyEvent& event);
