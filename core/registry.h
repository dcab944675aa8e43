// Registry values of the program. With the machine root a value is read and written in the
// machine store, which must be writable ("opened with full access"); with the user root
// the machine store is used when it holds the key, the user store otherwise.
#pragma once

#include "platform/registry_store.h"

#include <cstdint>
#include <optional>
#include <string>

enum class RegRoot { Machine, User };

inline const std::string kProductKey = "SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client";
inline const std::string kParametersKey = kProductKey + "\\Parameters";
inline const std::string kFtpKey = kProductKey + "\\FTP";

// Copies the value into `data` (a string with its NUL) and sets `*size` to its length;
// REG_MORE_DATA when `*size` is too small, and with no `data` only the size is given.
long ReadRegistryValue(RegRoot root, const std::string& subKey, const std::string& name,
                       unsigned* type, void* data, unsigned* size);
// Writes `size` bytes of `data`: a string (cut at a NUL) or a 4-byte number.
long WriteRegistryValue(RegRoot root, const std::string& subKey, const std::string& name,
                        unsigned type, const void* data, unsigned size);

// Removes the value from the store a write of the same root would go to; REG_OK when it is
// gone afterwards (also when it was never there).
long DeleteRegistryValue(RegRoot root, const std::string& subKey, const std::string& name);

// A string value read into a buffer of `maxBytes` (with its NUL); nothing on any failure.
std::optional<std::string> ReadRegistryString(RegRoot root, const std::string& subKey,
                                              const std::string& name, unsigned maxBytes);
// A 32-bit number value; nothing when missing or of another type.
std::optional<std::uint32_t> ReadRegistryDword(RegRoot root, const std::string& subKey,
                                               const std::string& name);
long WriteRegistryString(RegRoot root, const std::string& subKey, const std::string& name,
                         const std::string& value);
long WriteRegistryDword(RegRoot root, const std::string& subKey, const std::string& name,
                        std::uint32_t value);

// "FirstTime" (machine root): non-zero before the first run; 0 when it cannot be read.
std::uint32_t GetFirstTime();
void SetFirstTime();

// "LastFolder" (user root) into Wnd.strSessionDir; when missing or empty the default
// session folder goes there and the result is false.
bool GetLastFolder();
void SetLastFolder(const std::string& folder);

// The user's documents folder, string 61420 and a final '/'.
std::string GetDefaultSessionFolder();
