/*
 * Checks how CKeyMapFile turns key records, state records, shift keys, counts and titles into
 * lines of a text file and back. Tests either write through the object and reread the result, or
 * put a hand-written body on disk and compare the parsed fields. Rectangles are held as left, top,
 * right, bottom but stored as left, top, width, height, so expected right and bottom values are
 * sums. Records are addressed by index, and the counts are separate entries that neither create
 * nor remove records.
 */
#include "keymaps/key_map_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

class KeyMapFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string Map(const std::string& body) { return dir.Write("map.kmp", body); }
};

TEST_F(KeyMapFileTest, WrittenMapReadsBackKeyByKey)
{
    CKeyMapFile f(dir.File("new.kmp"));
    ASSERT_TRUE(f.WriteKeyCount(2));
    ASSERT_TRUE(f.WriteStateCount(3));
    ASSERT_TRUE(f.WriteShiftKeyCount(1));
    ASSERT_TRUE(f.WriteTitle("Host keys"));
    KeyRect escRect{-5, 7, 35, 47};
    KeyFace face{{10, 20, 40, 60}, 1, 1, 0xC3, 0x100};
    KeyFace plain{{100, 0, 130, 40}, 0, 1, 0x1B, 0};
    ASSERT_TRUE(f.WriteKey(0, "Esc", escRect, 0x01));
    ASSERT_TRUE(f.WriteKeyState(0, 0, plain, face));
    ASSERT_TRUE(f.WriteKey(1, "RCtrl", {0, 0, 1, 1}, 0x11D));
    ASSERT_TRUE(f.WriteKeyState(1, 2, {{1, 2, 3, 4}, 0, 0, 0xFF06, 0}, {{1, 2, 3, 4}, 0, 0, 0xFF06, 0}));
    ASSERT_TRUE(f.WriteShiftKey(0, 0x10, 1));

    // A second object on the same path reads while the writer still exists, so the values must
    // already have reached the file and cannot come from fields kept in the writer.
    CKeyMapFile r(dir.File("new.kmp"));
    EXPECT_EQ(r.GetKeyCount(), 2u);
    EXPECT_EQ(r.GetStateCount(), 3u);
    EXPECT_EQ(r.GetShiftKeyCount(), 1u);
    EXPECT_EQ(r.GetTitle(), "Host keys");
    KeyRecord k0 = r.ReadKey(0);
    EXPECT_EQ(k0.strName, "Esc");
    EXPECT_EQ(k0.rect, escRect);
    EXPECT_EQ(k0.nCode, 0x01u);
    KeyStateRecord s0 = r.ReadKeyState(0, 0);
    EXPECT_EQ(s0.defaultFace, plain);
    EXPECT_EQ(s0.currentFace, face);
    EXPECT_TRUE(s0.IsRemapped());
    EXPECT_EQ(r.ReadKey(1).nCode, 0x11Du);
    EXPECT_FALSE(r.ReadKeyState(1, 2).IsRemapped());
    EXPECT_EQ(r.ReadKeyState(1, 2).currentFace.nCode, 0xFF06u);
    ShiftKeyRecord sk;
    ASSERT_TRUE(r.ReadShiftKey(0, sk));
    EXPECT_EQ(sk.nCode, 0x10u);
    EXPECT_EQ(sk.nState, 1u);
}

TEST_F(KeyMapFileTest, RecordsAreWrittenInTheirTextFormats)
{
    std::string path = dir.File("fmt.kmp");
    CKeyMapFile f(path);
    f.WriteKeyCount(1);
    f.WriteKey(0, "Enter", {-2, 3, 8, 13}, 0x11C);
    // State records print a negative left as signed, key records as unsigned: -1 stays -1 here,
    // while -2 above becomes 4294967294. Right and bottom turn into sizes, so 4 - (-1) gives width
    // 5 and 6 - 2 gives height 4.
    f.WriteKeyState(0, 1, {{1, 2, 4, 6}, 0, 1, 0xD, 0}, {{-1, 2, 4, 6}, 1, 1, 0xC5, 0xAB});
    f.WriteShiftKey(3, 0x2A, 1);
    std::string text = dir.Read("fmt.kmp");
    EXPECT_NE(text.find("[KeysGeneral]\r\nKeys=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Key0=Enter,4294967294,3,10,10,0x011c\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Key0_1=1,2,3,4,0,1,0x000d,0x0000,-1,2,5,4,1,1,0x00c5,0x00ab\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[SKEYS]\r\nSKey3=0x002a,1\r\n"), std::string::npos) << text;
}

TEST_F(KeyMapFileTest, NameSeparatorsAreLeftOutWhenWritten)
{
    CKeyMapFile f(dir.File("n.kmp"));
    // A comma in the name would shift the later fields and an equals sign would move the start of
    // parsing, so both have to go for the rectangle and code to read back intact.
    f.WriteKey(0, "A,B=C", {1, 2, 3, 4}, 0x1E);
    KeyRecord k = f.ReadKey(0);
    EXPECT_EQ(k.strName, "ABC");
    EXPECT_EQ(k.rect, (KeyRect{1, 2, 3, 4}));
    EXPECT_EQ(k.nCode, 0x1Eu);
}

