// The registry of the program: two INI files whose section names are key paths, e.g.
//   [SOFTWARE\Quillmark Systems\Orvane TN + SNA Client\Parameters]
//   Trace=on
//   FirstTime=dword:00000001
// The machine store (MachineConfigDir() + "registry.ini", read-only for users) and the
// user store (UserConfigDir() + "registry.ini"). A string value is written as its text
// (in double quotes when it has blanks at either end or quotes around it); a 32-bit
// number as "dword:" and up to eight hexadecimal digits.
#pragma once

#include <optional>
#include <string>

enum class RegScope { Machine, User };

// Value types and result codes, by their Windows numbers.
enum : unsigned { REG_SZ = 1, REG_DWORD = 4 };
enum : long {
    REG_OK = 0,
    REG_NOT_FOUND = 2,
    REG_ACCESS_DENIED = 5,
    REG_INVALID_PARAMETER = 87,
    REG_MORE_DATA = 234,
};

struct RegValue {
    unsigned type = REG_SZ;
    std::string bytes; // REG_SZ: the text without its NUL; REG_DWORD: 4 bytes, low byte first
};

std::string RegistryStorePath(RegScope scope);

// Whether the key (section) is in the store.
bool StoreKeyExists(RegScope scope, const std::string& key);
// Whether the store file can be written (or created).
bool StoreWritable(RegScope scope);

std::optional<RegValue> ReadStoreValue(RegScope scope, const std::string& key, const std::string& name);
// Writes the value, creating the store's folder, the file and the key when missing.
long WriteStoreValue(RegScope scope, const std::string& key, const std::string& name, const RegValue& value);
// Removes the value; REG_OK also when it was not there, REG_ACCESS_DENIED when the store
// cannot be rewritten.
long DeleteStoreValue(RegScope scope, const std::string& key, const std::string& name);
