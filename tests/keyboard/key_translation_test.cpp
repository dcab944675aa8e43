/*
 * Checks how a virtual key and a scan code turn into the key or function code a terminal session
 * acts on, both with the built-in tables and with key maps read from disk. The cases work through
 * the globals Wnd, KeyState and KeyTables, which the base fixture sets up as a 101-key session
 * before each test. Most map cases write a file to a temporary folder, name it in Wnd, call
 * LoadKeyboardMap and then translate, because a new map has no effect until it is loaded. Cases
 * about parsing alone hand ParseKeyMapFile their own vectors and leave the live tables untouched.
 */
#include "keyboard_fixture.h"

#include "keymaps/key_map_file.h"
#include "terminal/key_function_codes.h"
#include "terminal/virtual_keys.h"
#include "platform/private_profile.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"

#include <cstdio>

namespace {

class KeyTranslationTest : public KeyboardRecordTest {
protected:
    TempDir dir;

    // A map whose keys send `codes` (normal, Shift, Ctrl) through the shared writer.
    struct MapKey {
        std::uint32_t scan;
        std::uint32_t normal, shift, ctrl;
    };
    // Records are numbered by position in the list, not by scan code: the second key becomes key 1
    // whatever its scan is. The returned path lets a test damage or parse the file directly; a
    // test that goes through LoadKeyboardMap can ignore it.
    std::string WriteMap(const std::string& name, std::initializer_list<MapKey> keys)
    {
        std::string path = dir.File(name);
        CKeyMapFile f(path);
        f.WriteKeyCount(static_cast<std::uint32_t>(keys.size()));
        f.WriteStateCount(3);
        std::uint32_t i = 0;
        for (const MapKey& k : keys) {
            f.WriteKey(i, "K", {0, 0, 10, 10}, k.scan);
            std::uint32_t codes[3] = {k.normal, k.shift, k.ctrl};
            // Each 32-bit code is split in two: the low half is written as the code, the high half
            // as its flags. For example 0x01000041 is stored as code 0x0041 with flags 0x0100.
            for (std::uint32_t s = 0; s < 3; ++s)
                f.WriteKeyState(i, s, {}, {{0, 0, 1, 1}, 1, 1, codes[s] & 0xFFFF, codes[s] >> 16});
            ++i;
        }
        return path;
    }
    // Writes one slot in each live 101-key table without any map file, so the result no longer
    // depends on which modifier is held. The slots keep the value until tables are loaded again,
    // which SetUp does for the next test.
    static void SetAll101(std::uint32_t index, std::uint16_t code)
    {
        for (auto& t : KeyTables.live101.tables)
            t[index] = code;
    }
    // Fills in the session record and nothing more; the map takes effect at the next
    // LoadKeyboardMap. The slash is added here because folder and name are joined without a
    // separator, as the KeyMapPath cases below show.
    void UseMap(const std::string& name)
    {
        SetText(Wnd.szKeyMapDir, dir.path().string() + "/");
        SetText(Wnd.szCurrentKeyMap, name);
    }
};

// These three wrappers fix the modifier arguments, so a case gives just the virtual key and the
// scan code. The scan code carries the extended bit as 0x100: 0x1C is the main Enter key, 0x11C
// the one on the keypad.
int Plain(std::uint8_t vk, std::uint32_t flags) { return TranslateKey(vk, flags, false, 0); }
int Shifted(std::uint8_t vk, std::uint32_t flags) { return TranslateKey(vk, flags, true, VK_SHIFT); }
int Ctrl(std::uint8_t vk, std::uint32_t flags) { return TranslateKey(vk, flags, true, VK_CONTROL); }

TEST_F(KeyTranslationTest, BuiltIn101Rows)
{
    // One key with its result in each of the three states. Where a result equals vk, the row
    // cannot tell a table entry from the fallback to the virtual key. Scan 0x11D, right Ctrl,
    // shows both kinds: plain it gives VK_RETURN, with Shift or Ctrl it stays VK_CONTROL.
    struct Row {
        std::uint32_t scan;
        std::uint8_t vk;
        int normal, shift, ctrl;
    } rows[] = {
        {0x01, VK_ESCAPE, KFC_RESET, KFC_ATTN, VK_ESCAPE},
        {0x0F, VK_TAB, VK_TAB, KFC_BACKTAB, VK_TAB},
        {0x1C, VK_RETURN, VK_RETURN, KFC_NEWLINE, KFC_NEWLINE},
        {0x3B, VK_F1, VK_F1, VK_F13, VK_F1},
        {0x44, VK_F1 + 9, VK_F1 + 9, VK_F13 + 9, VK_F1 + 9},
        {0x57, VK_F1 + 10, VK_F1 + 10, VK_F13 + 10, VK_F1 + 10},
        {0x58, VK_F12, VK_F12, VK_F24, VK_F12},
        {0x45, VK_PAUSE, KFC_CLEAR, VK_PAUSE, KFC_SYSREQ},
        {0x51, VK_NEXT, KFC_PA2, VK_NEXT, VK_NEXT},
        {0x1E, 'A', 'A', 'A', 'A'},
        {0x02, '1', '1', '1', '1'},
        {0x27, VK_OEM_1, VK_OEM_1, VK_OEM_1, VK_OEM_1},
        {0x11C, VK_RETURN, VK_RETURN, KFC_NEWLINE, KFC_NEWLINE},
        {0x11D, VK_CONTROL, VK_RETURN, VK_CONTROL, VK_CONTROL},
        {0x148, VK_UP, VK_UP, VK_UP, VK_UP},
        {0x14F, VK_END, KFC_ERASE_EOF, VK_END, VK_END},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Plain(r.vk, r.scan), r.normal) << std::hex << r.scan;
        EXPECT_EQ(Shifted(r.vk, r.scan), r.shift) << std::hex << r.scan;
        EXPECT_EQ(Ctrl(r.vk, r.scan), r.ctrl) << std::hex << r.scan;
    }
}

