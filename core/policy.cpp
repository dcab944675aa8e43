/*
 * Tells whether an administrator has switched a command off. The command code is turned into a
 * value name by a search through kPolicies, and that name is looked up in the machine store and
 * then, if not set there, in the user store. Within a store a single key place answers. The
 * Explorer restrictions take a separate path through the user root of the registry functions and
 * share nothing with the command codes.
 */
#include "core/policy.h"

#include "core/registry.h"

#include <iterator>
#include <optional>
#include <string>

namespace {

struct PolicyName {
    int code;
    const char* name;
};

// The numbering has gaps, such as 507 and 802. A code without a row has no value name, so its
// command cannot be disabled here.
constexpr PolicyName kPolicies[] = {
    {100, "NewSessionDisable"}, {101, "OpenSessionDisable"}, {102, "OpenNewSessionDisable"},
    {103, "SaveSessionDisable"}, {104, "SaveSessionAsDisable"}, {105, "PrintScreenDisable"},
    {106, "PrintSetupDisable"}, {107, "ExitDisable"},
    {200, "CutDisable"}, {201, "PasteDisable"}, {202, "CopyDisable"}, {203, "SelectAllDisable"},
    {300, "ToolbarsDisable"}, {301, "StatusBarDisable"}, {302, "CurrentKeyboardMapDisable"},
    {303, "DefaultKeyboardTableDisable"},
    {350, "ConnectDisable"}, {351, "DisconnectDisable"}, {352, "TraceDisable"},
    {400, "FileTransferDisable"}, {401, "SendFileDisable"}, {402, "ReceiveFileDisable"},
    {403, "FileTransferSettingsDisable"}, {404, "FTPFileTransferDisable"},
    {405, "FTPTransferSettingsDisable"},
    {500, "SessionCfgDisable"}, {501, "KeyboardCfgDisable"}, {502, "ColorsCfgDisable"},
    {503, "FontsCfgDisable"}, {504, "FileTransferSettingsCfgDisable"}, {505, "HotSpotsCfgDisable"},
    {506, "PreferencesCfgDisable"}, {508, "PrinterCfgDisable"},
    {600, "PlayMacroDisable"}, {601, "StopMacroDisable"}, {602, "StartRecordingDisable"},
    {603, "StopRecordingDisable"}, {604, "ManageMacrosDisable"},
    {800, "HelpContentsDisable"}, {801, "HelpSupportDisable"}, {803, "AboutDisable"},
    {900, "ControlPA1Disable"}, {901, "ControlPA2Disable"}, {902, "ControlHoldDisable"},
    {903, "ControlCancelDisable"}, {904, "ControlFormFeedDisable"}, {905, "ControlLineFeedDisable"},
    {1000, "PA1KeyDisable"}, {1001, "PA2KeyDisable"}, {1002, "PA3KeyDisable"},
    {1003, "PF1KeyDisable"}, {1004, "PF2KeyDisable"}, {1005, "PF3KeyDisable"},
    {1006, "PF4KeyDisable"}, {1007, "PF5KeyDisable"}, {1008, "PF6KeyDisable"},
    {1009, "PF7KeyDisable"}, {1010, "PF8KeyDisable"}, {1011, "PF9KeyDisable"},
    {1012, "PF10KeyDisable"}, {1013, "PF11KeyDisable"}, {1014, "PF12KeyDisable"},
    {1015, "PF13KeyDisable"}, {1016, "PF14KeyDisable"}, {1017, "PF15KeyDisable"},
    {1018, "PF16KeyDisable"}, {1019, "PF17KeyDisable"}, {1020, "PF18KeyDisable"},
    {1021, "PF19KeyDisable"}, {1022, "PF20KeyDisable"}, {1023, "PF21KeyDisable"},
    {1024, "PF22KeyDisable"}, {1025, "PF23KeyDisable"}, {1026, "PF24KeyDisable"},
};

// The order is the precedence: the first of these keys that exists in a store answers for that
// store.
const char* const kPolicyKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy Objects\\LocalUser\\Software\\Policies\\Quillmark\\Orvane",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy Objects\\LocalMachine\\Software\\Policies\\Quillmark\\Orvane",
};

const char* const kExplorerKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
// The position in this array is the `which` argument of IsExplorerRestricted, so new names belong
// at the end.
const char* const kExplorerValues[] = {"NoRun", "NoSaveSettings", "NoSetTaskbar"};

bool IsNonZeroDword(const std::optional<RegValue>& value)
{
    // Type and length are checked as well, so a text value "1" does not count as set. Comparing
    // with four zero bytes needs no knowledge of byte order: 01 00 00 00 is set, 00 00 00 00 is
    // not.
    return value && value->type == REG_DWORD && value->bytes.size() == 4 && value->bytes != std::string(4, '\0');
}

// One store: its first place when that key exists, otherwise its second place.
bool IsSetInStore(RegScope scope, const char* name)
{
    for (const char* key : kPolicyKeys)
        if (StoreKeyExists(scope, key))
            return IsNonZeroDword(ReadStoreValue(scope, key, name));
    // Returning from inside the loop is deliberate in effect: an existing first key that lacks the
    // value gives false, and the second key is not asked.
    return false;
}

} // namespace

const char* PolicyValueName(int code)
{
    for (const auto& p : kPolicies)
        if (p.code == code)
            return p.name;
    return nullptr;
}

bool IsPolicyDisabled(int code)
{
    const char* name = PolicyValueName(code);
    if (!name)
        return false;
    // Either store is enough. A machine value of 0 with a user value of 1 disables the command,
    // and so does the reverse.
    return IsSetInStore(RegScope::Machine, name) || IsSetInStore(RegScope::User, name);
}

bool IsExplorerRestricted(int which)
{
    if (which < 0 || which >= static_cast<int>(std::size(kExplorerValues)))
        return false;
    // A missing value, or one that is no 32-bit number, counts as 0 and so as unrestricted. The
    // user root is redirected to the machine store when that store holds the Explorer key.
    return ReadRegistryDword(RegRoot::User, kExplorerKey, kExplorerValues[which]).value_or(0) != 0;
}
