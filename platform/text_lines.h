// Splitting text into lines.
#pragma once

#include <string>
#include <vector>

// The lines of `text`, split at LF with a CR before it removed; a final line end adds no
// empty line.
std::vector<std::string> SplitLines(const std::string& text);
