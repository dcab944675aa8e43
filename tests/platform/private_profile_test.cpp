/*
 * Tests INI reading and writing against real files, comparing returned values and, after edits,
 * the exact bytes on disk. Lookups ignore case and fall back to the caller's default, while edits
 * rewrite the text with CR LF line ends and keep unrelated lines. Several tests alternate reads
 * and writes on one file, so results remembered from an earlier read must not outlive a change.
 */
#include "platform/private_profile.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

// One row of the read test. The file member holds the complete text, and "default" is expected
// where the lookup finds no value.
struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(PrivateProfile, ReadsValuesWithWindowsRules)
{
    // Outer blanks go first, then one matching pair of quotes: ""x"" becomes "x" with its inner
    // quotes, and blanks inside the quotes survive. A key found in another section does not count,
    // so K under [A] leaves K in an empty [B] at the default.
    const ReadCase cases[] = {
        {"[General]\r\nBlink=Fast\r\n", "General", "Blink", "Fast"},
        {"[General]\nBlink=Fast\n", "general", "BLINK", "Fast"},          // LF, any case
        {"[ General ]\n  Blink  =   Fast  \n", "General", "Blink", "Fast"}, // trimmed
        {"[G]\nName=\"  quoted  \"\n", "G", "Name", "  quoted  "},          // one pair of quotes
        {"[G]\nName=\"\"x\"\"\n", "G", "Name", "\"x\""},
        {"[G]\nName=\"open\n", "G", "Name", "\"open"},                      // unmatched quote kept
        {"[G]\nName=a=b\n", "G", "Name", "a=b"},
        {"[G]\nName=\xE9\xFF\n", "G", "Name", "\xE9\xFF"},                  // bytes kept
        {"[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"},
        {"[A]\nK=1\n[B]\n", "B", "K", "default"},
        {"[A]\n;K=1\n", "A", "K", "default"},
        {"", "A", "K", "default"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        std::string file = dir.Write("t.ini", c.file);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "default", file), c.expected) << c.file;
    }
    EXPECT_EQ(GetPrivateProfileString("A", "K", "default", dir.File("missing.ini")), "default");
}

TEST(PrivateProfile, CutsToBufferSize)
{
    TempDir dir;
    std::string file = dir.Write("t.ini", "[A]\nK=abcdef\n");
    // The size counts the terminating null, so 4 leaves room for three characters.
    EXPECT_EQ(GetPrivateProfileString("A", "K", "", file, 4), "abc");
}

TEST(PrivateProfile, ReadsIntegers)
{
    // Digits are read up to the first other character, so 12abc gives 12 and abc gives 0. An
    // empty, blank or empty-quoted value gives the default 99 instead. 4294967295 is 2^32 - 1 and
    // wraps to -1 in 32 bits.
    const std::pair<const char*, int> cases[] = {
        {"42", 42}, {"-7", -7}, {"0x1F", 31}, {"12abc", 12}, {"abc", 0}, {"", 99}, {"  ", 99}, {"\"\"", 99},
        {"4294967295", -1},
    };
    TempDir dir;
    for (const auto& [text, value] : cases) {
        std::string file = dir.Write("t.ini", std::string("[A]\nN=") + text + "\n");
        EXPECT_EQ(GetPrivateProfileInt("A", "N", 99, file), value) << text;
    }
    EXPECT_EQ(GetPrivateProfileInt("A", "Missing", 99, dir.File("t.ini")), 99);
}

TEST(PrivateProfile, AFileChangedInPlaceIsReadAgainEvenAtTheSameSize)
{
    TempDir dir;
    std::string file = dir.Write("t.ini", "[A]\nK=1\n[b]\nK=x\n");
    EXPECT_EQ(GetPrivateProfileString("A", "K", "", file), "1");
    EXPECT_EQ(GetPrivateProfileString("B", "k", "", file), "x");
    for (const char* value : {"2", "3"}) { // same size, same inode, within one clock tick
        // Mode r+ does not truncate: the 8 bytes written cover the old [A] and K lines exactly,
        // and section [b] stays behind them. Neither size nor inode reveals the change.
        std::FILE* f = std::fopen(file.c_str(), "r+");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "[A]\nK=%s\n", value);
        std::fclose(f);
        EXPECT_EQ(GetPrivateProfileString("A", "K", "", file), value);
    }
    ASSERT_TRUE(WritePrivateProfileString("New", "N", "v", file));
    // The insertion pushes [New] further down, so a position remembered for it before this write
    // would be stale. Deleting [A] below shifts the sections again, the other way.
    ASSERT_TRUE(WritePrivateProfileString("b", "Added", "y", file)); // a key before [New]
    EXPECT_EQ(GetPrivateProfileString("new", "N", "", file), "v");
    EXPECT_EQ(GetPrivateProfileString("B", "Added", "", file), "y");
    ASSERT_TRUE(DeletePrivateProfileSection("A", file));
    EXPECT_EQ(GetPrivateProfileString("NEW", "n", "", file), "v");
    // Names come back in file order with the spelling of their headers, whatever case the lookups
    // used.
    EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"b", "New"}));
}

