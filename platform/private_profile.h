// INI files read and written with the rules of the Windows private-profile functions:
// sections and keys are found without regard to case, values are trimmed and lose one
// pair of enclosing quotes, an existing key is replaced in place, a new key is appended
// to its section and a new section goes at the end. Files are read with CR LF or LF line
// ends and written with CR LF; bytes are kept as they are (no character-set conversion).
// Every rewrite goes to a temporary file that is renamed over the old one, so a failed
// write never loses the file; failures are reported by a false result.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Value of section/key, or `def` when the key (or the file) is missing. The result is cut
// to `size` - 1 characters, as the Windows buffer would cut it.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& file,
                                    std::size_t size = 65536);

// The value when the key exists, without a default.
std::optional<std::string> FindPrivateProfileString(const std::string& section,
                                                    const std::string& key,
                                                    const std::string& file);

// Leading integer of the value (decimal, or hexadecimal after "0x"; an optional sign),
// 0 for a value that starts with no digit, `def` when the key is missing or its value empty.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int def,
                         const std::string& file);

// Binary struct: two upper-case hex digits per byte followed by a check byte that is the
// sum of the bytes modulo 256. False when the key is missing, the length is not exactly
// `size` bytes or the check byte differs.
bool GetPrivateProfileStruct(const std::string& section, const std::string& key, void* data,
                             std::size_t size, const std::string& file);

// Section names in file order; keys of one section in file order.
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);
std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& file);

// Writes one value; the file and the section are created when missing.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file);
bool WritePrivateProfileStruct(const std::string& section, const std::string& key,
                               const void* data, std::size_t size, const std::string& file);

// Removes one key, or a whole section with its keys. Removing what is not there succeeds.
bool DeletePrivateProfileKey(const std::string& section, const std::string& key,
                             const std::string& file);
bool DeletePrivateProfileSection(const std::string& section, const std::string& file);

// The struct encoding on its own, shared with callers that keep blobs elsewhere.
std::string EncodeProfileStruct(const void* data, std::size_t size);
bool DecodeProfileStruct(const std::string& text, void* data, std::size_t size);

// Many writes to one file, applied with the rules of WritePrivateProfileString and written
// in one crash-safe rewrite. Commit fails, leaving the file as it was, when the file exists
// but cannot be read or cannot be replaced.
class PrivateProfileBatch {
public:
    // With `fresh` the old content is not kept: the file will hold only what is written now.
    explicit PrivateProfileBatch(const std::string& file, bool fresh = false);
    ~PrivateProfileBatch();
    PrivateProfileBatch(const PrivateProfileBatch&) = delete;
    PrivateProfileBatch& operator=(const PrivateProfileBatch&) = delete;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteStruct(const std::string& section, const std::string& key, const void* data,
                     std::size_t size);
    bool Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
