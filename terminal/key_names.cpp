/*
 * Maps the names used in key strings to the functions that run them. FindKeyName walks the one
 * constant table from the start and returns a pointer into it, which stays valid for the whole
 * run. An unknown name gives nullptr, while a known name may still carry a null action, so a
 * caller has to test both before it calls.
 */
#include "terminal/key_names.h"

#include "terminal/key_actions.h"

#include <strings.h>

const KeyNameEntry KeyNameTable[kKeyNameCount] = {
    {"Attn", Kbd_Attention}, {"BackSpace", Kbd_BackSpace}, {"BackTab", Kbd_BackTab},
    {"CapsLock", nullptr}, {"Clear", Kbd_Clear}, {"Down", Kbd_Down}, {"Left", Kbd_Left},
    {"Left2", nullptr}, {"Right", Kbd_Right}, {"Right2", nullptr}, {"CursorSelect", nullptr},
    {"Up", Kbd_Up}, {"Delete", Kbd_Delete}, {"Dup", nullptr}, {"Enter", Kbd_Enter},
    {"EraseEOF", Kbd_EraseEOF}, {"EraseInput", nullptr}, {"FieldMark", nullptr}, {"Home", Kbd_Home},
    {"Insert", Kbd_Insert}, {"NewLine", Kbd_NewLine}, {"PenSel", nullptr}, {"Print", nullptr},
    {"Reset", Kbd_Reset}, {"ShiftOn", nullptr}, {"SysReq", Kbd_SysReq}, {"Tab", Kbd_Tab},
    {"Pa1", Kbd_PA1}, {"Pa2", Kbd_PA2}, {"Pa3", Kbd_PA3},
    {"Pf1", Kbd_PF1}, {"Pf2", Kbd_PF2}, {"Pf3", Kbd_PF3}, {"Pf4", Kbd_PF4}, {"Pf5", Kbd_PF5},
    {"Pf6", Kbd_PF6}, {"Pf7", Kbd_PF7}, {"Pf8", Kbd_PF8}, {"Pf9", Kbd_PF9}, {"Pf10", Kbd_PF10},
    {"Pf11", Kbd_PF11}, {"Pf12", Kbd_PF12}, {"Pf13", Kbd_PF13}, {"Pf14", Kbd_PF14},
    {"Pf15", Kbd_PF15}, {"Pf16", Kbd_PF16}, {"Pf17", Kbd_PF17}, {"Pf18", Kbd_PF18},
    {"Pf19", Kbd_PF19}, {"Pf20", Kbd_PF20}, {"Pf21", Kbd_PF21}, {"Pf22", Kbd_PF22},
    {"Pf23", Kbd_PF23}, {"Pf24", Kbd_PF24},
};

const KeyNameEntry* FindKeyName(std::string_view name)
{
    // The lengths are compared first, so "Pf1" cannot match "Pf12" and strncasecmp stays within a
    // name that has no terminating zero.
    for (const KeyNameEntry& e : KeyNameTable)
        if (name.size() == std::char_traits<char>::length(e.name) &&
            strncasecmp(name.data(), e.name, name.size()) == 0)
            return &e;
    return nullptr;
}