TEST(PrivateProfile, WritesInPlaceAppendsAndCreates)
{
    TempDir dir;
    std::string file = dir.File("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("A", "One", "1", file));
    ASSERT_TRUE(WritePrivateProfileString("B", "Two", "2", file));
    ASSERT_TRUE(WritePrivateProfileString("a", "Three", "3", file));
    ASSERT_TRUE(WritePrivateProfileString("A", "ONE", "uno", file));
    // Section a matches [A], so Three is appended there and no second section appears. ONE
    // replaces the line of One where it stands and brings its own spelling.
    EXPECT_EQ(dir.Read("new.ini"), "[A]\r\nONE=uno\r\nThree=3\r\n[B]\r\nTwo=2\r\n");
}

TEST(PrivateProfile, KeepsOtherLinesAndBlankLinesBetweenSections)
{
    TempDir dir;
    std::string file = dir.Write("t.ini", "; comment\n[A]\nX=1\n\n[B]\nY=2\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "Z", "3", file));
    // Z goes after the last key of [A] and before the blank line, which keeps separating the
    // sections. The LF input comes out as CR LF throughout.
    EXPECT_EQ(dir.Read("t.ini"), "; comment\r\n[A]\r\nX=1\r\nZ=3\r\n\r\n[B]\r\nY=2\r\n");
}

TEST(PrivateProfile, ListsAndDeletes)
{
    TempDir dir;
    std::string file = dir.Write("t.ini", "[A]\nX=1\nY=2\n[B]\nZ=3\n");
    EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(GetPrivateProfileKeys("a", file), (std::vector<std::string>{"X", "Y"}));
    ASSERT_TRUE(DeletePrivateProfileKey("A", "x", file));
    ASSERT_TRUE(DeletePrivateProfileSection("b", file));
    // Deleting from a section that does not exist succeeds and changes nothing.
    ASSERT_TRUE(DeletePrivateProfileKey("Nope", "x", file));
    EXPECT_EQ(dir.Read("t.ini"), "[A]\r\nY=2\r\n");
}

TEST(PrivateProfile, StructRoundTripAndChecks)
{
    TempDir dir;
    std::string file = dir.File("s.ini");
    const unsigned char data[3] = {0x01, 0xFF, 0x10};
    ASSERT_TRUE(WritePrivateProfileStruct("W", "P", data, sizeof data, file));
    // Two hex digits per byte, then a check byte holding the low 8 bits of the sum: 0x01 + 0xFF +
    // 0x10 = 0x110, giving 10.
    EXPECT_EQ(GetPrivateProfileString("W", "P", "", file), "01FF1010");
    unsigned char back[3] = {};
    EXPECT_TRUE(GetPrivateProfileStruct("W", "P", back, sizeof back, file));
    EXPECT_EQ(0, memcmp(back, data, 3));

    unsigned char two[2] = {};
    // Two bytes and their check would take six digits, but eight are stored.
    EXPECT_FALSE(GetPrivateProfileStruct("W", "P", two, sizeof two, file)); // wrong size
    dir.Write("s.ini", "[W]\nP=01FF1011\n");
    EXPECT_FALSE(GetPrivateProfileStruct("W", "P", back, sizeof back, file)); // bad check byte
}

TEST(PrivateProfile, FailedWriteKeepsTheFileAndReportsIt)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    std::string file = dir.Write("t.ini", "[A]\nX=1\n");
    // The file keeps its own write permission; the failure comes from the folder, where no new
    // entry can be made.
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString("A", "X", "2", file));
    // Removing entries needs write permission on the folder, so it is restored before the TempDir
    // goes out of scope.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(dir.Read("t.ini"), "[A]\nX=1\n");
}



TEST(PrivateProfile, FailedRenameLeavesNoTemporaryFile)
{
    TempDir dir;
    // A file cannot be renamed over a directory, which makes the last step of the write fail.
    std::filesystem::create_directory(dir.File("t.ini"));
    dir.Write("t.ini/inside", "x");
    EXPECT_FALSE(WritePrivateProfileString("A", "X", "2", dir.File("t.ini")));
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The iterator does not descend, so t.ini counts once and its content not at all; a leftover
    // temporary file would make it 2.
    EXPECT_EQ(entries, 1);
}
} // namespace
