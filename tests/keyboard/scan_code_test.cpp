/*
 * Checks the conversion of Linux evdev codes and X11 keycodes to PC scan codes and virtual keys,
 * along with the keypad helpers that work on the scan codes. The layout table is the reference for
 * the first two tests, which check its values and that none of them clash; the others bring short
 * lists of their own. No test needs any set-up or depends on another.
 */
#include "terminal/scan_codes.h"
#include "terminal/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

// evdev is the input and scan the expected result; name just labels a failure. The two numbers
// often agree, but not for Num Lock: its evdev code 69 is 0x45, yet its scan code is 0x145, while
// plain 0x45 belongs to Pause.
struct LayoutKey {
    const char* name;
    std::uint32_t evdev;
    std::uint16_t scan;
};

// Every key of the 101-key layout (and the three Windows keys of the 104-key one), with
// the PC set-1 make code and E0 as 0x100.
const LayoutKey kLayout[] = {
    {"Esc", 1, 0x01}, {"F1", 59, 0x3B}, {"F2", 60, 0x3C}, {"F3", 61, 0x3D}, {"F4", 62, 0x3E},
    {"F5", 63, 0x3F}, {"F6", 64, 0x40}, {"F7", 65, 0x41}, {"F8", 66, 0x42}, {"F9", 67, 0x43},
    {"F10", 68, 0x44}, {"F11", 87, 0x57}, {"F12", 88, 0x58},
    {"PrintScreen", 99, 0x137}, {"ScrollLock", 70, 0x46}, {"Pause", 119, 0x45},
    {"`", 41, 0x29}, {"1", 2, 0x02}, {"2", 3, 0x03}, {"3", 4, 0x04}, {"4", 5, 0x05},
    {"5", 6, 0x06}, {"6", 7, 0x07}, {"7", 8, 0x08}, {"8", 9, 0x09}, {"9", 10, 0x0A},
    {"0", 11, 0x0B}, {"-", 12, 0x0C}, {"=", 13, 0x0D}, {"Backspace", 14, 0x0E},
    {"Tab", 15, 0x0F}, {"Q", 16, 0x10}, {"W", 17, 0x11}, {"E", 18, 0x12}, {"R", 19, 0x13},
    {"T", 20, 0x14}, {"Y", 21, 0x15}, {"U", 22, 0x16}, {"I", 23, 0x17}, {"O", 24, 0x18},
    {"P", 25, 0x19}, {"[", 26, 0x1A}, {"]", 27, 0x1B}, {"\\", 43, 0x2B},
    {"CapsLock", 58, 0x3A}, {"A", 30, 0x1E}, {"S", 31, 0x1F}, {"D", 32, 0x20}, {"F", 33, 0x21},
    {"G", 34, 0x22}, {"H", 35, 0x23}, {"J", 36, 0x24}, {"K", 37, 0x25}, {"L", 38, 0x26},
    {";", 39, 0x27}, {"'", 40, 0x28}, {"Enter", 28, 0x1C},
    {"LeftShift", 42, 0x2A}, {"Z", 44, 0x2C}, {"X", 45, 0x2D}, {"C", 46, 0x2E}, {"V", 47, 0x2F},
    {"B", 48, 0x30}, {"N", 49, 0x31}, {"M", 50, 0x32}, {",", 51, 0x33}, {".", 52, 0x34},
    {"/", 53, 0x35}, {"RightShift", 54, 0x36},
    {"LeftCtrl", 29, 0x1D}, {"LeftAlt", 56, 0x38}, {"Space", 57, 0x39}, {"RightAlt", 100, 0x138},
    {"RightCtrl", 97, 0x11D}, {"LeftWin", 125, 0x15B}, {"RightWin", 126, 0x15C}, {"Menu", 127, 0x15D},
    {"Insert", 110, 0x152}, {"Home", 102, 0x147}, {"PageUp", 104, 0x149},
    {"Delete", 111, 0x153}, {"End", 107, 0x14F}, {"PageDown", 109, 0x151},
    {"Up", 103, 0x148}, {"Left", 105, 0x14B}, {"Down", 108, 0x150}, {"Right", 106, 0x14D},
    {"NumLock", 69, 0x145}, {"KP/", 98, 0x135}, {"KP*", 55, 0x37}, {"KP-", 74, 0x4A},
    {"KP7", 71, 0x47}, {"KP8", 72, 0x48}, {"KP9", 73, 0x49}, {"KP+", 78, 0x4E},
    {"KP4", 75, 0x4B}, {"KP5", 76, 0x4C}, {"KP6", 77, 0x4D},
    {"KP1", 79, 0x4F}, {"KP2", 80, 0x50}, {"KP3", 81, 0x51}, {"KPEnter", 96, 0x11C},
    {"KP0", 82, 0x52}, {"KP.", 83, 0x53},
};

