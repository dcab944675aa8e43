/*
 * Exercises CIniFile, which layers an optional override file over a main ini file. A read asks the
 * override first, then the main file, and then falls back on the caller's default, while writes
 * reach only the main file. The fixture gives both files the same keys with different values, so
 * the value read tells which file answered. The override takes part only while
 * Wnd.bOverrideDirGiven is set, and a reader whose Open failed returns empty values.
 */
#include "core/ini_file.h"

#include "core/wnd_data.h"
#include "platform/private_profile.h"

#include "core/file_names.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Wnd.bOverrideDirGiven = 1;
        main = dir.Write("main.ini", "[General]\r\nBlink=Fast\r\nEmpty=\r\nSize=12\r\nOnly=main\r\n"
                                     "Shape=" + EncodeProfileStruct("\x01\x02\x03\x04", 4) + "\r\n");
        // The section is spelled in lower case here while the tests ask for "General", so key
        // lookups must ignore case. ERROR and -1 are the two values that count as absent.
        over = dir.Write("over.ini", "[general]\r\nBlink=Slow\r\nSize=40\r\nLiteral=ERROR\r\nMinus=-1\r\n"
                                     "Shape=" + EncodeProfileStruct("\x09\x08\x07\x06", 4) + "\r\n");
    }
    // Wnd is shared by all tests in the process, so the switch must not stay on.
    void TearDown() override { Wnd.bOverrideDirGiven = 0; }

    TempDir dir;
    std::string main, over;
};

TEST_F(IniFileTest, OverrideFileWinsAndSentinelsLetTheMainFileThrough)
{
    // The main file also holds Literal and Minus, so the sentinels decide which file answers.
    WritePrivateProfileString("General", "Literal", "from main", main);
    WritePrivateProfileString("General", "Minus", "7", main);
    CIniFile ini;
    ASSERT_TRUE(ini.Open(main, over, true));
    EXPECT_TRUE(ini.UsesOverride());

    struct Case { const char* key; bool found; const char* value; };
    const Case strings[] = {
        {"Blink", true, "Slow"},         // override wins
        {"Only", true, "main"},          // main file answers what the override lacks
        {"Empty", true, ""},             // present and empty is found
        {"Literal", true, "from main"},  // ERROR in the override counts as absent
        {"Missing", false, "dflt"},
    };
    for (const auto& c : strings) {
        std::string out;
        // The result says whether a file had the key; the default is still delivered when it is
        // false, as the "Missing" row shows.
        EXPECT_EQ(ini.GetString("General", c.key, out, "dflt"), c.found) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
    }
    int n = 0;
    EXPECT_TRUE(ini.GetInt("General", "Size", n, 5));
    EXPECT_EQ(n, 40);
    EXPECT_TRUE(ini.GetInt("General", "Minus", n, 5)); // -1 in the override is absent
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(ini.GetInt("General", "Nothing", n, 5)); // missing: default and true
    EXPECT_EQ(n, 5);
    unsigned char shape[4] = {};
    EXPECT_TRUE(ini.GetStruct("General", "Shape", shape, 4));
    // The first byte is enough to tell the files apart: 9 in the override, 1 in the main file.
    EXPECT_EQ(shape[0], 9);
}

TEST_F(IniFileTest, WritesGoToTheMainFileOnlySoTheOverrideStillWins)
{
    std::string overBefore = dir.Read("over.ini");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(main, over, true));
    EXPECT_TRUE(ini.WriteString("General", "Blink", "Medium"));
    // Reads the main file directly, because a read through ini would return the override's "Slow"
    // and hide whether the write took place.
    EXPECT_EQ(GetPrivateProfileString("General", "Blink", "", main), "Medium");
    EXPECT_EQ(dir.Read("over.ini"), overBefore);
    std::string out;
    ini.GetString("General", "Blink", out);
    EXPECT_EQ(out, "Slow");
}

TEST_F(IniFileTest, WithoutTheSwitchNoOverrideFileIsRead)
{
    // Turned off before Open; the override path is still passed, so the switch alone keeps that
    // file out.
    Wnd.bOverrideDirGiven = 0;
    CIniFile ini;
    ASSERT_TRUE(ini.Open(main, over, true));
    EXPECT_FALSE(ini.UsesOverride());
    std::string out;
    ini.GetString("General", "Blink", out);
    EXPECT_EQ(out, "Fast");
}

