/*
 * Keeps typed values in INI files, one file per scope, with the key path as the section and the
 * value name as the entry. Reads turn the stored text into a RegValue through DecodeValue and
 * writes go the other way through EncodeValue, so a change to the text form has to be made in
 * both. No state is held here: each operation works out the file's path from the scope again.
 */
#include "platform/registry_store.h"

#include "platform/paths.h"
#include "platform/private_profile.h"

#include <cstdint>
#include <cstdio>
#include <strings.h>

namespace {

constexpr const char kDwordPrefix[] = "dword:";
constexpr size_t kDwordPrefixLen = sizeof kDwordPrefix - 1;

std::string StoreDir(RegScope scope)
{
    return scope == RegScope::Machine ? MachineConfigDir() : UserConfigDir();
}

bool IsHex(const std::string& s)
{
    // At most eight digits keep the number within 32 bits and the empty test leaves at least one
    // digit, so std::stoul in DecodeValue has no reason to throw.
    return !s.empty() && s.size() <= 8 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

std::string DwordBytes(std::uint32_t v)
{
    std::string bytes(4, '\0');
    // Low byte first whatever the machine's own byte order: 0x00000102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

RegValue DecodeValue(const std::string& text)
{
    // Text with the prefix but no valid number after it, such as "dword:xyz", stays a string. The
    // prefix counts only in lower case.
    if (text.compare(0, kDwordPrefixLen, kDwordPrefix) == 0 && IsHex(text.substr(kDwordPrefixLen)))
        return {REG_DWORD, DwordBytes(static_cast<std::uint32_t>(std::stoul(text.substr(kDwordPrefixLen), nullptr, 16)))};
    return {REG_SZ, text};
}

bool NeedsQuotes(const std::string& s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (s.empty())
        return false;
    // The size test keeps a lone quote character, which is both front and back, from passing as a
    // quoted text.
    return blank(s.front()) || blank(s.back()) || (s.size() >= 2 && s.front() == '"' && s.back() == '"');
}

std::optional<std::string> EncodeValue(const RegValue& value)
{
    if (value.type == REG_DWORD) {
        if (value.bytes.size() != 4)
            return std::nullopt;
        std::uint32_t v = 0;
        // Starts at the top byte, so 02 01 00 00 is written as dword:00000102.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(value.bytes[static_cast<size_t>(i)]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%08x", kDwordPrefix, v);
        return buf;
    }
    // An entry takes one line of the file, so a text with a line break is refused.
    if (value.type != REG_SZ || value.bytes.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    return NeedsQuotes(value.bytes) ? "\"" + value.bytes + "\"" : value.bytes;
}

} // namespace

std::string RegistryStorePath(RegScope scope) { return StoreDir(scope) + "registry.ini"; }

bool StoreKeyExists(RegScope scope, const std::string& key)
{
    for (const auto& section : GetPrivateProfileSectionNames(RegistryStorePath(scope)))
        if (::strcasecmp(section.c_str(), key.c_str()) == 0)
            return true;
    return false;
}

bool StoreWritable(RegScope scope) { return IsWritableOrCreatable(RegistryStorePath(scope)); }

std::optional<RegValue> ReadStoreValue(RegScope scope, const std::string& key, const std::string& name)
{
    auto text = FindPrivateProfileString(key, name, RegistryStorePath(scope));
    if (!text)
        return std::nullopt;
    return DecodeValue(*text);
}

long WriteStoreValue(RegScope scope, const std::string& key, const std::string& name, const RegValue& value)
{
    auto text = EncodeValue(value);
    if (!text)
        return REG_INVALID_PARAMETER;
    // Other users may read the machine folder; the user's own folder is closed to them.
    if (!CreateFolderPath(StoreDir(scope), scope == RegScope::Machine ? 0755 : 0700))
        return REG_ACCESS_DENIED;
    return WritePrivateProfileString(key, name, *text, RegistryStorePath(scope)) ? REG_OK : REG_ACCESS_DENIED;
}

long DeleteStoreValue(RegScope scope, const std::string& key, const std::string& name)
{
    return DeletePrivateProfileKey(key, name, RegistryStorePath(scope)) ? REG_OK : REG_ACCESS_DENIED;
}
