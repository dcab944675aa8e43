// Named colour schemes in the user's "Colors.ini", one section per scheme, read with the
// administrator's "Colors override.ini" first.
#pragma once

#include "terminal/color_scheme.h"

#include <string>

// The key names of the 17 colour entries.
extern const char* const kColorEntryNames[kColorEntries];

std::string ColorsFilePath();
std::string ColorsOverridePath();

// 1 when the section exists and was read; 0 otherwise, the record then holding the
// built-in colours (or left untouched when the colour file cannot be opened).
int LoadColorScheme(const std::string& name, ColorScheme& scheme);

// 1 when the scheme's keys were written into the colour file, 0 when it could not be opened.
int SaveColorScheme(const std::string& name, const ColorScheme& scheme);