TEST_F(KeyTranslationTest, ModifierKeysAndOtherModifiersKeepTheirVirtualKey)
{
    EXPECT_EQ(Plain(VK_CONTROL, 0x1D), VK_CONTROL);
    // A Shift key arrives with its own modifier already on and still has to come back as itself.
    EXPECT_EQ(Shifted(VK_SHIFT, 0x2A), VK_SHIFT);
    EXPECT_EQ(Shifted(VK_SHIFT, 0x36), VK_SHIFT);
    // Alt selects neither the plain entry (Reset) nor the Shift entry (Attn), so Esc stays
    // VK_ESCAPE.
    EXPECT_EQ(TranslateKey(VK_ESCAPE, 0x01, true, VK_MENU), VK_ESCAPE);
    // Repeat count and other flag bits above the extended bit are ignored.
    EXPECT_EQ(Plain(VK_ESCAPE, 0x4001), KFC_RESET);
}

// The 84-key and 102-key types have no tables of their own: they use the 101-key tables,
// so Reset, Attn, the PA keys and Erase EOF have keys there too.
TEST_F(KeyTranslationTest, KeyboardsWithoutTablesOfTheirOwnUseThe101KeyTables)
{
    for (std::int32_t type : {kKeyboard84, kKeyboard102}) {
        // The type changes without a new LoadKeyboardMap, so the choice of tables has to be made
        // when a key is translated, not when the tables are loaded.
        Wnd.nKeyboardType = type;
        EXPECT_EQ(Plain(VK_ESCAPE, 0x01), KFC_RESET) << type;
        EXPECT_EQ(Shifted(VK_ESCAPE, 0x01), KFC_ATTN) << type;
        EXPECT_EQ(Shifted(VK_TAB, 0x0F), KFC_BACKTAB) << type;
        EXPECT_EQ(Plain(VK_PRIOR, 0x149), KFC_PA1) << type;
        EXPECT_EQ(Plain(VK_NEXT, 0x151), KFC_PA2) << type;
        EXPECT_EQ(Plain(VK_END, 0x14F), KFC_ERASE_EOF) << type;
        EXPECT_EQ(Plain(VK_F1, 0x3B), VK_F1) << type;
    }
}

TEST_F(KeyTranslationTest, KeyboardsWithoutTablesOfTheirOwnTakeTheSessionsMap)
{
    Wnd.nKeyboardType = kKeyboard102;
    WriteMap("own.kmp", {{0x01, KFC_CLEAR, KFC_CLEAR, KFC_CLEAR}});
    UseMap("own");
    ASSERT_EQ(LoadKeyboardMap(false), 1);
    EXPECT_EQ(Plain(VK_ESCAPE, 0x01), KFC_CLEAR);
    // Emptying the name is enough to drop the map. The folder stays set, so it is the name that
    // decides.
    Wnd.szCurrentKeyMap[0] = '\0';
    ASSERT_EQ(LoadKeyboardMap(false), 1); // no map: the built-in tables again
    EXPECT_EQ(Plain(VK_ESCAPE, 0x01), KFC_RESET);
}

