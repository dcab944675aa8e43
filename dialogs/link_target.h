// What a hyperlink may hand to the desktop's URL handler: an http or https address with a
// host, or a mailto address that keeps only its subject and body.
#pragma once

#include <optional>
#include <string>

// The target to open, or nothing when it must not be opened (empty, another scheme such as
// file:, blanks or control characters, no host or no address).
std::optional<std::string> SafeLinkTarget(const std::string& target);