struct KeyCase {
    const char* record;
    const char* name;
    KeyRect rect;
    std::uint32_t code;
};

TEST_F(KeyMapFileTest, KeyRecordsReadWithBounds)
{
    // Fields are taken by position. In the record with the extra comma, B fills left and reads as
    // 0, 1 is the top, 2 and 3 are the size, giving {0, 1, 2, 4}, and 4 is taken as the code.
    // Fields that are absent or not numeric read as 0, so a short record becomes an empty
    // rectangle at its position.
    const KeyCase cases[] = {
        {"Esc,1,2,3,4,0x0001", "Esc", {1, 2, 4, 6}, 0x01},
        {"Esc,1,2,3,4,C3", "Esc", {1, 2, 4, 6}, 0xC3},       // code without "0x"
        {"Esc,1,2,3,4,0X00C3", "Esc", {1, 2, 4, 6}, 0xC3},   // upper-case prefix and digits
        {"Na=me,1,2,3,4,0x1e", "me", {1, 2, 4, 6}, 0x1E},    // parsing starts after "="
        {"A,B,1,2,3,4,0x1e", "A", {0, 1, 2, 4}, 0x04},       // a comma shifts the fields
        {"Esc,1,2", "Esc", {1, 2, 1, 2}, 0},                 // short record
        {"Esc", "Esc", {0, 0, 0, 0}, 0},
        {"K,4294967291,5,10,10,0x01", "K", {-5, 5, 5, 15}, 0x01}, // -5 written with %u
        {"K,-5,-6,10,10,0x01", "K", {-5, -6, 5, 4}, 0x01},
        {"K,1,2,3,4,0x123456789", "K", {1, 2, 4, 6}, 0xFFFFFFFF}, // saturates
        {"K,x,y,w,h,zz", "K", {0, 0, 0, 0}, 0},
    };
    for (const KeyCase& c : cases) {
        CKeyMapFile f(Map(std::string("[KEYS]\nKey0=") + c.record + "\n"));
        KeyRecord k = f.ReadKey(0);
        EXPECT_EQ(k.strName, c.name) << c.record;
        EXPECT_EQ(k.rect, c.rect) << c.record;
        EXPECT_EQ(k.nCode, c.code) << c.record;
    }
}

TEST_F(KeyMapFileTest, MissingRecordsReadAsZeros)
{
    CKeyMapFile f(Map("[KEYS]\nKey0=Esc,1,2,3,4,0x01\n"));
    KeyRecord k = f.ReadKey(5);
    EXPECT_EQ(k.strName, "");
    EXPECT_EQ(k.rect, KeyRect{});
    EXPECT_EQ(k.nCode, 0u);
    KeyStateRecord s = f.ReadKeyState(0, 1);
    EXPECT_EQ(s.defaultFace, KeyFace{});
    EXPECT_EQ(s.currentFace, KeyFace{});
}

TEST_F(KeyMapFileTest, StateRecordFieldsReadAsWritten)
{
    // Section and entry names are matched without regard to case. The third entry stops after the
    // width, so the height, the codes and the whole current face stay zero.
    CKeyMapFile f(Map("[keys]\n"
                      "key0_0=10,20,30,40,1,0,0x00C3,0x0100,-3,4294967295,2,2,0,1,0xFF06,0xabcd\n"
                      "Key0_1=10,20,30,40,0,0,C3,0x0000,0,0,0,0,0,0,0x00c3,0x0000\n"
                      "Key0_2=1,2,3\n"));
    KeyStateRecord s0 = f.ReadKeyState(0, 0);
    EXPECT_EQ(s0.defaultFace.rect, (KeyRect{10, 20, 40, 60}));
    EXPECT_EQ(s0.defaultFace.nFunction, 1);
    EXPECT_EQ(s0.defaultFace.nAssignable, 0);
    EXPECT_EQ(s0.defaultFace.nCode, 0xC3u);
    EXPECT_EQ(s0.defaultFace.nCodeFlags, 0x100u);
    EXPECT_EQ(s0.currentFace.rect, (KeyRect{-3, -1, -1, 1}));
    EXPECT_EQ(s0.currentFace.nAssignable, 1);
    EXPECT_EQ(s0.currentFace.nCode, 0xFF06u);
    EXPECT_EQ(s0.currentFace.nCodeFlags, 0xABCDu);
    // Two characters are always skipped: bare digits lose their first two.
    EXPECT_EQ(f.ReadKeyState(0, 1).defaultFace.nCode, 0u);
    EXPECT_EQ(f.ReadKeyState(0, 1).currentFace.nCode, 0xC3u);
    KeyStateRecord shortRec = f.ReadKeyState(0, 2);
    EXPECT_EQ(shortRec.defaultFace.rect, (KeyRect{1, 2, 4, 2}));
    EXPECT_EQ(shortRec.currentFace, KeyFace{});
}