TEST_F(KeyTranslationTest, NumLockMovesKeypadDigitsUp32)
{
    // Two different markers show which slot was read: 0x47 holds 0x11 and 0x47 + 32 = 0x67 holds
    // 0x22. With Num Lock on, scan 0x47 must give 0x22, and with it off 0x11.
    SetAll101(0x47, 0x11);
    SetAll101(0x47 + 32, 0x22);
    KeyState.bNumLockOn = true;
    EXPECT_EQ(Plain(VK_NUMPAD0 + 7, 0x47), 0x22);
    EXPECT_EQ(Plain(VK_HOME, 0x147), VK_HOME); // the cursor-block key is not a keypad digit
    KeyState.bNumLockOn = false;
    EXPECT_EQ(Plain(VK_HOME, 0x47), 0x11);
}

TEST_F(KeyTranslationTest, BuiltInKeypadGivesDigitsWithNumLockAndCursorKeysWithout)
{
    // The virtual keys passed in already match the Num Lock state, so these lines check that the
    // built-in entries do not turn them into something else.
    KeyState.bNumLockOn = true;
    EXPECT_EQ(Plain(VK_NUMPAD0 + 8, 0x48), VK_NUMPAD0 + 8);
    EXPECT_EQ(Plain(VK_DECIMAL, 0x53), VK_DECIMAL);
    KeyState.bNumLockOn = false;
    EXPECT_EQ(Plain(VK_UP, 0x48), VK_UP);
    EXPECT_EQ(Plain(VK_DELETE, 0x53), VK_DELETE);
}

TEST_F(KeyTranslationTest, Keyboard122IndexesWithoutTheExtendedBit)
{
    Wnd.nKeyboardType = kKeyboard122;
    EXPECT_EQ(Plain(VK_ESCAPE, 0x01), KFC_RESET);
    // Without the extended bit, 0x148 becomes index 0x48, the same slot that keypad 8 uses. The
    // next test covers what that sharing means for digits.
    EXPECT_EQ(Plain(VK_UP, 0x148), VK_UP);
    EXPECT_EQ(Plain(VK_CONTROL, 0x11D), VK_RETURN);
    EXPECT_EQ(Plain(VK_F13, 0x64), VK_F13);
    EXPECT_EQ(Plain(VK_F24, 0x76), VK_F24);
    // F13 can be reached in two ways on this keyboard: by its own key at 0x64, or by Shift with
    // F1.
    EXPECT_EQ(Shifted(VK_F1, 0x3B), VK_F13);
}

TEST_F(KeyTranslationTest, Keyboard122KeypadDigitsStayDigitsWithNumLock)
{
    Wnd.nKeyboardType = kKeyboard122;
    // If 0x48 and 0x148 share a slot that means Up, keypad 8 could come out as a cursor key. With
    // Num Lock on, the digit's virtual key has to win.
    KeyState.bNumLockOn = true;
    const std::pair<std::uint32_t, std::uint8_t> digits[] = {
        {0x47, VK_NUMPAD0 + 7}, {0x48, VK_NUMPAD0 + 8}, {0x4B, VK_NUMPAD0 + 4}, {0x4D, VK_NUMPAD0 + 6},
        {0x50, VK_NUMPAD0 + 2}, {0x52, VK_NUMPAD0},     {0x53, VK_DECIMAL},
    };
    for (auto [scan, vk] : digits)
        EXPECT_EQ(Plain(vk, scan), vk) << std::hex << scan;
    KeyState.bNumLockOn = false;
    // Mixes plain and extended scan codes on purpose of coverage: with Num Lock off, both forms
    // must give the cursor key.
    const std::pair<std::uint32_t, std::uint8_t> cursorKeys[] = {
        {0x47, VK_HOME}, {0x148, VK_UP}, {0x14B, VK_LEFT}, {0x4D, VK_RIGHT}, {0x150, VK_DOWN},
        {0x152, VK_INSERT}, {0x53, VK_DELETE},
    };
    for (auto [scan, vk] : cursorKeys)
        EXPECT_EQ(Plain(vk, scan), vk) << std::hex << scan;
    EXPECT_EQ(Plain(VK_PRIOR, 0x149), KFC_PA1);
    EXPECT_EQ(Plain(VK_NEXT, 0x51), KFC_PA2);
    EXPECT_EQ(Plain(VK_END, 0x14F), KFC_ERASE_EOF);
}

