/*
 * Checks the bytes and values that macros leave on disk and those read back: the macro file with
 * its header and records, the delay file, the assignments in the session file and the transfer
 * record. Most tests start from a reset global Wnd and a temporary folder, call the recorder or
 * the header writer and compare the result byte for byte or key by key. A recorded macro takes a
 * fixed path: start, keys, save path, header, then records. The last two groups test plain
 * functions and need no folder.
 */
#include "macro_fixture.h"

#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "core/policy.h"
#include "platform/private_profile.h"
#include "string_table_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

class MacroFileTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData();
        UseMacroFolders(dir);
    }
    // Runs even when a fatal check has ended a test early, so an open recording can't reach the
    // next test.
    void TearDown() override { DiscardMacroRecording(); }
    std::string MacroPath(const std::string& name) { return dir.File("Macros/" + name + ".mac"); }
    // Records as the recorder is fed by the key paths.
    void Record(const std::function<void()>& typing)
    {
        RecordMacro(false);
        typing();
        // Neither call below takes a path; both work on szMacroSaveFile, so it has to be set
        // first. The header is written before the recorded keys, which follow it in the file.
        SetText(Wnd.szMacroSaveFile, MacroPath("Logon"));
        char description[kMacroDescriptionSize] = "Log on";
        ASSERT_TRUE(WriteMacroHeader("Logon", description, false, false, false, 0));
        ASSERT_TRUE(SaveRecordedMacro());
        Wnd.bMacroRecording = 0;
    }
};

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST_F(MacroFileTest, EnterTwoRestoresAndPf3GiveTheHeaderAndRecordsByteForByte)
{
    std::string tempName;
    Record([&] {
        RecordMacroKey('\r', 0, 0, 0, false);
        MacroAidKeySent();
        Wnd.nKeyboardResetsOccurred += 2; // two host writes with keyboard restore
        tempName = Wnd.szMacroTempFile;
        RecordMacroKey(0x72, 0, 1, 0x3D, true);
        MacroAidKeySent();
    });
    const std::string bytes = dir.Read("Macros/Logon.mac");
    ASSERT_EQ(bytes.size(), kMacroHeaderSize + 4 * kMacroRecordSize);
    EXPECT_EQ(bytes.substr(0, 7), std::string("Log on\0", 7));
    EXPECT_EQ(bytes.substr(256, 2), "Xy");
    // Four records of 8 bytes: Enter (0x0D), the 2 resets counted since that aid key was sent, F3
    // (0x72) with its other values as little-endian words, and the end mark. The resets stand
    // ahead of the next key; none came after F3, so no such record follows it. The length 32 is
    // given because the text holds zero bytes.
    const std::string expected("\x0D\0\0\0\0\0\0\0"
                               "\xF0\xF0\0\0\x02\0\0\0"
                               "\x72\0\x3D\0\x01\0\x01\0"
                               "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                               32);
    EXPECT_EQ(bytes.substr(kMacroHeaderSize), expected);
    EXPECT_EQ(ModeOf(MacroPath("Logon")), 0600u);
    EXPECT_FALSE(tempName.empty());
    EXPECT_FALSE(std::filesystem::exists(tempName)) << "the recording's temporary file stays behind";
}

TEST_F(MacroFileTest, RecordingFileIsPrivateAndGoesWhenDiscarded)
{
    RecordMacro(false);
    RecordMacroKey('a', 0, 0, 0, false);
    const std::string temp = Wnd.szMacroTempFile;
    ASSERT_TRUE(std::filesystem::exists(temp));
    EXPECT_EQ(ModeOf(temp), 0600u);
    EXPECT_EQ(std::filesystem::path(temp).filename().string().substr(0, 3), "qmk");
    RecordMacro(true); // no save dialog installed: cancelled
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(Wnd.bMacroRecording, 0);
}

TEST_F(MacroFileTest, ClickAfterAnAidComesAfterItsResetsRecord)
{
    Record([] {
        RecordMacroKey('\r', 0, 0, 0, false);
        MacroAidKeySent();
        Wnd.nKeyboardResetsOccurred = 1;
        RecordMacroClick(5, 3);
    });
    const std::string records = dir.Read("Macros/Logon.mac").substr(kMacroHeaderSize);
    // Skips the 8 bytes of Enter, so the 16 compared are one resets record and the click. The
    // resets have to come first, since that is the order in which the two happened.
    EXPECT_EQ(records.substr(8, 16), RecordBytes(ResetsRecord(1)) + RecordBytes(ClickRecord(5, 3)));
}

TEST_F(MacroFileTest, DelayFileHoldsAll31KeysInOrder)
{
    std::array<int, kDelayKeyCount> values{};
    values[9] = 15; // PF3
    values[0] = -4;
    // Neither this value nor the -4 may reach the file as it stands: -4 becomes 0 and 1 << 30
    // becomes kMaxDelayTenths. Keys left at 0 are written too.
    values[1] = 1 << 30;
    const std::string path = dir.File("Macros/Logon.dly");
    ASSERT_TRUE(WriteMacroDelays(path, values));
    EXPECT_EQ(ModeOf(path), 0600u);
    std::string expected = "[Delays]\r\n";
    for (int i = 0; i < kDelayKeyCount; ++i) {
        int v = i == 9 ? 15 : i == 1 ? kMaxDelayTenths : 0;
        expected += std::string(DelayNameTable[i].name) + "=" + std::to_string(v) + "\r\n";
    }
    EXPECT_EQ(dir.Read("Macros/Logon.dly"), expected);
    EXPECT_EQ(ReadDelayMs(path, "PF3"), 1500u);
}

struct DelayCase {
    const char* value;
    std::uint32_t ms;
};

class DelayValues : public MacroFileTest, public ::testing::WithParamInterface<DelayCase> {};

// The file holds tenths of a second, so 15 gives 15 * 100 = 1500 ms. For 2147483647 that product
// would not fit in 32 bits; the value has to be cut to 6000 tenths first, which gives 600000.
// Hexadecimal is read as a number, and text that is no number counts as 0.
TEST_P(DelayValues, AreClampedAndComputedWithoutOverflow)
{
    const std::string path = dir.Write("Macros/X.dly", std::string("[Delays]\nEnter=") + GetParam().value + "\n");
    EXPECT_EQ(ReadDelayMs(path, "Enter"), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(Values, DelayValues,
                         ::testing::Values(DelayCase{"15", 1500}, DelayCase{"-5", 0}, DelayCase{"2147483647", 600000},
                                           DelayCase{"0x7FFFFFFF", 600000}, DelayCase{"junk", 0}));

TEST_F(MacroFileTest, MissingDelayFileMeansNoDelays)
{
    EXPECT_EQ(ReadDelayMs(dir.File("Macros/none.dly"), "Enter"), 0u);
    EXPECT_EQ(ReadMacroDelays(dir.File("Macros/none.dly")), (std::array<int, kDelayKeyCount>{}));
}

struct NameCase {
    const char* name;
    bool valid;
};

class MacroNames : public MacroFileTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(MacroNames, PathsAndHiddenNamesAreRefusedEverywhere)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(IsValidMacroName(c.name), c.valid);
    EXPECT_EQ(MacroFilePath(c.name).empty(), !c.valid);
    EXPECT_EQ(StartMacroByName(c.name), c.valid);
    StopMacro();
    // A usable path is set, so a refused header can be put down to the name alone. The name has to
    // be checked before the file is opened, as no file may appear.
    SetText(Wnd.szMacroSaveFile, MacroPath("victim"));
    char description[kMacroDescriptionSize] = {};
    if (!c.valid) {
        EXPECT_FALSE(WriteMacroHeader(c.name, description, false, false, false, 0));
        EXPECT_FALSE(std::filesystem::exists(MacroPath("victim")));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, MacroNames,
                         ::testing::Values(NameCase{"Logon", true}, NameCase{"a b-c_1", true},
                                           NameCase{"../escape", false}, NameCase{"sub/name", false},
                                           NameCase{"..", false}, NameCase{".hidden", false},
                                           NameCase{"back\\slash", false}, NameCase{"bell\a", false},
                                           NameCase{"", false}, NameCase{"123456789012345678901234567890", false}));

TEST_F(MacroFileTest, ListIsSortedTakesOnlyMarkedFilesAndStopsAt100)
{
    for (int i = 0; i < 102; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%03d.mac", 101 - i);
        dir.Write(std::string("Macros/") + name, MacroHeader("d"));
    }
    dir.Write("Macros/aaa-short.mac", "short");
    dir.Write("Macros/aab-marker.mac", std::string(256, 'x') + "xY");
    dir.Write("Macros/aac.MAC", MacroHeader());
    std::string longText(300, 'L');
    dir.Write("Macros/Long.mac", longText.substr(0, 256) + "Xy");
    // Long.mac plus m000 to m098 make 100, so m099 to m101 drop out: the list is sorted before it
    // is cut. The three aa files would stand between Long.mac and m000 if they were taken; they
    // fail on length, on the marker xY and on the upper-case extension. Long.mac has no zero byte
    // in its 256 description bytes, so its text is cut to 255.
    LoadMacroList();
    ASSERT_EQ(MacroList.size(), std::size_t(kMacroListMax));
    EXPECT_EQ(MacroList[0].fileName, "Long.mac");
    EXPECT_EQ(MacroList[0].description, std::string(255, 'L'));
    EXPECT_EQ(MacroList[1].fileName, "m000.mac");
    EXPECT_EQ(MacroList[99].fileName, "m098.mac");
}

TEST_F(MacroFileTest, DescriptionOf255CharactersSurvives)
{
    SetText(Wnd.szMacroSaveFile, MacroPath("Full"));
    char description[kMacroDescriptionSize];
    std::memset(description, 'D', 255);
    description[255] = '\0';
    ASSERT_TRUE(WriteMacroHeader("Full", description, false, false, false, 0));
    std::string read;
    ASSERT_TRUE(ReadMacroDescription(read, MacroPath("Full")));
    EXPECT_EQ(read, std::string(255, 'D'));
}

class SessionFileAssignments : public MacroFileTest {
protected:
    std::string session;
    void SetUp() override
    {
        MacroFileTest::SetUp();
        session = dir.Write("Host.dcnf", "[EasyKey]\r\nF5=Logon\r\n");
        SetText(Wnd.szSessionFile, session);
        Wnd.bSessionLoaded = 1;
        SetText(Wnd.EasyKey[3], "Logon");
        SetText(Wnd.szMacroSaveFile, MacroPath("Logon"));
    }
};

TEST_F(SessionFileAssignments, EasyKeyMovesFromF5ToShF3)
{
    char description[kMacroDescriptionSize] = {};
    ASSERT_TRUE(WriteMacroHeader("Logon", description, false, false, true, 13));
    EXPECT_EQ(GetPrivateProfileString("EasyKey", "ShF3", "?", session), "Logon");
    // An emptied key gives "" where a missing one would give the default "?", so F5 stays in the
    // file without a value.
    EXPECT_EQ(GetPrivateProfileString("EasyKey", "F5", "?", session), "");
    EXPECT_EQ(FindEasyKeySlot("Logon"), 13);
    EXPECT_EQ(FindEasyKeySlot("logon"), -1) << "names compare with case";
}

TEST_F(SessionFileAssignments, OnlyTheNamedKeysAndNothingWithoutASessionOrOnAReadOnlyFile)
{
    SetText(Wnd.szAutoMacro, "Logon");
    char description[kMacroDescriptionSize] = {};
    ASSERT_TRUE(WriteMacroHeader("Logon", description, true, false, false, 0));
    EXPECT_EQ(GetPrivateProfileString("Connection", "AutoMacro", "?", session), "Logon");
    EXPECT_EQ(GetPrivateProfileKeys("Connection", session), std::vector<std::string>{"AutoMacro"});

    // Baseline for the next two steps. In both, WriteMacroHeader still returns true: the macro
    // itself is saved even though the ticked assignment does not reach the session file.
    const std::string before = dir.Read("Host.dcnf");
    ::chmod(session.c_str(), 0444);
    SetText(Wnd.szToolbarPlayMacro, "Logon");
    ASSERT_TRUE(WriteMacroHeader("Logon", description, false, true, false, 0));
    EXPECT_EQ(dir.Read("Host.dcnf"), before);
    ::chmod(session.c_str(), 0644);

    Wnd.bSessionLoaded = 0;
    SetText(Wnd.EasyKey[3], "Logon");
    ASSERT_TRUE(WriteMacroHeader("Logon", description, false, true, true, 0));
    EXPECT_EQ(dir.Read("Host.dcnf"), before);
    EXPECT_STREQ(Wnd.EasyKey[0], "Logon") << "the run keeps the chosen slot without a file to store it in";
    EXPECT_STREQ(Wnd.EasyKey[3], "") << "and the macro's old slot is emptied";
}

TEST_F(MacroFileTest, WindowsFolderThatDoesNotExistFallsBackToTheDefault)
{
    const std::string session = dir.Write("Host.dcnf", "[Macro]\r\nMacroFilePath=C:\\Users\\me\\Macros\\\r\n");
    SetText(Wnd.szSessionFile, session);
    Wnd.bSessionLoaded = 1;
    GetMacroDirectory();
    EXPECT_EQ(std::string(Wnd.szMacroDir), dir.File("Macros/"));
    // The session file is rewritten under the same name, so the second call has to read it again.
    // That call also adds the slash missing from the configured path.
    dir.Write("Host.dcnf", "[Macro]\r\nMacroFilePath=" + dir.File("Other") + "\r\n");
    GetMacroDirectory();
    EXPECT_EQ(std::string(Wnd.szMacroDir), dir.File("Other") + "/");
}

TEST_F(MacroFileTest, FileTransferRecordIsReadAs858BytesAndMadeSafe)
{
    FileTransferBlock hostile;
    // No text field has a closing zero now. The clean-up has to set one in the last byte, which
    // gives a length of size - 1; FtpClientPath is emptied altogether instead.
    std::memset(&hostile, 'A', sizeof hostile);
    hostile.StructuredFieldSize = 1 << 30;
    hostile.Timeout = -7;
    hostile.RecordFormat = 99;
    hostile.SpaceUnits = -1;
    hostile.TransactionMonitor = 1000;
    const std::string record = FileTransferRecordBytes(hostile);
    ASSERT_EQ(record.size(), 858u);
    FileTransferBlock b;
    std::memcpy(&b, record.data() + 2, sizeof b);
    SanitizeMacroTransferBlock(b);
    EXPECT_EQ(std::strlen(b.HostFileName), sizeof b.HostFileName - 1);
    EXPECT_EQ(std::strlen(b.PcFileName), sizeof b.PcFileName - 1);
    EXPECT_EQ(std::strlen(b.ProgramName), sizeof b.ProgramName - 1);
    EXPECT_EQ(b.FtpClientPath[0], '\0');
    // Numbers out of range are pulled to the nearest limit: 1 << 30 to 32512, 99 to 3, 1000 to 2
    // and the negative ones to 0.
    EXPECT_EQ(b.StructuredFieldSize, 32512);
    EXPECT_EQ(b.Timeout, 0);
    EXPECT_EQ(b.RecordFormat, 3);
    EXPECT_EQ(b.SpaceUnits, 0);
    EXPECT_EQ(b.TransactionMonitor, 2);
}

TEST(MacroRecords, KindsFollowTheirBytes)
{
    EXPECT_EQ(KindOf(KeyRecord(0x10, 0x10, 0x2A, 1, true)), MacroRecordKind::Key);
    EXPECT_EQ(KindOf(KeyRecord('\r', 0, 0, 0, false)), MacroRecordKind::Key);
    EXPECT_EQ(KindOf(ResetsRecord(0x1FF)), MacroRecordKind::Resets);
    EXPECT_EQ(ResetsRecord(0x1FF).word2, 0xFF);
    EXPECT_EQ(KindOf(EndRecord()), MacroRecordKind::End);
    // Each of these three has one value that no key record may hold, 7, 5 and 9 in turn, and that
    // is enough to make it Unknown.
    EXPECT_EQ(KindOf(MacroRecord{0x41, 0x00, 0, 0, 7, 0}), MacroRecordKind::Unknown);
    EXPECT_EQ(KindOf(MacroRecord{0x41, 0x05, 0, 0, 0, 0}), MacroRecordKind::Unknown);
    EXPECT_EQ(KindOf(MacroRecord{0x41, 0x00, 0, 0, 1, 9}), MacroRecordKind::Unknown);
    EXPECT_TRUE(IsDelayedAidKey('\r', false));
    EXPECT_FALSE(IsDelayedAidKey('\r', true));
    EXPECT_TRUE(IsDelayedAidKey(0x87, true));
    EXPECT_FALSE(IsDelayedAidKey(0xC3, true));
}

struct EasyKeyCase {
    int fkey;
    bool alt, ctrl, shift;
    int slot;
};

class EasyKeys : public ::testing::TestWithParam<EasyKeyCase> {};

TEST_P(EasyKeys, AltFunctionKeysChooseTheirSlot)
{
    const EasyKeyCase& c = GetParam();
    EXPECT_EQ(EasyKeySlotOf(c.fkey, c.alt, c.ctrl, c.shift), c.slot);
}

// With Alt alone, F1 and F3 give 0 and 2; F4 has no slot, so the count closes up and F5 gives 3.
// F11 needs Ctrl as well and gives 9, and F12 gives 10. With Shift the slot is the key number plus
// 10, so F4 gives 14. Without Alt, or for a key with no slot, the result is -1.
INSTANTIATE_TEST_SUITE_P(Keys, EasyKeys,
                         ::testing::Values(EasyKeyCase{1, true, false, false, 0}, EasyKeyCase{3, true, false, false, 2},
                                           EasyKeyCase{4, true, false, false, -1}, EasyKeyCase{5, true, false, false, 3},
                                           EasyKeyCase{12, true, false, false, 10},
                                           EasyKeyCase{11, true, false, false, -1},
                                           EasyKeyCase{11, true, true, false, 9}, EasyKeyCase{4, true, false, true, 14},
                                           EasyKeyCase{1, true, false, true, 11}, EasyKeyCase{12, true, false, true, 22},
                                           EasyKeyCase{5, false, false, false, -1}));

} // namespace
