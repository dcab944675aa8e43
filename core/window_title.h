// The main window's title: the product name, " Printer" for printer sessions, " - " and the
// session file's name without its extension, and " *" while the configuration is modified.
#pragma once

#include <string>

// A caller-given title replaces all but the " *" (cut to 62 characters).
void SetCustomTitle(const std::string& title);
void ClearCustomTitle();

std::string WindowTitle();

// Recomputes the title and sets it on the main window.
void UpdateWindowTitle();

// The configuration is modified: the flag is set and the title shows it.
void MarkConfigurationModified();