TEST_F(KeyTranslationTest, MapReplacesTheLiveTables)
{
    // 0x70 is the value of VK_F1 and 0x0D that of VK_RETURN, so the A key turns into F1 and right
    // Ctrl into Enter. The Tab key is left out, which the check on Shift+Tab below relies on.
    WriteMap("host.kmp", {{0x01, 0xC3, 0xF6, 0x00C3}, {0x1E, 0x70, 0x41, 0x41}, {0x11D, 0x0D, 0x0D, 0x0D}});
    UseMap("host");
    ASSERT_EQ(LoadKeyboardMap(false), 1);
    EXPECT_EQ(Plain('A', 0x1E), VK_F1);
    EXPECT_EQ(Shifted(VK_ESCAPE, 0x01), KFC_ATTN);
    EXPECT_EQ(Plain(VK_CONTROL, 0x11D), VK_RETURN);
    // Keys the map leaves out are not mapped any more.
    EXPECT_EQ(Shifted(VK_TAB, 0x0F), VK_TAB);
    // No map named: the built-in tables return.
    Wnd.szCurrentKeyMap[0] = '\0';
    ASSERT_EQ(LoadKeyboardMap(false), 1);
    EXPECT_EQ(Shifted(VK_TAB, 0x0F), KFC_BACKTAB);
}

TEST_F(KeyTranslationTest, EntriesCombineCodeFlagsAndRejectCodesAboveFEFF)
{
    // The last two fields of a state record are the code and its flags, and the last field of Key0
    // is the scan code that picks the slot, here 0x10. State 0 therefore combines to 0x00C3 |
    // 0x0100 = 0x01C3.
    std::string path = dir.Write("f.kmp", "[KeysGeneral]\r\nKeys=1\r\n[KEYS]\r\nKey0=Q,0,0,1,1,0x0010\r\n"
                                          "Key0_0=0,0,0,0,0,0,0x0010,0x0000,0,0,0,0,1,1,0x00c3,0x0100\r\n"
                                          "Key0_1=0,0,0,0,0,0,0x0010,0x0000,0,0,0,0,1,1,0xff06,0x0000\r\n"
                                          "Key0_2=0,0,0,0,0,0,0x0010,0x0000,0,0,0,0,1,1,0x10041,0x0200\r\n");
    // 384 entries is 0x180, enough for the plain scan codes and the extended ones up to 0x17F.
    std::vector<std::uint16_t> t[3] = {std::vector<std::uint16_t>(384), std::vector<std::uint16_t>(384),
                                       std::vector<std::uint16_t>(384)};
    t[1][0x10] = 0x7777; // cleared before reading
    ASSERT_EQ(ParseKeyMapFile(path, t[0], t[1], t[2]), 1);
    EXPECT_EQ(t[0][0x10], 0x01C3);
    EXPECT_EQ(t[1][0x10], 0);      // 0xFF06 is no code of its own
    // Cutting 0x10041 to 16 bits would give 0x41 and an entry of 0x0241, so the limit has to be
    // tested on the full value.
    EXPECT_EQ(t[2][0x10], 0x0200); // a code above 0xFEFF counts as 0: the flags stay
}

TEST_F(KeyTranslationTest, IncompleteMapsLeaveThePreviousMapInForce)
{
    WriteMap("good.kmp", {{0x1E, 0x70, 0x70, 0x70}});
    UseMap("good.kmp");
    ASSERT_EQ(LoadKeyboardMap(false), 1);
    // A copy of the tables with the good map in force, against which each failed load is compared.
    KeyTableSet before = KeyTables.live101;

    // Shift entry of the fourth key missing, a key record without a comma, a short state
    // record, no key count.
    const char* breakers[][3] = {
        {"KEYS", "Key3_1", nullptr},
        {"KEYS", "Key2", "noindex"},
        {"KEYS", "Key1_2", "0x0001"},
        {"KeysGeneral", "Keys", nullptr},
    };
    // Each round writes a complete four-key map and then damages one record. Key3_1 comes after
    // three intact keys, so a loader that filled the live tables while reading would already have
    // changed them when it failed.
    for (auto& b : breakers) {
        std::string path = WriteMap("bad.kmp", {{0x02, 1, 1, 1}, {0x03, 2, 2, 2}, {0x04, 3, 3, 3}, {0x05, 4, 4, 4}});
        if (b[2])
            WritePrivateProfileString(b[0], b[1], b[2], path);
        else
            DeletePrivateProfileKey(b[0], b[1], path);
        UseMap("bad");
        EXPECT_EQ(LoadKeyboardMap(false), 0) << b[1];
        EXPECT_EQ(KeyTables.live101, before) << b[1];
        // Removes the damaged file so that the next round starts from a fresh one.
        std::remove(path.c_str());
    }
    UseMap("absent");
    EXPECT_EQ(LoadKeyboardMap(false), 0);
    EXPECT_EQ(KeyTables.live101, before);
}

