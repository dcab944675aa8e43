// Administrator policy switches: one 32-bit value per command code, named after the
// command with the suffix "Disable", under two key places (LocalUser, then LocalMachine).
// Each store is asked alone: its LocalUser place when that key exists, else its
// LocalMachine place. A switch set in the machine store cannot be lifted by the user
// store: the user store may only add restrictions.
#pragma once

// The value name of a policy code; nullptr for a code that has none.
const char* PolicyValueName(int code);

// Whether the command of `code` is disabled: its value is non-zero in either store.
bool IsPolicyDisabled(int code);

// Explorer restrictions: 0 "NoRun", 1 "NoSaveSettings", 2 "NoSetTaskbar" (user root).
bool IsExplorerRestricted(int which);
