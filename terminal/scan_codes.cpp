/*
 * Translates Linux and X11 key codes to PC scan codes and virtual keys through a table built at
 * compile time from kKeys. X11 codes are shifted to evdev numbering and take the same lookup. A
 * second group of functions starts from the scan code alone and gives the keypad's Num Lock
 * meaning. There is no changing state, so calls need no order or lock.
 */
#include "terminal/scan_codes.h"

#include "terminal/virtual_keys.h"

#include <array>

namespace {

// One row of the source list; BuildTable places it by nEvdev, so the order of rows is free, but of
// two rows with the same code the later one wins.
struct EvdevKey {
    std::uint16_t nEvdev;
    std::uint16_t nScanCode;
    std::uint8_t nVirtualKey;
};

// Main block and function keys send the evdev code as their scan code; the cursor block,
// keypad Enter and divide, right Ctrl and Alt, Num Lock and the Windows keys are extended.
// Pause sends 0x45 without the extended bit (its E1 prefix is not kept); Num Lock is 0x145.
constexpr EvdevKey kKeys[] = {
    {1, 0x01, VK_ESCAPE},
    {2, 0x02, '1'}, {3, 0x03, '2'}, {4, 0x04, '3'}, {5, 0x05, '4'}, {6, 0x06, '5'},
    {7, 0x07, '6'}, {8, 0x08, '7'}, {9, 0x09, '8'}, {10, 0x0A, '9'}, {11, 0x0B, '0'},
    {12, 0x0C, VK_OEM_MINUS}, {13, 0x0D, VK_OEM_PLUS}, {14, 0x0E, VK_BACK}, {15, 0x0F, VK_TAB},
    {16, 0x10, 'Q'}, {17, 0x11, 'W'}, {18, 0x12, 'E'}, {19, 0x13, 'R'}, {20, 0x14, 'T'},
    {21, 0x15, 'Y'}, {22, 0x16, 'U'}, {23, 0x17, 'I'}, {24, 0x18, 'O'}, {25, 0x19, 'P'},
    {26, 0x1A, VK_OEM_4}, {27, 0x1B, VK_OEM_6}, {28, 0x1C, VK_RETURN}, {29, 0x1D, VK_CONTROL},
    {30, 0x1E, 'A'}, {31, 0x1F, 'S'}, {32, 0x20, 'D'}, {33, 0x21, 'F'}, {34, 0x22, 'G'},
    {35, 0x23, 'H'}, {36, 0x24, 'J'}, {37, 0x25, 'K'}, {38, 0x26, 'L'},
    {39, 0x27, VK_OEM_1}, {40, 0x28, VK_OEM_7}, {41, 0x29, VK_OEM_3}, {42, 0x2A, VK_SHIFT},
    {43, 0x2B, VK_OEM_5},
    {44, 0x2C, 'Z'}, {45, 0x2D, 'X'}, {46, 0x2E, 'C'}, {47, 0x2F, 'V'}, {48, 0x30, 'B'},
    {49, 0x31, 'N'}, {50, 0x32, 'M'},
    {51, 0x33, VK_OEM_COMMA}, {52, 0x34, VK_OEM_PERIOD}, {53, 0x35, VK_OEM_2}, {54, 0x36, VK_SHIFT},
    {55, 0x37, VK_MULTIPLY}, {56, 0x38, VK_MENU}, {57, 0x39, VK_SPACE}, {58, 0x3A, VK_CAPITAL},
    {59, 0x3B, VK_F1}, {60, 0x3C, VK_F1 + 1}, {61, 0x3D, VK_F1 + 2}, {62, 0x3E, VK_F1 + 3},
    {63, 0x3F, VK_F1 + 4}, {64, 0x40, VK_F1 + 5}, {65, 0x41, VK_F1 + 6}, {66, 0x42, VK_F1 + 7},
    {67, 0x43, VK_F1 + 8}, {68, 0x44, VK_F1 + 9},
    {69, 0x145, VK_NUMLOCK}, {70, 0x46, VK_SCROLL},
    {71, 0x47, VK_HOME}, {72, 0x48, VK_UP}, {73, 0x49, VK_PRIOR}, {74, 0x4A, VK_SUBTRACT},
    {75, 0x4B, VK_LEFT}, {76, 0x4C, VK_CLEAR}, {77, 0x4D, VK_RIGHT}, {78, 0x4E, VK_ADD},
    {79, 0x4F, VK_END}, {80, 0x50, VK_DOWN}, {81, 0x51, VK_NEXT}, {82, 0x52, VK_INSERT},
    {83, 0x53, VK_DELETE},
    {86, 0x56, VK_OEM_102}, {87, 0x57, VK_F1 + 10}, {88, 0x58, VK_F12},
    {96, 0x11C, VK_RETURN}, {97, 0x11D, VK_CONTROL}, {98, 0x135, VK_DIVIDE},
    {99, 0x137, VK_SNAPSHOT}, {100, 0x138, VK_MENU},
    {102, 0x147, VK_HOME}, {103, 0x148, VK_UP}, {104, 0x149, VK_PRIOR}, {105, 0x14B, VK_LEFT},
    {106, 0x14D, VK_RIGHT}, {107, 0x14F, VK_END}, {108, 0x150, VK_DOWN}, {109, 0x151, VK_NEXT},
    {110, 0x152, VK_INSERT}, {111, 0x153, VK_DELETE},
    {119, 0x45, VK_PAUSE},
    {125, 0x15B, VK_LWIN}, {126, 0x15C, VK_RWIN}, {127, 0x15D, VK_APPS},
    {183, 0x64, VK_F13}, {184, 0x65, VK_F13 + 1}, {185, 0x66, VK_F13 + 2}, {186, 0x67, VK_F13 + 3},
    {187, 0x68, VK_F13 + 4}, {188, 0x69, VK_F13 + 5}, {189, 0x6A, VK_F13 + 6}, {190, 0x6B, VK_F13 + 7},
    {191, 0x6C, VK_F13 + 8}, {192, 0x6D, VK_F13 + 9}, {193, 0x6E, VK_F13 + 10}, {194, 0x76, VK_F24},
};

// Has to exceed the highest nEvdev in kKeys, now 194.
constexpr std::size_t kEvdevLimit = 256;

constexpr std::array<PcKey, kEvdevLimit> BuildTable()
{
    // Codes without a row, such as 84, keep a zero PcKey, which callers read as "no scan code".
    std::array<PcKey, kEvdevLimit> t{};
    // An nEvdev of 256 or more would index past the array, which is an error in constant
    // evaluation, so such a row stops the build.
    for (const EvdevKey& k : kKeys)
        t[k.nEvdev] = PcKey{k.nScanCode, k.nVirtualKey};
    return t;
}

constexpr std::array<PcKey, kEvdevLimit> kTable = BuildTable();

// The index is the digit: element 7 holds 0x47, the keypad key that is Home with Num Lock off.
constexpr std::uint16_t kKeypadDigits[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
constexpr std::uint16_t kKeypadDecimal = 0x53;

} // namespace

PcKey EvdevToPcKey(std::uint32_t evdevCode)
{
    // The code is unsigned, so this one test covers the whole range; larger codes give an empty
    // key.
    return evdevCode < kEvdevLimit ? kTable[evdevCode] : PcKey{};
}

PcKey X11KeycodeToPcKey(std::uint32_t x11Keycode)
{
    // X11 code 38 becomes evdev 30, the A key. Codes below 8 have no evdev counterpart and give an
    // empty key.
    return x11Keycode >= 8 ? EvdevToPcKey(x11Keycode - 8) : PcKey{};
}

bool IsKeypadDigitScanCode(std::uint16_t scanCode)
{
    // Works because 0 is returned only for other keys; the keypad virtual keys are all nonzero.
    return NumLockVirtualKey(scanCode) != 0;
}

std::uint8_t NumLockVirtualKey(std::uint16_t scanCode)
{
    if (scanCode == kKeypadDecimal)
        return VK_DECIMAL;
    // 0x4C sits at index 5 and gives VK_NUMPAD0 + 5. The separate Home key sends 0x147, matches no
    // element and so never turns into a digit.
    for (std::uint8_t digit = 0; digit < 10; ++digit)
        if (kKeypadDigits[digit] == scanCode)
            return static_cast<std::uint8_t>(VK_NUMPAD0 + digit);
    return 0;
}