TEST_F(KeyTranslationTest, IndicesBeyondTheTablesAreSkipped)
{
    // 0x1FF is 511, past the end of the tables. Unlike a broken record, such a key is dropped and
    // the load still returns 1.
    WriteMap("wide.kmp", {{0x1E, 0x70, 0x70, 0x70}, {0x1FF, 0x71, 0x71, 0x71}});
    Wnd.nKeyboardType = kKeyboard122;
    UseMap("wide");
    ASSERT_EQ(LoadKeyboardMap(false), 1);
    EXPECT_EQ(Plain('A', 0x1E), VK_F1);
    // In a 122-key session the map goes to that keyboard's tables, so the 101-key set must still
    // equal its defaults.
    EXPECT_EQ(KeyTables.live101, KeyTables.default101);
}

TEST_F(KeyTranslationTest, OverrideFileValuesWin)
{
    std::string path = WriteMap("o.kmp", {{0x1E, 0x70, 0x70, 0x70}});
    TempDir od;
    CKeyMapFile overrideFile(od.File("KMP override.ini"));
    // The override holds a single state record, with no counts and no key record. It replaces the
    // normal code of key 0 with 0x71, while Shift keeps 0x70 from the map.
    overrideFile.WriteKeyState(0, 0, {}, {{0, 0, 1, 1}, 1, 1, 0x71, 0});
    std::vector<std::uint16_t> t[3] = {std::vector<std::uint16_t>(384), std::vector<std::uint16_t>(384),
                                       std::vector<std::uint16_t>(384)};
    ASSERT_EQ(ParseKeyMapFile(path, t[0], t[1], t[2]), 1);
    EXPECT_EQ(t[0][0x1E], 0x70) << "without /od the override file is not read";
    Wnd.bOverrideDirGiven = 1;
    Wnd.strOverrideDir = od.path().string();
    ASSERT_EQ(ParseKeyMapFile(path, t[0], t[1], t[2]), 1);
    EXPECT_EQ(t[0][0x1E], 0x71);
    EXPECT_EQ(t[1][0x1E], 0x70);
}

TEST_F(KeyTranslationTest, MapNamesGetKmpUnlessTheyHaveAnExtension)
{
    EXPECT_EQ(KeyMapPath("/m/", "host"), "/m/host.kmp");
    EXPECT_EQ(KeyMapPath("/m/", "host.kmp"), "/m/host.kmp");
    EXPECT_EQ(KeyMapPath("/m/", "host.map"), "/m/host.map");
    // The results fit a rule that wants the dot four characters from the end: "host.map" has it
    // there, "a.b" does not and becomes "a.b.kmp". Names shorter than four characters, such as
    // "ab", must not be searched past their start.
    EXPECT_EQ(KeyMapPath("/m/", "a.b"), "/m/a.b.kmp");
    EXPECT_EQ(KeyMapPath("/m/", "ab"), "/m/ab.kmp");
}

TEST_F(KeyTranslationTest, KeyboardMapFolderFromTheSessionFile)
{
    ASSERT_TRUE(LoadSourceStringTable());
    Wnd.strUserDir = "/home/u/Orvane";
    struct Case {
        const char* value; // nullptr: key missing
        const char* expected;
    } cases[] = {
        {nullptr, "/home/u/Orvane/Keyboard Maps/"},
        {"", "/home/u/Orvane/Keyboard Maps/"},
        {"/srv/maps", "/srv/maps/"},
        {"/srv/maps/", "/srv/maps/"},
        {"./mine", "/home/u/Orvane/mine/"},
        {".\\mine", "/home/u/Orvane/mine/"},
    };
    for (const Case& c : cases) {
        // Rewriting the file each round drops the previous value, so the nullptr case really has a
        // section without the key. A missing key and an empty value both lead to the default
        // folder.
        std::string file = dir.Write("s.dcnf", "[Keyboard]\r\n");
        if (c.value)
            WritePrivateProfileString("Keyboard", "KeyboardMapFilePath", c.value, file);
        SetText(Wnd.szSessionFile, file);
        // Takes its input from Wnd.szSessionFile and leaves the result in Wnd.szKeyMapDir. The
        // folder ends in exactly one slash whether or not the value had one, and a leading "./" or
        // ".\" is resolved against strUserDir.
        GetKeyboardMapDir();
        EXPECT_STREQ(Wnd.szKeyMapDir, c.expected) << (c.value ? c.value : "(missing)");
    }
}

} // namespace
