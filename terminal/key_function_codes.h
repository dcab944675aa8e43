// One-byte codes of the 3270 key actions. A translated key is either a virtual-key code used
// unchanged or one of these; keyboard-map files store them as current codes.
#pragma once

#include "terminal/virtual_keys.h"

#include <cstdint>

enum KeyFunctionCode : std::uint8_t {
    KFC_TAB = VK_TAB,
    KFC_CLEAR = VK_CLEAR,
    KFC_HOME = VK_HOME,
    KFC_LEFT = VK_LEFT,
    KFC_UP = VK_UP,
    KFC_RIGHT = VK_RIGHT,
    KFC_DOWN = VK_DOWN,
    KFC_INSERT = VK_INSERT,
    KFC_DELETE = VK_DELETE,
    KFC_PF1 = VK_F1,
    KFC_PF24 = VK_F24,
    KFC_PA2 = 0xC1,
    KFC_PA3 = 0xC2,
    KFC_RESET = 0xC3,
    KFC_BACKTAB = 0xC4,
    KFC_NEWLINE = 0xC5,
    KFC_SYSREQ = 0xC6,
    KFC_ATTN = 0xF6,
    KFC_ERASE_EOF = 0xF9,
    KFC_PA1 = 0xFD,
};
