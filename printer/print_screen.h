// Print screen to a file: the presentation space row by row (only the rows of a marked
// selection, blank outside its columns), one byte per cell and CR LF after each row; field
// attributes, non-display cells and nulls are blanks, graphic-set cells their substitutes.
#pragma once

#include <string>

// The screen as it is printed; the caller holds the host-update lock.
std::string PrintScreenText();
// Writes it to [PrintScreen] FileName (appended when Append is on; a relative name is in the
// user folder). A file that cannot be opened is reported; false then.
bool PrintScreenToFile();
