// The messages of the configuration code: a string-table text with one path or name as its
// "%s" argument, shown as a box or, in the silent modes, written to the diagnostic log.
#pragma once

#include <string>

// The box's answer; IDNO when silent or when the string is missing.
int ConfigMessage(unsigned type, unsigned id, const std::string& arg = {});

// A line for the diagnostic log in the silent modes, where boxes are not shown.
void ConfigLogLine(const std::string& text);

// True while no user watches: started by automation or with "/hllapi".
bool ConfigSilent();