TEST_F(IniFileTest, MissingOverrideFileLeavesTheMainFileAlone)
{
    CIniFile ini;
    ASSERT_TRUE(ini.Open(main, dir.File("absent.ini"), true));
    // An absent override is no error: Open succeeds and the object works on the main file alone.
    EXPECT_FALSE(ini.UsesOverride());
    int n = 0;
    ini.GetInt("General", "Size", n, 0);
    EXPECT_EQ(n, 12);
}

TEST_F(IniFileTest, StructWithWrongCheckOrLengthKeepsTheDefaultBytes)
{
    std::string good = EncodeProfileStruct("\x01\x02\x03\x04", 4);
    // Replaces the last check digit by one that surely differs: 0 becomes 1, and anything else
    // becomes 0.
    std::string badCheck = good.substr(0, good.size() - 1) + (good.back() == '0' ? "1" : "0");
    // One value per way to fail: a wrong check, a valid structure of 3 bytes where 4 are asked
    // for, and text that is no hex at all.
    const std::string values[] = {badCheck, EncodeProfileStruct("\x01\x02\x03", 3), "zz"};
    const unsigned char def[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    // The override holds an intact Shape that would answer in place of the damaged one.
    Wnd.bOverrideDirGiven = 0;
    for (const auto& v : values) {
        WritePrivateProfileString("General", "Shape", v, main);
        CIniFile ini;
        ASSERT_TRUE(ini.Open(main, over, true));
        unsigned char out[4] = {};
        // The call reports failure and yet fills the buffer with the default bytes, so the buffer
        // is usable either way.
        EXPECT_FALSE(ini.GetStruct("General", "Shape", out, 4, def)) << v;
        EXPECT_EQ(0, std::memcmp(out, def, 4)) << v;
    }
}

TEST_F(IniFileTest, MissingMainFileFailsSilentlyWithNoCreateAndIsCreatedOtherwise)
{
    CIniFile reader;
    // With the last argument true a missing main file makes Open fail; with false, as for the
    // writer below, the file is created.
    EXPECT_FALSE(reader.Open(dir.File("none.ini"), over, true));
    std::string out = "x";
    EXPECT_FALSE(reader.GetString("general", "Blink", out, "d"));
    EXPECT_EQ(out, ""); // not opened: empty, not even the override value
    int n = 9;
    EXPECT_FALSE(reader.GetInt("general", "Size", n, 3));
    // Neither the old 9 nor the default 3 remains: a failed Open makes the read store 0.
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(reader.WriteString("General", "K", "v"));
    EXPECT_FALSE(FileExists(dir.File("none.ini")));

    CIniFile writer;
    EXPECT_TRUE(writer.Open(dir.File("new.ini"), over, false));
    EXPECT_TRUE(FileExists(dir.File("new.ini")));
}

TEST_F(IniFileTest, SectionsListedFoundWithOrWithoutCaseAndAdded)
{
    CIniFile ini;
    ASSERT_TRUE(ini.Open(main, over, true));
    // The override file does have a section spelled "general", so the answer also shows that this
    // check looks at the main file only.
    EXPECT_FALSE(ini.SectionExists("general")); // "general" is not "General"
    EXPECT_TRUE(ini.SectionExists("General"));
    EXPECT_TRUE(ini.SectionExistsAnyCase("general"));
    EXPECT_FALSE(ini.SectionExistsAnyCase("Generals"));
    EXPECT_TRUE(ini.AddSection("Blue Set"));
    std::vector<std::string> names;
    EXPECT_TRUE(ini.GetSectionNames(names));
    // Names come in file order and from the main file alone; the override's own section adds no
    // entry.
    EXPECT_EQ(names, (std::vector<std::string>{"General", "Blue Set"}));
    EXPECT_NE(dir.Read("main.ini").find("[Blue Set]"), std::string::npos);
    EXPECT_TRUE(GetPrivateProfileKeys("Blue Set", main).empty());

    CIniFile empty;
    // The main file is empty but the override is not, and still no section may be reported.
    ASSERT_TRUE(empty.Open(dir.Write("e.ini", ""), over, true));
    names.clear();
    EXPECT_FALSE(empty.GetSectionNames(names));
    EXPECT_FALSE(empty.SectionExists("General"));
}

} // namespace
