// Files inside the loaded resource file (OrvaneRes.rcc), for domain code. The UI layer
// loads the resource file at start-up and installs the reader; without one nothing is found.
#pragma once

#include <functional>
#include <optional>
#include <string>

using ResourceReader = std::function<std::optional<std::string>(const std::string& name)>;

// Installs the reader of the loaded resource file; an empty reader removes it.
void SetResourceReader(ResourceReader reader);

// The bytes of the resource file's entry `name` (e.g. "version.txt"), or nothing.
std::optional<std::string> ReadResourceEntry(const std::string& name);
