// The string table of a resource file: texts by numeric id. The UI layer loads the
// resource file at start-up and hands its string table here; domain code asks by id.
#pragma once

#include <optional>
#include <string>

// Replaces the table with the one in `text`: lines "<id><TAB><text>", '#' starts a comment
// line, and "\n", "\t" and "\\" in a text are escapes. False when a line is malformed
// or an id appears twice.
bool LoadStringTable(const std::string& text);

// The text of `id`, cut to `maxChars` - 1 characters as a Windows buffer would cut it;
// nothing when the id is missing.
std::optional<std::string> LoadResString(unsigned id, std::size_t maxChars = 512);
