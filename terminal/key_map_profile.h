// Reads of keyboard maps and session files with the administrator's override file looked up
// first: a key found in the override file wins, writes never reach it. A main file that does
// not exist reads as empty, whatever the override file holds.
#pragma once

#include <optional>
#include <string>

// The override file of that name in the "/od" folder; empty without "/od".
std::string OverrideFilePath(const std::string& overrideName);

// The value of section/key, override file first; nothing when neither file holds it.
std::optional<std::string> ReadProfileWithOverride(const std::string& file, const std::string& overrideName,
                                                   const std::string& section, const std::string& key);

// `dir` joined with `name`, with one separator between them.
std::string JoinPath(const std::string& dir, const std::string& name);
