/*
 * Checks the registry functions against ini-style store files in a temporary folder, one for the
 * machine and one for the user. Tests write store text, call a function, then compare the result
 * code, the value or the raw file text. The rule behind most of them is that a user-root call goes
 * to a writable machine store that holds the key, and otherwise to the user store, without merging
 * the two. Machine-root calls use the machine store alone and are refused when it cannot be
 * written. The later tests cover the session folder built on these reads.
 */
#include "registry_fixture.h"

#include <cstring>

namespace {

struct ReadCase {
    const char* what;
    const char* machine; // lines of the Parameters key in the machine store, or none
    bool machineWritable;
    const char* user;    // lines of the Parameters key in the user store, or none
    RegRoot root;
    const char* name;
    long result;
    // Compared only when result is REG_OK.
    const char* value;
};

TEST_F(RegistryTest, LookupOrderOfTheTwoRoots)
{
    // The store is chosen by key, not by value. In the second row the machine key holds just
    // FirstTime, yet the user's Trace=on is not used and the read gives REG_NOT_FOUND.
    const ReadCase cases[] = {
        {"user value, no machine store", nullptr, false, "Trace=on\r\n", RegRoot::User, "Trace", REG_OK, "on"},
        {"machine key is consulted alone", "FirstTime=dword:00000001\r\n", true, "Trace=on\r\n", RegRoot::User, "Trace", REG_NOT_FOUND, ""},
        {"machine value wins", "Trace=yes\r\n", true, "Trace=on\r\n", RegRoot::User, "Trace", REG_OK, "yes"},
        {"no key anywhere", nullptr, true, nullptr, RegRoot::User, "Trace", REG_NOT_FOUND, ""},
        {"machine root needs a writable store", nullptr, false, "FirstTime=dword:00000001\r\n", RegRoot::Machine, "FirstTime", REG_ACCESS_DENIED, ""},
        {"machine root never reads the user store", nullptr, true, "Trace=on\r\n", RegRoot::Machine, "Trace", REG_NOT_FOUND, ""},
        {"machine root reads its store", "Trace=on\r\n", true, nullptr, RegRoot::Machine, "Trace", REG_OK, "on"},
        {"too long for the buffer", nullptr, true, "Trace=true\r\n", RegRoot::User, "Trace", REG_MORE_DATA, ""},
    };
    for (const auto& c : cases) {
        // Removing both folders makes a null row mean that there is no store file, not an empty
        // one. The machine folder is made again because a row without a machine store may still
        // need it to be writable.
        std::filesystem::remove_all(m_dir.File("machine"));
        std::filesystem::remove_all(m_dir.File("user"));
        std::filesystem::create_directories(m_dir.File("machine"));
        if (c.machine)
            WriteStore(RegScope::Machine, Section(kParametersKey, c.machine));
        if (c.user)
            WriteStore(RegScope::User, Section(kParametersKey, c.user));
        // A machine store that exists is always readable here; only a missing one can be
        // made unwritable for every user.
        SetMachineWritable(c.machineWritable || c.machine);
        char buf[4] = {};
        // size goes in as the room in buf and comes back as the bytes needed, terminator included.
        // The value yes fits the 4 bytes exactly, while true needs 5 and gives REG_MORE_DATA.
        unsigned type = 0, size = sizeof buf;
        EXPECT_EQ(ReadRegistryValue(c.root, kParametersKey, c.name, &type, buf, &size), c.result) << c.what;
        if (c.result == REG_OK) {
            EXPECT_EQ(type, REG_SZ) << c.what;
            EXPECT_STREQ(buf, c.value) << c.what;
            EXPECT_EQ(size, std::strlen(c.value) + 1) << c.what;
        }
        if (c.result == REG_MORE_DATA) {
            EXPECT_EQ(size, 5u) << c.what;
        }
    }
}

TEST_F(RegistryTest, KeysAndNamesIgnoreCase)
{
    // Besides the changed case, the lines end in a bare line feed, so the parser has to accept
    // that as well as the usual pair.
    WriteStore(RegScope::User, "[software\\quillmark systems\\orvane tn + sna client\\PARAMETERS]\ntrace=On\n");
    SetMachineWritable(false);
    EXPECT_EQ(ReadRegistryString(RegRoot::User, kParametersKey, "Trace", 4), "On");
}

TEST_F(RegistryTest, UserWritesGoWhereTheKeyIs)
{
    // No machine key: the user store gets the value, created on first use.
    EXPECT_EQ(WriteRegistryString(RegRoot::User, kParametersKey, "Trace", "No"), REG_OK);
    EXPECT_NE(ReadStore(RegScope::User).find("Trace=No\r\n"), std::string::npos);
    EXPECT_EQ(ReadStore(RegScope::Machine), "");

    // A writable machine store with the key takes user values.
    WriteStore(RegScope::Machine, Section(kParametersKey, "FirstTime=dword:00000001\r\n"));
    // The user store already has this key from the first write, so the machine key takes
    // precedence even then.
    EXPECT_EQ(WriteRegistryString(RegRoot::User, kParametersKey, "LastFolder", "/srv/sessions/"), REG_OK);
    EXPECT_NE(ReadStore(RegScope::Machine).find("LastFolder=/srv/sessions/\r\n"), std::string::npos);
    EXPECT_EQ(ReadStore(RegScope::User).find("LastFolder"), std::string::npos);
}

TEST_F(RegistryTest, DeleteRemovesOnlyThatValueFromTheStoreWritesUse)
{
    const std::string key = kProductKey + "\\Short Names";
    WriteStore(RegScope::User, Section(key, "A=/home/u/a.cnf\r\nB=/home/u/b.cnf\r\n"));
    SetMachineWritable(false);
    // The value is stored as A and deleted as a, so deletion ignores case too.
    EXPECT_EQ(DeleteRegistryValue(RegRoot::User, key, "a"), REG_OK);
    EXPECT_EQ(ReadStore(RegScope::User), Section(key, "B=/home/u/b.cnf\r\n"));
    // A value that is not there is gone already.
    EXPECT_EQ(DeleteRegistryValue(RegRoot::User, key, "C"), REG_OK);
    EXPECT_EQ(ReadStore(RegScope::User), Section(key, "B=/home/u/b.cnf\r\n"));
    // The machine root does not fall back to the user store, where B does exist.
    EXPECT_EQ(DeleteRegistryValue(RegRoot::Machine, key, "B"), REG_ACCESS_DENIED);

    // With the key in a writable machine store the machine value goes, the user's stays.
    SetMachineWritable(true);
    WriteStore(RegScope::Machine, Section(key, "B=/srv/b.cnf\r\n"));
    EXPECT_EQ(DeleteRegistryValue(RegRoot::User, key, "B"), REG_OK);
    // The section header stays when its last value is deleted.
    EXPECT_EQ(ReadStore(RegScope::Machine), Section(key, ""));
    EXPECT_EQ(ReadStore(RegScope::User), Section(key, "B=/home/u/b.cnf\r\n"));
}

TEST_F(RegistryTest, MachineRootWritesNumbers)
{
    // The machine store has no key yet, so this also shows that the call creates it.
    SetFirstTime();
    EXPECT_NE(ReadStore(RegScope::Machine).find("FirstTime=dword:00000000\r\n"), std::string::npos);
    // Four different bytes show that the hexadecimal digits are written and read in the same
    // order.
    EXPECT_EQ(WriteRegistryDword(RegRoot::Machine, kParametersKey, "FirstTime", 0x1234abcd), REG_OK);
    EXPECT_EQ(ReadRegistryDword(RegRoot::Machine, kParametersKey, "FirstTime"), 0x1234abcdu);
    EXPECT_EQ(GetFirstTime(), 0x1234abcdu);
    SetMachineWritable(false);
    // With the machine store out of reach the flag reads as 0, the same as after the first run.
    EXPECT_EQ(GetFirstTime(), 0u);
    EXPECT_EQ(WriteRegistryDword(RegRoot::Machine, kParametersKey, "FirstTime", 1), REG_ACCESS_DENIED);
}

TEST_F(RegistryTest, FirstRunReadsNonZeroUntilTheStartUpClearsIt)
{
    WriteStore(RegScope::Machine, Section(kParametersKey, "FirstTime=dword:00000001\r\n"));
    EXPECT_EQ(GetFirstTime(), 1u);
    // Despite its name, this stores 0; a nonzero value means that the first run is still to come.
    SetFirstTime();
    EXPECT_EQ(GetFirstTime(), 0u);
    EXPECT_NE(ReadStore(RegScope::Machine).find("FirstTime=dword:00000000\r\n"), std::string::npos);
}

TEST_F(RegistryTest, StringsSurviveTheStore)
{
    SetMachineWritable(false);
    // Texts that a bare name=value line could lose or misread: outer blanks, quotes, nothing at
    // all, and a start that resembles a number.
    const char* values[] = {"  padded folder/  ", "\"quoted\"", "", "dword-like: 12", "a \"b\" c"};
    for (const char* v : values) {
        ASSERT_EQ(WriteRegistryString(RegRoot::User, kParametersKey, "Value", v), REG_OK) << v;
        EXPECT_EQ(ReadRegistryString(RegRoot::User, kParametersKey, "Value", 256), v) << v;
    }
    // A line feed would end the value's line in the store, so such a text is refused.
    EXPECT_EQ(WriteRegistryString(RegRoot::User, kParametersKey, "Value", "two\nlines"), REG_INVALID_PARAMETER);
    // Only strings were stored under this name, and a numeric read of a string gives no value
    // instead of 0.
    EXPECT_EQ(ReadRegistryDword(RegRoot::User, kParametersKey, "Value"), std::nullopt);
}

TEST_F(RegistryTest, LastFolderFallsBackToTheDefaultSessionFolder)
{
    SetMachineWritable(false);
    std::filesystem::create_directories(m_dir.File("user"));
    // The reader has to skip the comment line and replace $HOME with the home folder.
    m_dir.Write("user/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    const std::string fallback = m_dir.File("home") + "/Papers/Orvane Sessions/";
    EXPECT_EQ(GetDefaultSessionFolder(), fallback);
    // The result tells whether a stored folder was found; Wnd.strSessionDir is set either way.
    EXPECT_FALSE(GetLastFolder());
    EXPECT_EQ(Wnd.strSessionDir, fallback);

    SetLastFolder("/data/hosts/");
    EXPECT_TRUE(GetLastFolder());
    EXPECT_EQ(Wnd.strSessionDir, "/data/hosts/");

    // An empty stored folder counts as none, so the default returns.
    SetLastFolder("");
    EXPECT_FALSE(GetLastFolder());
    EXPECT_EQ(Wnd.strSessionDir, fallback);
}

TEST_F(RegistryTest, MachineKeyHidesTheUsersLastFolder)
{
    WriteStore(RegScope::User, Section(kParametersKey, "LastFolder=/home/udo/mine/\r\n"));
    WriteStore(RegScope::Machine, Section(kParametersKey, "FirstTime=dword:00000000\r\n"));
    // The machine key has no LastFolder, but its presence sends the read there, so the default is
    // used and not the user's folder.
    EXPECT_FALSE(GetLastFolder());
    EXPECT_EQ(Wnd.strSessionDir, GetDefaultSessionFolder());
}

TEST_F(RegistryTest, DocumentsFolderWithoutUserDirsIsHome)
{
    // No user-dirs file is written in this test, so the folder is built directly on HOME.
    EXPECT_EQ(GetDefaultSessionFolder(), m_dir.File("home") + "/Orvane Sessions/");
}

} // namespace
