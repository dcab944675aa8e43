/*
 * Two constant tables and two linear searches tie PC keys to terminal functions. The tables refer
 * to each other by row number: a key's columns can hold rows of the function table, and a
 * function's place holds a state and a row of the key table. PcKeyRowOfCode and FunctionRowOfCode
 * turn the codes of a map file into those rows. Rows must therefore keep their position: inserting
 * or moving one changes what the numbers in the other table point to.
 */
#include "keymaps/editor_tables.h"

// Columns hold function rows of EditorFunctionTable.
const EditorPcKeyRow EditorPcKeyTable[kEditorPcKeyRows] = {
    {"Not assigned", {}, {kColumnNone, kColumnNone, kColumnNone}}, // 0
    {"Escape", {0x0C,0x1B,0xC3,0xF6}, {1, kColumnNone, 2}}, // 1
    {"F1", {0x70,0x7C}, {12, 24, kColumnNone}}, // 2
    {"F2", {0x71,0x7D}, {13, 25, kColumnNone}}, // 3
    {"F3", {0x72,0x7E}, {14, 26, kColumnNone}}, // 4
    {"F4", {0x73,0x7F}, {15, 27, kColumnNone}}, // 5
    {"F5", {0x74,0x80}, {16, 28, kColumnNone}}, // 6
    {"F6", {0x75,0x81}, {17, 29, kColumnNone}}, // 7
    {"F7", {0x76,0x82}, {18, 30, kColumnNone}}, // 8
    {"F8", {0x77,0x83}, {19, 31, kColumnNone}}, // 9
    {"F9", {0x78,0x84}, {20, 32, kColumnNone}}, // 10
    {"F10", {0x79,0x85}, {21, 33, kColumnNone}}, // 11
    {"F11", {0x7A,0x86}, {22, 34, kColumnNone}}, // 12
    {"F12", {0x7B,0x87}, {23, 35, kColumnNone}}, // 13
    {"Pause", {0x13,0xC6}, {3, kColumnNone, 4}}, // 14
    {"~ \xA6 `", {0xC0}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 15
    {"1", {0x31}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 16
    {"2", {0x32}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 17
    {"3", {0x33}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 18
    {"4", {0x34}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 19
    {"5", {0x35}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 20
    {"6", {0x36}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 21
    {"7", {0x37}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 22
    {"8", {0x38}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 23
    {"9", {0x39}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 24
    {"0", {0x30}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 25
    {"_ \xA6 -", {0xBD}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 26
    {"+ \xA6 =", {0xBB}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 27
    {"Insert", {0x2D}, {5, kColumnNone, kColumnNone}}, // 28
    {"Home", {0x24}, {6, kColumnNone, kColumnNone}}, // 29
    {"PgUp", {0x21,0xFD}, {36, kColumnNone, kColumnNone}}, // 30
    {"Tab", {0x09,0xC4}, {kColumnNotAssignable, 31, kColumnNone}}, // 31
    {"Q", {0x51}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 32
    {"W", {0x57}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 33
    {"E", {0x45}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 34
    {"R", {0x52}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 35
    {"T", {0x54}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 36
    {"Y", {0x59}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 37
    {"U", {0x55}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 38
    {"I", {0x49}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 39
    {"O", {0x4F}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 40
    {"P", {0x50}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 41
    {"{ \xA6 [", {0xDB}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 42
    {"} \xA6 ]", {0xDD}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 43
    {"| \xA6 \\", {0xDC}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 44
    {"Delete", {0x2E}, {8, kColumnNone, kColumnNone}}, // 45
    {"End", {0x23,0xF9}, {9, kColumnNone, kColumnNone}}, // 46
    {"PgDn", {0x22,0xC1,0xC2}, {37, 38, kColumnNone}}, // 47
    {"A", {0x41}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 48
    {"S", {0x53}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 49
    {"D", {0x44}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 50
    {"F", {0x46}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 51
    {"G", {0x47}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 52
    {"H", {0x48}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 53
    {"J", {0x4A}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 54
    {"K", {0x4B}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 55
    {"L", {0x4C}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 56
    {": \xA6 ;", {0xBA}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 57
    {"\" \xA6 '", {0xDE}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 58
    {"Right Ctrl", {0xA3,0xC5}, {11, kColumnNotAssignable, kColumnNotAssignable}}, // 59
    {"Z", {0x5A}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 60
    {"X", {0x58}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 61
    {"C", {0x43}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 62
    {"V", {0x56}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 63
    {"B", {0x42}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 64
    {"N", {0x4E}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 65
    {"M", {0x4D}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 66
    {"< \xA6 ,", {0xBC}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 67
    {"> \xA6 .", {0xBE}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 68
    {"? \xA6 /", {0xBF}, {kColumnNotAssignable, kColumnNotAssignable, kColumnNone}}, // 69
    {"Enter", {0x0D}, {10, 11, kColumnNone}}, // 70
    {"Not assigned", {}, {kColumnEnd, kColumnEnd, kColumnEnd}}, // 71
};

// Each row gives a function's code and its initial place as state and key row. PF13 has {1, 2}:
// Shift with key row 2, F1, whose Shift column holds 24, the row of PF13. Row 0 and the last three
// rows have an empty place, which becomes state -1 by the defaults of EditorPlace, so those
// functions start on no key. Codes must stay unique, because FunctionRowOfCode returns the first
// match and would not find a second row with the same code.
const EditorFunctionRow EditorFunctionTable[kEditorFunctionRows] = {
    {"Not assigned", 0x00, {}}, // 0
    {"Reset", 0xC3, {0, 1}}, // 1
    {"Attn", 0xF6, {2, 1}}, // 2
    {"Clear", 0x0C, {0, 14}}, // 3
    {"SysReq", 0xC6, {2, 14}}, // 4
    {"Ins", 0x2D, {0, 28}}, // 5
    {"Home", 0x24, {0, 29}}, // 6
    {"Bk Tab", 0xC4, {1, 31}}, // 7
    {"Del", 0x2E, {0, 45}}, // 8
    {"ErsEof", 0xF9, {0, 46}}, // 9
    {"Enter", 0x0D, {0, 70}}, // 10
    {"NewLine", 0xC5, {0, 59}}, // 11
    {"PF1", 0x70, {0, 2}}, // 12
    {"PF2", 0x71, {0, 3}}, // 13
    {"PF3", 0x72, {0, 4}}, // 14
    {"PF4", 0x73, {0, 5}}, // 15
    {"PF5", 0x74, {0, 6}}, // 16
    {"PF6", 0x75, {0, 7}}, // 17
    {"PF7", 0x76, {0, 8}}, // 18
    {"PF8", 0x77, {0, 9}}, // 19
    {"PF9", 0x78, {0, 10}}, // 20
    {"PF10", 0x79, {0, 11}}, // 21
    {"PF11", 0x7A, {0, 12}}, // 22
    {"PF12", 0x7B, {0, 13}}, // 23
    {"PF13", 0x7C, {1, 2}}, // 24
    {"PF14", 0x7D, {1, 3}}, // 25
    {"PF15", 0x7E, {1, 4}}, // 26
    {"PF16", 0x7F, {1, 5}}, // 27
    {"PF17", 0x80, {1, 6}}, // 28
    {"PF18", 0x81, {1, 7}}, // 29
    {"PF19", 0x82, {1, 8}}, // 30
    {"PF20", 0x83, {1, 9}}, // 31
    {"PF21", 0x84, {1, 10}}, // 32
    {"PF22", 0x85, {1, 11}}, // 33
    {"PF23", 0x86, {1, 12}}, // 34
    {"PF24", 0x87, {1, 13}}, // 35
    {"PA1", 0xFD, {0, 30}}, // 36
    {"PA2", 0xC1, {0, 47}}, // 37
    {"PA3", 0xC2, {1, 47}}, // 38
    {"\xA2", 0xC7, {}}, // 39
    {"|", 0xC8, {}}, // 40
    {"\xAC", 0xC9, {}}, // 41
};

// Goes through the vks lists in table order and returns the first row that holds the code. Several
// codes can lead to one key: 0x70 and 0x7C both give row 2, F1, and 0x22, 0xC1 and 0xC2 give row
// 47, PgDn. A code entered in two rows would lead to the upper one, so a new code must not be in
// the table already.
int PcKeyRowOfCode(std::uint32_t code)
{
    // Zero fills the unused places of a list and the entries are single bytes, so neither 0 nor a
    // code above 0xFF can name a key. A caller must translate a wider code first, as TableCode in
    // the map editor does for the right Ctrl.
    if (code == 0 || code > 0xFF)
        return -1;
    // Row 0 and the closing row 71 are placeholders with empty lists; the loop runs from 1 to 70
    // and cannot return either.
    for (int row = 1; row < kEditorLastKeyRow; ++row)
        for (std::uint8_t vk : EditorPcKeyTable[row].vks)
            if (vk != 0 && vk == code)
                return row;
    // Failure is -1 because 0 is a valid row number; callers must test for it before they index a
    // table.
    return -1;
}

// Compares the code with nCode only, not with the key a function sits on: 0xC4 gives row 7, Bk
// Tab, wherever that function is assigned. As nCode is one byte, a code above 0xFF matches no row.
int FunctionRowOfCode(std::uint32_t code)
{
    for (int row = 1; row < kEditorFunctionRows; ++row)
        if (EditorFunctionTable[row].nCode == code)
            return row;
    // Row 0 is "Not assigned" and has the same value as kColumnNone, so LoadMap can store the
    // result in a column without a test.
    return 0;
}
