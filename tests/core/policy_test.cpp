/*
 * Checks how a command code becomes a policy value name and how the registry stores decide whether
 * that command is disabled. The lookup test writes both store files and then asks about one code.
 * A switch in the machine store cannot be lifted by the user store. Within one store the LocalUser
 * key is tried before the LocalMachine key, and its mere existence ends the search there. The name
 * tests use no store and pin the whole set of codes, so a new command must be added both to the
 * table and to the count.
 */
#include "core/policy.h"

#include "registry_fixture.h"

#include <set>

namespace {

// Either store may hold either of these two keys. LocalUser and LocalMachine are only parts of the
// key path here and do not select the store.
const std::string kLocalUser =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy Objects\\LocalUser\\Software\\Policies\\Quillmark\\Orvane";
const std::string kLocalMachine =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy Objects\\LocalMachine\\Software\\Policies\\Quillmark\\Orvane";

struct PolicyCase {
    const char* what;
    const char* machine; // machine store text
    const char* user;    // user store text
    int code;
    bool disabled;
};

TEST_F(RegistryTest, PolicyLookup)
{
    const std::string userOn = Section(kLocalUser, "NewSessionDisable=dword:00000001\r\n");
    const std::string userOff = Section(kLocalUser, "NewSessionDisable=dword:00000000\r\n");
    const std::string machineOn = Section(kLocalMachine, "NewSessionDisable=dword:00000001\r\n");
    // The value is 2, which shows that a dword other than 1 disables as well. The PF24 key has
    // code 1002 + 24 = 1026.
    const std::string userMachinePlace = Section(kLocalMachine, "PF24KeyDisable=dword:00000002\r\n");
    // Without the dword: prefix this is a string, so it does not disable the command although it
    // reads 1.
    const std::string stringValue = Section(kLocalUser, "NewSessionDisable=1\r\n");
    // Both places in one store: the LocalUser key, once it exists, hides the other place.
    const std::string userOffOverPlace = userOff + Section(kLocalMachine, "NewSessionDisable=dword:00000001\r\n");
    // The LocalUser key exists but lacks the value asked for, and that alone keeps the
    // LocalMachine switch from being found.
    const std::string userKeyOverPlace =
        Section(kLocalUser, "OpenSessionDisable=dword:00000000\r\n") + Section(kLocalMachine, "NewSessionDisable=dword:00000001\r\n");
    // 507Disable is a name built from a code that has none, so it must be ignored. The other value
    // has a dword of fewer than eight digits, which must still parse.
    const std::string unknown = Section(kLocalUser, "507Disable=dword:00000001\r\nPrinterCfgDisable=dword:1\r\n");
    // The rows hold pointers into the strings above, so those must be named variables that outlive
    // the table.
    const PolicyCase cases[] = {
        {"nothing set", "", "", 100, false},
        {"user switch", "", userOn.c_str(), 100, true},
        {"user switch of 0", "", userOff.c_str(), 100, false},
        {"machine switch", machineOn.c_str(), "", 100, true},
        {"the user cannot lift a machine switch", machineOn.c_str(), userOff.c_str(), 100, true},
        {"second place of the user store", "", userMachinePlace.c_str(), 1026, true},
        {"first place found first", "", userOffOverPlace.c_str(), 100, false},
        {"first key without the value", "", userKeyOverPlace.c_str(), 100, false},
        {"first place found first in the machine store", userOffOverPlace.c_str(), "", 100, false},
        {"machine second place with an empty user store", userMachinePlace.c_str(), userOff.c_str(), 1026, true},
        {"other command", "", userOn.c_str(), 101, false},
        {"a string is not a switch", "", stringValue.c_str(), 100, false},
        {"code without a name", "", unknown.c_str(), 507, false},
        {"short hexadecimal form", "", unknown.c_str(), 508, true},
    };
    for (const auto& c : cases) {
        // Both files are rewritten for each row, even with empty text, so nothing carries over.
        // IsPolicyDisabled must see the new text at once, so it cannot keep an answer from an
        // earlier call.
        WriteStore(RegScope::Machine, c.machine);
        WriteStore(RegScope::User, c.user);
        EXPECT_EQ(IsPolicyDisabled(c.code), c.disabled) << c.what;
    }
}

TEST(PolicyNames, CodesMapToTheirValueNames)
{
    const std::pair<int, const char*> cases[] = {
        {100, "NewSessionDisable"}, {101, "OpenSessionDisable"}, {102, "OpenNewSessionDisable"},
        {103, "SaveSessionDisable"}, {104, "SaveSessionAsDisable"}, {105, "PrintScreenDisable"},
        {106, "PrintSetupDisable"}, {107, "ExitDisable"},
        {200, "CutDisable"}, {201, "PasteDisable"}, {202, "CopyDisable"}, {203, "SelectAllDisable"},
        {300, "ToolbarsDisable"}, {301, "StatusBarDisable"}, {302, "CurrentKeyboardMapDisable"},
        {303, "DefaultKeyboardTableDisable"},
        {350, "ConnectDisable"}, {351, "DisconnectDisable"}, {352, "TraceDisable"},
        {400, "FileTransferDisable"}, {401, "SendFileDisable"}, {402, "ReceiveFileDisable"},
        {403, "FileTransferSettingsDisable"}, {404, "FTPFileTransferDisable"}, {405, "FTPTransferSettingsDisable"},
        {500, "SessionCfgDisable"}, {501, "KeyboardCfgDisable"}, {502, "ColorsCfgDisable"},
        {503, "FontsCfgDisable"}, {504, "FileTransferSettingsCfgDisable"}, {505, "HotSpotsCfgDisable"},
        {506, "PreferencesCfgDisable"}, {508, "PrinterCfgDisable"},
        {600, "PlayMacroDisable"}, {601, "StopMacroDisable"}, {602, "StartRecordingDisable"},
        {603, "StopRecordingDisable"}, {604, "ManageMacrosDisable"},
        {800, "HelpContentsDisable"}, {801, "HelpSupportDisable"}, {803, "AboutDisable"},
        {900, "ControlPA1Disable"}, {901, "ControlPA2Disable"}, {902, "ControlHoldDisable"},
        {903, "ControlCancelDisable"}, {904, "ControlFormFeedDisable"}, {905, "ControlLineFeedDisable"},
        {1000, "PA1KeyDisable"}, {1001, "PA2KeyDisable"}, {1002, "PA3KeyDisable"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(PolicyValueName(code), name) << code;
    // PF1 to PF24 take codes 1003 to 1026, directly after the PA3 key at 1002.
    for (int pf = 1; pf <= 24; ++pf)
        EXPECT_STREQ(PolicyValueName(1002 + pf), ("PF" + std::to_string(pf) + "KeyDisable").c_str()) << pf;
    int named = 0;
    for (int code = 0; code < 2000; ++code)
        named += PolicyValueName(code) != nullptr;
    // The table has 50 rows and the PF keys add 24, which makes 74. A name given to a code outside
    // both would break this sum.
    EXPECT_EQ(named, 74); // no code beyond the list has a name
    // These lie in gaps or just outside a range, such as 507 between two named codes and 1027
    // after PF24.
    for (int code : {0, 99, 507, 700, 802, 906, 1027})
        EXPECT_EQ(PolicyValueName(code), nullptr) << code;
}

TEST(PolicyNames, NamesAreDistinctAndEndInDisable)
{
    std::set<std::string> names;
    for (int code = 0; code < 2000; ++code)
        if (const char* name = PolicyValueName(code)) {
            std::string n = name;
            // The length is tested first because size() - 7 would wrap around for a shorter name.
            EXPECT_TRUE(n.size() > 7 && n.substr(n.size() - 7) == "Disable") << n;
            // insert reports false for a name already seen; a shared name would let one registry
            // value disable two commands.
            EXPECT_TRUE(names.insert(n).second) << n;
        }
}

TEST_F(RegistryTest, ExplorerRestrictions)
{
    SetMachineWritable(false);
    WriteStore(RegScope::User, Section("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                                       "NoRun=dword:00000001\r\nNoSaveSettings=dword:00000000\r\n"));
    // Index 0 must find NoRun, the only value that is not 0. NoSaveSettings is present but 0, so
    // being present must not be enough to restrict.
    EXPECT_TRUE(IsExplorerRestricted(0));
    EXPECT_FALSE(IsExplorerRestricted(1));
    EXPECT_FALSE(IsExplorerRestricted(2));
    EXPECT_FALSE(IsExplorerRestricted(3));
}

} // namespace
