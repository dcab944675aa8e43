// The text editor's knowledge of keys and functions: the PC-key table (72 rows, one column
// per state Normal, Shift, Ctrl holding the assigned function row) and the function table
// (42 rows, each with its code and its one place), with the virtual-key lookup.
#pragma once

#include <cstdint>

inline constexpr int kEditorPcKeyRows = 72;
inline constexpr int kEditorFunctionRows = 42;
inline constexpr int kEditorStates = 3; // Normal, Shift, Ctrl
inline constexpr int kEditorLastKeyRow = 71; // "Not assigned", closes every key list

// Column values besides function rows.
inline constexpr int kColumnNone = 0;
inline constexpr int kColumnNotAssignable = -1;
inline constexpr int kColumnEnd = -2;

struct EditorPcKeyRow {
    const char* pszName; // Latin-1: "\xA6" is the broken bar
    std::uint8_t vks[4]; // virtual-key codes that lead to the row, 0 ends the list
    int columns[kEditorStates];
};

struct EditorPlace {
    int nState = -1; // 0 Normal, 1 Shift, 2 Ctrl; -1: no place
    int nKeyRow = 0;
    bool operator==(const EditorPlace&) const = default;
};

struct EditorFunctionRow {
    const char* pszName;
    std::uint8_t nCode;
    EditorPlace initial;
};

extern const EditorPcKeyRow EditorPcKeyTable[kEditorPcKeyRows];
extern const EditorFunctionRow EditorFunctionTable[kEditorFunctionRows];

// The PC-key row that a default code leads to, or -1.
int PcKeyRowOfCode(std::uint32_t code);
// The function row whose code equals `code`, or 0 when none does.
int FunctionRowOfCode(std::uint32_t code);
