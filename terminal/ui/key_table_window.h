// The default keyboard table: a read-only text window of its own, one at a time, that never
// keeps the program running after the main window has closed.
#pragma once

// Command 32838: opens the window, or shows message 61416 when it is open already.
void OnDefaultKeyboardTable();
bool IsKeyboardTableOpen();