TEST(ScanCodes, EveryLayoutKeyHasItsPcScanCode)
{
    for (const LayoutKey& k : kLayout) {
        EXPECT_EQ(EvdevToPcKey(k.evdev).nScanCode, k.scan) << k.name;
        // X11 keycodes on Linux are the evdev codes plus 8, so Esc is 1 in one and 9 in the other.
        EXPECT_EQ(X11KeycodeToPcKey(k.evdev + 8).nScanCode, k.scan) << k.name << " (X11)";
        EXPECT_NE(EvdevToPcKey(k.evdev).nVirtualKey, 0) << k.name;
    }
}

TEST(ScanCodes, NoTwoLayoutKeysShareAScanCode)
{
    for (const LayoutKey& a : kLayout) {
        for (const LayoutKey& b : kLayout) {
            // Compares addresses, not contents, so a key is skipped only against itself and a row
            // entered twice would still be reported. Without the extended bit, Enter (0x1C) and
            // keypad Enter (0x11C) would clash here.
            if (&a != &b) {
                EXPECT_NE(EvdevToPcKey(a.evdev).nScanCode, EvdevToPcKey(b.evdev).nScanCode)
                    << a.name << " and " << b.name;
            }
        }
    }
}

TEST(ScanCodes, VirtualKeysOfTheKeysThatDispatchByThem)
{
    // Different keys may share a virtual key: 28 and 96 are both Enter, and the scan code alone
    // tells them apart. Keypad keys get their meaning without Num Lock, so 72 (keypad 8) is VK_UP
    // and 76 (keypad 5) is VK_CLEAR.
    struct Case {
        std::uint32_t evdev;
        std::uint8_t vk;
    } cases[] = {
        {28, VK_RETURN}, {96, VK_RETURN}, {15, VK_TAB}, {14, VK_BACK}, {1, VK_ESCAPE},
        {103, VK_UP}, {72, VK_UP}, {102, VK_HOME}, {111, VK_DELETE}, {110, VK_INSERT},
        {69, VK_NUMLOCK}, {58, VK_CAPITAL}, {70, VK_SCROLL}, {119, VK_PAUSE}, {97, VK_CONTROL},
        {42, VK_SHIFT}, {59, VK_F1}, {88, VK_F12}, {30, 'A'}, {11, '0'}, {76, VK_CLEAR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvdevToPcKey(c.evdev).nVirtualKey, c.vk) << c.evdev;
}

TEST(ScanCodes, UnknownCodesHaveNoScanCode)
{
    // 255 and 256 lie on either side of the 8-bit limit and 100000 is far beyond it; large codes
    // must give 0 like any other unknown one.
    for (std::uint32_t code : {0u, 84u, 240u, 255u, 256u, 100000u})
        EXPECT_EQ(EvdevToPcKey(code).nScanCode, 0) << code;
    // 7 is below the X11 offset of 8, so an unsigned subtraction would wrap round to a huge code.
    // The result still has to be 0.
    EXPECT_EQ(X11KeycodeToPcKey(7).nScanCode, 0);
}

TEST(ScanCodes, KeypadDigitsFollowNumLock)
{
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {
        {0x52, VK_NUMPAD0}, {0x4F, VK_NUMPAD0 + 1}, {0x50, VK_NUMPAD0 + 2}, {0x51, VK_NUMPAD0 + 3},
        {0x4B, VK_NUMPAD0 + 4}, {0x4C, VK_NUMPAD0 + 5}, {0x4D, VK_NUMPAD0 + 6}, {0x47, VK_NUMPAD0 + 7},
        {0x48, VK_NUMPAD0 + 8}, {0x49, VK_NUMPAD9}, {0x53, VK_DECIMAL},
    };
    // NumLockVirtualKey supplies the other meaning of the keypad keys: scan 0x48 gives VK_NUMPAD0
    // + 8 here, where EvdevToPcKey gives VK_UP for the same key.
    for (auto [scan, vk] : cases) {
        EXPECT_TRUE(IsKeypadDigitScanCode(scan)) << scan;
        EXPECT_EQ(NumLockVirtualKey(scan), vk) << scan;
    }
    // 0x148 is cursor Up, which differs from keypad 8 just by the extended bit. 0x4A and 0x4E,
    // keypad minus and plus, lie between the digits, so a simple check for 0x47 to 0x53 would
    // wrongly accept them.
    for (std::uint16_t scan : {0x148, 0x4A, 0x4E, 0x11C, 0x02})
        EXPECT_FALSE(IsKeypadDigitScanCode(scan)) << scan;
}

} // namespace
