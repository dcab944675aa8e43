// One read of a keyboard map or a session file through the INI class, with the
// administrator's override file of that role looked up first. A main file that does not
// exist reads as empty, whatever the override file holds.
#pragma once

#include "core/helpers.h"

#include <optional>
#include <string>

// The value of section/key, override file first; nothing when neither file holds it.
std::optional<std::string> ReadProfileWithOverride(const std::string& file, const std::string& overrideName,
                                                   const std::string& section, const std::string& key);