TEST_F(KeyMapFileTest, CountsAndTitle)
{
    // Digits are read up to the first other character, so 12abc counts as 12, and a negative count
    // becomes 0 rather than a huge unsigned number. The word EMPTY reads like a missing value for
    // both the count and the title.
    struct Case {
        const char* body;
        std::uint32_t keys;
        const char* title;
    } cases[] = {
        {"[KeysGeneral]\nKeys=101\nTitle=US\n", 101, "US"},
        {"[keysgeneral]\nKEYS=12abc\nTitle=\n", 12, ""},
        {"[KeysGeneral]\nKeys=-3\n", 0, ""},
        {"[KeysGeneral]\nKeys=EMPTY\nTitle=EMPTY\n", 0, ""},
        {"[Other]\nKeys=5\n", 0, ""},
    };
    for (const Case& c : cases) {
        CKeyMapFile f(Map(c.body));
        EXPECT_EQ(f.GetKeyCount(), c.keys) << c.body;
        EXPECT_EQ(f.GetTitle(), c.title) << c.body;
    }
}

TEST_F(KeyMapFileTest, MissingFileIsAnEmptyKeyboard)
{
    CKeyMapFile f(dir.File("absent.kmp"));
    EXPECT_EQ(f.GetKeyCount(), 0u);
    EXPECT_EQ(f.GetStateCount(), 0u);
    EXPECT_EQ(f.GetShiftKeyCount(), 0u);
    EXPECT_EQ(f.GetTitle(), "");
    ShiftKeyRecord sk;
    EXPECT_FALSE(f.ReadShiftKey(0, sk));
    std::vector<AltFace> alts;
    EXPECT_FALSE(f.ReadAltMaps(alts));
}

TEST_F(KeyMapFileTest, ShiftKeyEntriesThatAreMissingAreSkipped)
{
    CKeyMapFile f(Map("[KeysGeneral]\nSKeys=2\n[SKEYS]\nSKey0=0x002A,1\n"));
    EXPECT_EQ(f.GetShiftKeyCount(), 2u);
    ShiftKeyRecord sk;
    ASSERT_TRUE(f.ReadShiftKey(0, sk));
    EXPECT_EQ(sk.nCode, 0x2Au);
    EXPECT_EQ(sk.nState, 1u);
    EXPECT_FALSE(f.ReadShiftKey(1, sk));
}

TEST_F(KeyMapFileTest, AlternativeFacesAppendPresentEntries)
{
    // Alt1 is absent, so the entry read from Alt2 lands at vector index 1: positions in the result
    // are not file indices. Alt2 also lacks its last height, which leaves bottom equal to top at
    // -1.
    CKeyMapFile f(Map("[KeysGeneral]\nAltMaps=3\n[ALT MAPS]\nAlt0=1,2,3,4,5,6,7,8\nAlt2=0,0,10,10,-1,-1,12\n"));
    std::vector<AltFace> alts;
    ASSERT_TRUE(f.ReadAltMaps(alts));
    ASSERT_EQ(alts.size(), 2u);
    EXPECT_EQ(alts[0].face, (KeyRect{1, 2, 4, 6}));
    EXPECT_EQ(alts[0].drawn, (KeyRect{5, 6, 12, 14}));
    EXPECT_EQ(alts[1].face, (KeyRect{0, 0, 10, 10}));
    EXPECT_EQ(alts[1].drawn, (KeyRect{-1, -1, 11, -1}));
}

TEST_F(KeyMapFileTest, LongValuesAreCutAtTheReadBuffer)
{
    std::string name(300, 'n');
    CKeyMapFile f(Map("[KEYS]\nKey0=" + name + ",1,2,3,4,0x01\n"));
    KeyRecord k = f.ReadKey(0);
    // Only 254 characters of the value survive the read. The cut falls inside the name, so the
    // commas and numbers after it are lost and the other fields read as zero.
    EXPECT_EQ(k.strName, std::string(254, 'n'));
    EXPECT_EQ(k.rect, KeyRect{});
    EXPECT_EQ(k.nCode, 0u);
}

TEST_F(KeyMapFileTest, RewriteKeepsEntriesBeyondTheNewCounts)
{
    std::string path = Map("[KeysGeneral]\nKeys=3\n[KEYS]\nKey2=Old,1,1,1,1,0x05\n");
    CKeyMapFile f(path);
    f.WriteKeyCount(1);
    f.WriteKey(0, "New", {0, 0, 2, 2}, 0x06);
    EXPECT_EQ(f.GetKeyCount(), 1u);
    EXPECT_EQ(f.ReadKey(0).strName, "New");
    // Lowering the count leaves Key2 in the file, so a reader that ignores GetKeyCount can still
    // meet records of an earlier map.
    EXPECT_EQ(f.ReadKey(2).strName, "Old");
}

} // namespace
