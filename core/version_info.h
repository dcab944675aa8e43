// The version block of the resource file (version.txt: lines "Name=Value").
#pragma once

#include <string>

extern std::string szProductTitle;    // ProductName of the block, a blank, string 61286
extern std::string szProductVersion;  // header of the diagnostic log, [Version] Version
extern std::string szLegalCopyright;
extern std::string szLegalTrademarks;

// Reads the block once per run; later calls return true at once. A resource file without
// a version block shows error 10911 and returns false, and the next call tries again.
bool ReadVersionInfo();
