/*
 * Offers registry-style access by root, key and name over two stores, machine and user. Each call
 * first maps its root and key to a store, then passes on to the store functions; the string and
 * number forms are thin layers over the raw value calls. The user root is not simply the user
 * store: a key present in the machine store takes over user reads, and user writes too where that
 * store is writable. The functions at the end use this for the start-up flag and the last session
 * folder.
 */
#include "core/registry.h"

#include "core/wnd_data.h"
#include "platform/paths.h"
#include "platform/string_table.h"

#include <cstring>

namespace {

constexpr unsigned kLastFolderBytes = 256;

// The store a user-root access goes to: the machine store when it holds the key.
RegScope UserRootScope(const std::string& subKey)
{
    // The key decides, not the value: if the machine store has the key but lacks the value, the
    // read finds nothing and the user store is not asked.
    return StoreKeyExists(RegScope::Machine, subKey) ? RegScope::Machine : RegScope::User;
}

// `size` is the room on entry and the needed bytes on return. The text "abc" is stored as 3 bytes
// and reported as 4 with its NUL; with room for 3 the result is REG_MORE_DATA, and type and size
// are already set for a second try.
long CopyOut(const RegValue& value, unsigned* type, void* data, unsigned* size)
{
    std::string bytes = value.bytes;
    if (value.type == REG_SZ)
        bytes += '\0';
    if (type)
        *type = value.type;
    // Without a size there is no way to know the room in `data`, so only a query for the type is
    // accepted.
    if (!size)
        return data ? REG_INVALID_PARAMETER : REG_OK;
    const unsigned room = *size;
    *size = static_cast<unsigned>(bytes.size());
    if (!data)
        return REG_OK;
    if (room < bytes.size())
        return REG_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return REG_OK;
}

} // namespace

long ReadRegistryValue(RegRoot root, const std::string& subKey, const std::string& name,
                       unsigned* type, void* data, unsigned* size)
{
    RegScope scope = RegScope::Machine;
    if (root == RegRoot::Machine) {
        if (!StoreWritable(RegScope::Machine))
            return REG_ACCESS_DENIED;
    } else {
        scope = UserRootScope(subKey);
        if (scope == RegScope::User && !StoreKeyExists(RegScope::User, subKey))
            return REG_NOT_FOUND;
    }
    auto value = ReadStoreValue(scope, subKey, name);
    if (!value)
        return REG_NOT_FOUND;
    return CopyOut(*value, type, data, size);
}

namespace {

// The store a write of `root` goes to; nothing when the machine root cannot be written.
std::optional<RegScope> WriteScope(RegRoot root, const std::string& subKey)
{
    if (root == RegRoot::Machine)
        return StoreWritable(RegScope::Machine) ? std::optional(RegScope::Machine) : std::nullopt;
    // Where the machine store holds the key and can be written, user values go there.
    if (StoreKeyExists(RegScope::Machine, subKey) && StoreWritable(RegScope::Machine))
        return RegScope::Machine;
    return RegScope::User;
}

} // namespace

long WriteRegistryValue(RegRoot root, const std::string& subKey, const std::string& name,
                        unsigned type, const void* data, unsigned size)
{
    RegValue value{type, std::string(static_cast<const char*>(data), size)};
    // Text is stored without its NUL, which CopyOut adds again on reading. When there is no NUL,
    // find returns npos and the whole text is kept.
    if (type == REG_SZ)
        value.bytes = value.bytes.substr(0, value.bytes.find('\0'));
    const auto scope = WriteScope(root, subKey);
    return scope ? WriteStoreValue(*scope, subKey, name, value) : REG_ACCESS_DENIED;
}

long DeleteRegistryValue(RegRoot root, const std::string& subKey, const std::string& name)
{
    const auto scope = WriteScope(root, subKey);
    return scope ? DeleteStoreValue(*scope, subKey, name) : REG_ACCESS_DENIED;
}

std::optional<std::string> ReadRegistryString(RegRoot root, const std::string& subKey,
                                              const std::string& name, unsigned maxBytes)
{
    std::string buf(maxBytes, '\0');
    unsigned type = 0, size = maxBytes;
    // `maxBytes` includes the NUL, so 256 admits 255 characters. A longer text gives no result
    // rather than a shortened one.
    if (ReadRegistryValue(root, subKey, name, &type, buf.data(), &size) != REG_OK || type != REG_SZ)
        return std::nullopt;
    return std::string(buf.c_str());
}

std::optional<std::uint32_t> ReadRegistryDword(RegRoot root, const std::string& subKey,
                                               const std::string& name)
{
    unsigned char buf[4] = {};
    unsigned type = 0, size = sizeof buf;
    if (ReadRegistryValue(root, subKey, name, &type, buf, &size) != REG_OK || type != REG_DWORD || size != 4)
        return std::nullopt;
    // The low byte comes first: 01 02 00 00 gives 1 + 512 = 513. The top byte is widened to
    // unsigned before its shift because 0x80 or more would not fit a signed int.
    return static_cast<std::uint32_t>(buf[0] | buf[1] << 8 | buf[2] << 16 | static_cast<std::uint32_t>(buf[3]) << 24);
}

long WriteRegistryString(RegRoot root, const std::string& subKey, const std::string& name,
                         const std::string& value)
{
    return WriteRegistryValue(root, subKey, name, REG_SZ, value.data(), static_cast<unsigned>(value.size()));
}

long WriteRegistryDword(RegRoot root, const std::string& subKey, const std::string& name,
                        std::uint32_t value)
{
    // Splitting by shifts fixes the order that ReadRegistryDword expects on any machine; 258 is
    // stored as 02 01 00 00.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return WriteRegistryValue(root, subKey, name, REG_DWORD, bytes, sizeof bytes);
}

std::uint32_t GetFirstTime()
{
    // A 0 may be the stored value, a missing one or a refused read; the caller cannot tell them
    // apart.
    return ReadRegistryDword(RegRoot::Machine, kParametersKey, "FirstTime").value_or(0);
}

void SetFirstTime() { WriteRegistryDword(RegRoot::Machine, kParametersKey, "FirstTime", 0); }

bool GetLastFolder()
{
    auto folder = ReadRegistryString(RegRoot::User, kParametersKey, "LastFolder", kLastFolderBytes);
    // An empty stored folder is treated like a missing one. Wnd.strSessionDir is set either way,
    // and the result only tells whether it was remembered.
    if (!folder || folder->empty()) {
        Wnd.strSessionDir = GetDefaultSessionFolder();
        return false;
    }
    Wnd.strSessionDir = *folder;
    return true;
}

void SetLastFolder(const std::string& folder)
{
    WriteRegistryString(RegRoot::User, kParametersKey, "LastFolder", folder);
}

std::string GetDefaultSessionFolder()
{
    // The closing slash keeps JoinPath from adding another. Without the string resource the result
    // is the documents folder followed by the slash.
    return DocumentsDir() + LoadResString(61420).value_or("") + "/";
}
