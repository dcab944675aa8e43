/*
 * Drives saving, loading, naming and prompting for session files through the global Wnd record,
 * real files in a temporary folder and a fake host that stands in for the window. A typical test
 * writes a file body, loads it, and then checks Wnd, the host's counters and the messages
 * collected in sink. Others fill Wnd, save it, and read the result back with the profile functions
 * or as raw text. Wnd, the host pointer and the peer table are shared state, so the fixture sets
 * the host after the base set-up and clears it before the base tear-down. Within a test, values
 * left in Wnd by one load are still there at the next, and several tests rely on that.
 */
#include "core/session_file.h"

#include "core/file_names.h"
#include "core/registry.h"
#include "core/session_file_host.h"
#include "core/session_file_peers.h"
#include "host/session_peers.h"
#include "core/session_settings.h"
#include "platform/private_profile.h"
#include "terminal/color_scheme_file.h"

#include "config_test_support.h"

#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the loader's and writer's questions about the window with fixed values and counts the
// calls that change it. Tests can therefore tell a placement that was applied from one that was
// passed over.
class FakeHost : public ISessionFileHost {
public:
    // A fitted request changes only the right edge, to left + 999. With the default placement that
    // gives 1009 instead of 810, so a test can see from the stored value which kind of save was
    // made.
    bool CurrentPlacement(WindowPlacement& p, bool fit) override
    {
        p = placement;
        if (fit)
            p.right = p.left + 999;
        return true;
    }
    void ApplyPlacement(const WindowPlacement& p) override { applied = p; ++placementsApplied; }
    void UseDefaultFrameSize() override { ++defaultFrames; }
    // The left edge is negative, as with a monitor to the left of the main one. A limit of plain
    // zero would therefore give a different result from the real origin.
    void VirtualScreenOrigin(int& left, int& top) override { left = -1280, top = 0; }
    // Only the name "gone" fails to load, which lets one test cover both outcomes.
    bool LoadHotSpotSet(const std::string& name) override { return name != "gone"; }
    void UpdateWindowTitle() override { ++titles; }

    WindowPlacement placement{44, 0, 1, -1, -1, -1, -1, 10, 20, 810, 620};
    WindowPlacement applied{};
    int placementsApplied = 0, defaultFrames = 0, titles = 0;
};

class SessionFileTest : public ConfigTest {
protected:
    // The host is a member of the fixture while the session code holds only a pointer to it.
    // TearDown must clear that pointer before the fixture is destroyed, or a later call would
    // reach a dead object.
    void SetUp() override
    {
        ConfigTest::SetUp();
        SetSessionFileHost(&host);
    }
    void TearDown() override
    {
        SetSessionFileHost(nullptr);
        ConfigTest::TearDown();
    }

    // LoadSessionFile gets a writable buffer because it may replace the name in it when an old
    // file is converted. The buffer's final content is kept in loadedPath so that a test can check
    // the new name.
    bool Load(const std::string& path)
    {
        char buf[260] = {};
        SetText(buf, path);
        bool ok = LoadSessionFile(buf);
        loadedPath = buf;
        return ok;
    }

    // Puts the header in front that the loader demands before it accepts a file. Lines in the body
    // that come before its first section heading therefore belong to [Version].
    std::string SessionFile(const std::string& body, const std::string& name = "s.dcnf")
    {
        return dir.Write(name, "[Version]\r\nSoftware=Orvane\r\n" + body);
    }

    FakeHost host;
    std::string loadedPath;
};

// A value for every setting that differs from what a missing key would give.
void FillDistinctValues(CWndData& w)
{
    int i = 0;
    for (const SessionSetting& s : SessionSettings()) {
        ++i;
        // The counter has already moved on, so a skipped setting still uses up its number. Struct
        // settings are left to the caller, since no simple number or text fits them.
        if (!s.field.locate || s.codec == SettingCodec::Struct)
            continue;
        switch (s.codec) {
        case SettingCodec::Bool:
            // Yields the opposite of the missing-key value as the file would show it. With
            // fileNumber 1, a plain flag gets 0; an inverted flag gets 1 in memory, which is
            // stored as False.
            SetSettingNumber(s, w, (s.fileNumber != 0) == ((s.flags & kInverted) != 0));
            break;
        case SettingCodec::Number:
            // The value must survive the reader's own adjustments. 4096 is a whole multiple of
            // 1024, so rounding leaves it alone; minValue + 7 stays above the lower limit; the
            // rest get 1000 + i, a different number for each, so two swapped keys would show up.
            SetSettingNumber(s, w, (s.flags & kKiloRounded) ? 4096 : (s.flags & kClamped) ? s.minValue + 7 : 1000 + i);
            break;
        case SettingCodec::Enum:
            // Takes the first word unless its value is the missing-key value, and then the second.
            // This needs at least two words in each table, with different values in the first two
            // places.
            SetSettingNumber(s, w, s.words[s.words[0].value == s.fileNumber ? 1 : 0].value);
            break;
        default: {
            std::string v = "v" + std::to_string(i);
            // Path settings get an absolute path, because the reader may rewrite a relative one
            // and the comparison would then fail.
            SetSettingText(s, w, (s.flags & kPath) ? "/p/" + v : v);
        }
        }
    }
    w.nConnection = 0;    // SNA, so that the LU name is stored
    w.nSessionType = 2;   // a display, so that colours and placement are stored
}

// Round trip: fill Wnd, save, wipe the record, load, and compare setting by setting against the
// copy taken before the save. A setting that the writer or the reader leaves out would come back
// with its missing-key value, which differs from the one filled in.
TEST_F(SessionFileTest, EveryStoredSettingLoadsBackUnchanged)
{
    FillDistinctValues(Wnd);
    // Two blocks of different lengths, so that mixing them up shows in the size. The first holds i
    // * 7 modulo 256, which does not repeat within 200 bytes, so a shifted or dropped byte is
    // caught. The second has a mark in its last byte to catch a short write.
    ResizeDevMode(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize, 200);
    ResizeDevMode(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize, 30);
    for (int i = 0; i < 200; ++i)
        Wnd.pPrinterDevMode[i] = static_cast<unsigned char>(i * 7);
    Wnd.pPrintScreenDevMode[29] = 0xEE;
    // The scheme has to exist before the load, or the loader would fall back to "Default", show a
    // message and set the modified mark. Saving a scheme returns 0 while there is no colour file
    // and 1 once even an empty one exists.
    ASSERT_EQ(SaveColorScheme(Wnd.szColorScheme, Wnd.ColorScheme), 0); // no colour file yet
    dir.Write("Colors.ini", "");
    ASSERT_EQ(SaveColorScheme(Wnd.szColorScheme, Wnd.ColorScheme), 1);
    CWndData saved = Wnd; // shares the DEVMODE blocks, which Wnd frees
    std::string path = dir.File("all.dcnf");
    ASSERT_TRUE(WriteSessionFile(path, false));

    // The bytes are copied out now because FreeDevModes releases the blocks that the pointers in
    // saved also refer to. After that call, only the sizes and plain fields of saved may be used.
    std::vector<unsigned char> printer(saved.pPrinterDevMode, saved.pPrinterDevMode + 200);
    std::vector<unsigned char> screen(saved.pPrintScreenDevMode, saved.pPrintScreenDevMode + 30);
    FreeDevModes(Wnd);
    // Replaces the record only after its blocks are freed, as the assignment would otherwise lose
    // the pointers. The user folder is the one thing carried over; the rest must come from the
    // defaults and the file.
    Wnd = CWndData();
    Wnd.strUserDir = saved.strUserDir;
    ApplySessionSettingDefaults(Wnd);
    ASSERT_TRUE(Load(path)) << Shown();

    for (const SessionSetting& s : SessionSettings()) {
        if (!s.field.locate || s.codec == SettingCodec::Struct)
            continue;
        if (s.flags & kNotLoaded) { // read by the folder lookups; here only written
            EXPECT_EQ(GetPrivateProfileString(s.section, s.key, "", path), GetSettingText(s, saved)) << s.key;
            continue;
        }
        if (s.codec == SettingCodec::Text)
            EXPECT_EQ(GetSettingText(s, Wnd), GetSettingText(s, saved)) << s.section << "/" << s.key;
        else
            EXPECT_EQ(GetSettingNumber(s, Wnd), GetSettingNumber(s, saved)) << s.section << "/" << s.key;
    }
    ASSERT_EQ(Wnd.nPrinterDevModeSize, 200);
    EXPECT_EQ(std::vector<unsigned char>(Wnd.pPrinterDevMode, Wnd.pPrinterDevMode + 200), printer);
    ASSERT_EQ(Wnd.nPrintScreenDevModeSize, 30);
    EXPECT_EQ(std::vector<unsigned char>(Wnd.pPrintScreenDevMode, Wnd.pPrintScreenDevMode + 30), screen);
    // Applied exactly once, and with the right edge 810 rather than 1009, because the save was
    // made without fitting.
    EXPECT_EQ(host.placementsApplied, 1);
    EXPECT_EQ(host.applied.right, 810);
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_EQ(Shown(), "");
}

// Pins the text of a file saved from fresh defaults. These are not the same as the values read for
// missing keys: BlinkingCursor is written as True and Connection as TN3270 here, while a file
// without those keys loads as 0 for both.
TEST_F(SessionFileTest, NewFileHasTheSectionsAndKeysInWriterOrderWithTheirEncodings)
{
    ApplySessionSettingDefaults(Wnd);
    std::string path = dir.File("new.dcnf");
    ASSERT_TRUE(WriteSessionFile(path, false));
    std::string text = dir.Read("new.dcnf");
    // Calling rfind with position 0 can match only at the very start, so this checks the beginning
    // of the file and not merely that the text occurs somewhere.
    EXPECT_EQ(text.rfind("[Version]\r\nSoftware=Orvane\r\nVersion=", 0), 0u) << text;
    EXPECT_NE(text.find("[General]\r\nPromptOnClose=False\r\nExitOnDisconnect=False\r\nSaveOnExit=False\r\n"
                        "CheckRegistry=False\r\nToolbar=True\r\nStatusBar=True\r\nBlinkingCursor=True\r\n"
                        "ShowCrosshairs=False\r\nCursorType=Underline\r\nBlinkRate=Medium\r\nBlink=Blink\r\n"
                        "Placement="), std::string::npos) << text;
    EXPECT_NE(text.find("[Connection]\r\nConnection=TN3270\r\nTN3270E=True\r\n"), std::string::npos);
    EXPECT_EQ(text.find("LUName="), std::string::npos); // TN3270: no LU name
    EXPECT_EQ(text.find("AssociatedPrinter="), std::string::npos);
    EXPECT_NE(text.find("SessionType=Display\r\n"), std::string::npos);
    EXPECT_NE(text.find("UseStandardColors=True\r\n"), std::string::npos);
    EXPECT_NE(text.find("Type=101\r\n"), std::string::npos);
    EXPECT_NE(text.find("TransactionMonitor=TSO\r\nRecordFormat=Default\r\nSpaceUnits=Blocks\r\n"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileSectionNames(path),
              (std::vector<std::string>{"Version", "General", "Connection", "EasyKey", "Macro", "ScreenFont",
                                        "Printer", "PrinterFont", "PrintScreen", "Color", "HotSpots", "Keyboard",
                                        "Window", "FileTransfer"}));
    EXPECT_EQ(GetPrivateProfileKeys("EasyKey", path).size(), 23u);
    EXPECT_EQ(GetPrivateProfileKeys("FileTransfer", path).front(), "Ascii");
}

// A number that has no word of its own must still produce a line the reader understands. A blink
// rate of -1, for example, is written as Medium, which is also what the reader makes of an unknown
// word such as "sometimes".
TEST_F(SessionFileTest, EnumValuesWithoutAWordWriteTheReadersFallbackWord)
{
    ApplySessionSettingDefaults(Wnd);
    Wnd.nCursorType = 9;
    Wnd.nBlinkRate = -1;
    Wnd.nConnection = 7;
    Wnd.nSessionType = 3; // a DSC printer after its BIND
    ASSERT_TRUE(WriteSessionFile(dir.File("w.dcnf"), false));
    std::string f = dir.File("w.dcnf");
    EXPECT_EQ(GetPrivateProfileString("General", "CursorType", "", f), "Underline");
    EXPECT_EQ(GetPrivateProfileString("General", "BlinkRate", "", f), "Medium");
    EXPECT_EQ(GetPrivateProfileString("Connection", "Connection", "", f), "Read Trace File");
    EXPECT_EQ(GetPrivateProfileString("Connection", "SessionType", "", f), "Printer");
}

// One key with the text stored for it and the value it should lead to. The result is a function
// rather than a value because it has to be fetched from Wnd after the load, not when the table is
// built.
struct ReadCase {
    const char* section;
    const char* key;
    const char* stored; // nullptr: key missing
    std::function<std::string()> actual;
    std::string expected;
};

// Turns numbers and flags of different widths into text, so that one table can compare them in the
// same way as strings.
std::string Num(long long v) { return std::to_string(v); }

TEST_F(SessionFileTest, ReaderAppliesEncodingsAliasesAndClamps)
{
    // Longer than the host name field can hold; the load is expected to cut it to 127 characters.
    // The table keeps only a pointer to this text, so it must outlive the loop.
    static const std::string longName(200, 'h');
    // A present but empty flag reads as 0, while a missing key gives its default. Some results are
    // worked out: 3 minutes become 3 * 60000 = 180000 ms, and a field size of 5000 drops to 4 *
    // 1024 = 4096, with limits of 2048 and 32512. Port 65559 gives 23, which is both 65559 - 65536
    // and the default. The Trace row expects "111" because it joins three single flags as text.
    const ReadCase cases[] = {
        {"General", "Toolbar", "TRUE", [] { return Num(Wnd.bShowToolBar); }, "1"},
        {"General", "Toolbar", "true", [] { return Num(Wnd.bShowToolBar); }, "1"},
        {"General", "Toolbar", "yes", [] { return Num(Wnd.bShowToolBar); }, "0"},
        {"General", "Toolbar", "1", [] { return Num(Wnd.bShowToolBar); }, "0"},
        {"General", "Toolbar", "", [] { return Num(Wnd.bShowToolBar); }, "0"},
        {"General", "Toolbar", nullptr, [] { return Num(Wnd.bShowToolBar); }, "1"},
        {"General", "BlinkingCursor", nullptr, [] { return Num(Wnd.bBlinkingCursor); }, "0"},
        {"General", "Blink", "inverseBLINK", [] { return Num(Wnd.nBlink); }, "1"},
        {"General", "BlinkRate", "sometimes", [] { return Num(Wnd.nBlinkRate); }, "1"},
        {"Connection", "ModelName", "IBM-3278-4-E", [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 4 (43 x 80)"},
        {"Connection", "ModelName", "IBM 3270 Model 5E (27 x 132)", [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 5 (27 x 132)"},
        {"Connection", "ModelName", "IBM-3278-2", [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 2 (24 x 80)"},
        {"Connection", "ModelName", "IBM 3270 Model 2E (24 x 80)", [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 2 (24 x 80)"},
        {"Connection", "ModelName", "IBM-3278-3-E", [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 3 (32 x 80)"},
        {"Connection", "ModelName", "IBM-3278-5", [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 5 (27 x 132)"},
        {"Connection", "ModelName", "IBM 3270 Model 3 (32 x 80)", [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 3 (32 x 80)"},
        {"Connection", "ModelName", "ibm-3278-2", [] { return std::string(Wnd.szModelName); }, "ibm-3278-2"},
        {"Connection", "ModelName", nullptr, [] { return std::string(Wnd.szModelName); }, "IBM 3270 Model 2 (24 x 80)"},
        {"Connection", "Connection", "read TRACE file", [] { return Num(Wnd.nConnection); }, "2"},
        {"Connection", "Connection", "Playback", [] { return Num(Wnd.nConnection); }, "2"},
        {"Connection", "Connection", "tn3270", [] { return Num(Wnd.nConnection); }, "1"},
        {"Connection", "Connection", nullptr, [] { return Num(Wnd.nConnection); }, "0"},
        {"Connection", "SessionType", "PRINTER", [] { return Num(Wnd.nSessionType); }, "0"},
        {"Connection", "SessionType", nullptr, [] { return Num(Wnd.nSessionType); }, "2"},
        {"Connection", "PortNumber", "65559", [] { return Num(Wnd.nPortNumber); }, "23"},
        {"Connection", "LUName", nullptr, [] { return std::string(Wnd.szLUName); }, "LU1"},
        {"Connection", "NoActivityTimeout", "3", [] { return Num(Wnd.nNoActivityTimeoutMs); }, "180000"},
        {"Connection", "Trace", "True", [] { return Num(Wnd.bTrace) + Num(Wnd.bBinaryTrace) + Num(Wnd.bTextTrace); }, "111"},
        {"Connection", "HostName", longName.c_str(), [] { return Num(std::strlen(Wnd.szHostName)); }, "127"},
        {"Connection", "TraceFileName", ".\\traces\\day.trc", [] { return std::string(Wnd.szTraceFileName); }, "./traces/day.trc"},
        {"Keyboard", "BufferSize", "0", [] { return Num(Wnd.nTypeAheadSize); }, "1"},
        {"Keyboard", "BufferSize", "5000", [] { return Num(Wnd.nTypeAheadSize); }, "1000"},
        {"Keyboard", "Type", "122", [] { return Num(Wnd.nKeyboardType); }, "3"},
        {"Keyboard", "Type", "105", [] { return Num(Wnd.nKeyboardType); }, "1"},
        {"FileTransfer", "StructuredFieldSize", "5000", [] { return Num(Wnd.FileTransfer.StructuredFieldSize); }, "4096"},
        {"FileTransfer", "StructuredFieldSize", "1000", [] { return Num(Wnd.FileTransfer.StructuredFieldSize); }, "2048"},
        {"FileTransfer", "StructuredFieldSize", "40000", [] { return Num(Wnd.FileTransfer.StructuredFieldSize); }, "32512"},
        {"FileTransfer", "StructuredFieldSize", "-3000", [] { return Num(Wnd.FileTransfer.StructuredFieldSize); }, "2048"},
        {"FileTransfer", "Timeout", "0", [] { return Num(Wnd.FileTransfer.Timeout); }, "1"},
        {"FileTransfer", "Timeout", nullptr, [] { return Num(Wnd.FileTransfer.Timeout); }, "1"},
        {"FileTransfer", "Timeout", "1500", [] { return Num(Wnd.FileTransfer.Timeout); }, "999"},
        {"FileTransfer", "RecordLength", "-5", [] { return Num(Wnd.FileTransfer.RecordLength); }, "0"},
        {"FileTransfer", "ProgramName", "AVERYLONGPROGRAMNAMEX", [] { return std::string(Wnd.FileTransfer.ProgramName); }, "AVERYLONGPROGRAMN"},
        {"FileTransfer", "SpaceUnits", "TRACKS", [] { return Num(Wnd.FileTransfer.SpaceUnits); }, "0"},
        {"HotSpots", "UseStandardColors", "False", [] { return Num(Wnd.bHotSpotOwnColors); }, "1"},
        {"HotSpots", "UseStandardColors", nullptr, [] { return Num(Wnd.bHotSpotOwnColors); }, "0"},
        // built-in colours: hot-spot buttons in the scheme's own white, not the system grey
        {"HotSpots", "UseStandardColors", "False", [] { return Num(Wnd.ColorScheme.words[kButtonFace]); }, "16777215"},
        {"HotSpots", "UseStandardColors", "True", [] { return Num(Wnd.ColorScheme.words[kButtonFace]); }, "12632256"},
        {"Color", "Scheme", "__Default", [] { return std::string(Wnd.szColorScheme); }, "Default"},
    };
    // The rows share one Wnd without a reset between them, so a missing-key row also proves that
    // the loader replaces the value left by the row before. Toolbar, for example, goes from 0 back
    // to 1.
    for (const auto& c : cases) {
        // A null value leaves out the section heading as well as the key, so the file then holds
        // only the [Version] header.
        std::string body = c.stored ? "[" + std::string(c.section) + "]\r\n" + c.key + "=" + c.stored + "\r\n" : "";
        ASSERT_TRUE(Load(SessionFile(body))) << c.key << Shown();
        EXPECT_EQ(c.actual(), c.expected) << c.section << "/" << c.key << "=" << (c.stored ? c.stored : "(missing)");
    }
}

// The name "OLD" is put in place before each load so that three outcomes can be told apart: read
// from the file, cleared, or left alone. The file carries the same LUName line in each case, so
// only the connection type decides.
TEST_F(SessionFileTest, LuNameIsReadForSnaEmptiedForTn3270AndKeptForPlayback)
{
    const std::pair<const char*, const char*> cases[] = {{"SNA", "LUA"}, {"TN3270", ""}, {"Read Trace File", "OLD"}};
    for (auto [connection, expected] : cases) {
        SetText(Wnd.szLUName, "OLD");
        ASSERT_TRUE(Load(SessionFile(std::string("[Connection]\r\nConnection=") + connection + "\r\nLUName=LUA\r\n")));
        EXPECT_STREQ(Wnd.szLUName, expected) << connection;
    }
}

// For a printer session the loader overrules what the file says. TN3270E is forced on although
// False is stored, and the missing colour scheme causes neither a message nor a modified mark, as
// it would for a display session.
TEST_F(SessionFileTest, PrinterSessionGetsTn3270eTheDefaultFrameAndPrinterColours)
{
    std::string body = "[Connection]\r\nSessionType=Printer\r\nTN3270E=False\r\n[Color]\r\nScheme=Missing\r\n";
    // A placement is stored on purpose. Without one, the zero count of applied placements would
    // prove nothing about printer sessions.
    auto p = EncodePlacement(WindowPlacement{});
    ASSERT_TRUE(Load(SessionFile(body + "[General]\r\nPlacement=" + EncodeProfileStruct(p.data(), p.size()) + "\r\n")));
    EXPECT_EQ(Wnd.bTN3270E, 1);
    EXPECT_EQ(host.placementsApplied, 0);
    EXPECT_EQ(host.defaultFrames, 1);
    EXPECT_EQ(Wnd.ColorScheme.words[kBackground], 0xC0C0C0u);
    EXPECT_EQ(Wnd.bColorSchemeLoaded, 1);
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_EQ(Shown(), "");
}

// Only the left and top edges are limited: -5000 becomes -1280 and -40 becomes 0, while right and
// bottom stay at 300 and 200. The window is cut to the screen rather than moved, so its width
// shrinks from 5300 to 1580.
TEST_F(SessionFileTest, StoredPlacementIsKeptOnTheVirtualScreen)
{
    auto p = EncodePlacement(WindowPlacement{44, 0, 1, 0, 0, 0, 0, -5000, -40, 300, 200});
    ASSERT_TRUE(Load(SessionFile("[General]\r\nPlacement=" + EncodeProfileStruct(p.data(), p.size()) + "\r\n")));
    ASSERT_EQ(host.placementsApplied, 1);
    EXPECT_EQ(host.applied.left, -1280);
    EXPECT_EQ(host.applied.top, 0);
    EXPECT_EQ(host.applied.right, 300);
    EXPECT_EQ(host.applied.bottom, 200);
}

TEST_F(SessionFileTest, MissingColourSchemeLoadsBuiltInColoursOnceAndMarksModified)
{
    // The colour file exists but lacks the wanted scheme, so the case tested is a missing section
    // and not a missing file.
    dir.Write("Colors.ini", "[Other]\r\nRed=1,2\r\n");
    // A value the built-in colours do not use for the crosshairs. Finding 0xFFFFFF afterwards
    // shows that the colours were really replaced and not just the name.
    Wnd.ColorScheme.words[kCrosshairs] = 0x123456;
    ASSERT_TRUE(Load(SessionFile("[Color]\r\nScheme=Gone\r\n")));
    EXPECT_STREQ(Wnd.szColorScheme, "Default");
    // The record now says "Default" while the file still says "Gone", so the session counts as
    // changed and can be saved with the new name.
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(Wnd.ColorScheme.words[kCrosshairs], 0xFFFFFFu);
    EXPECT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(Shown().find("Gone"), std::string::npos);
}

// A failed set clears both the switch and the name, yet the load as a whole succeeds. The second
// load, with a set that the host accepts, shows that the failure does not carry over.
TEST_F(SessionFileTest, HotSpotSetThatCannotBeLoadedSwitchesHotSpotsOff)
{
    ASSERT_TRUE(Load(SessionFile("[HotSpots]\r\nUseHotSpots=True\r\nScheme=gone\r\n")));
    EXPECT_EQ(Wnd.bUseHotSpots, 0);
    EXPECT_EQ(Wnd.strHotSpotScheme, "");
    ASSERT_TRUE(Load(SessionFile("[HotSpots]\r\nUseHotSpots=True\r\nScheme=Payroll Keys\r\n")));
    EXPECT_EQ(Wnd.bUseHotSpots, 1);
    EXPECT_EQ(Wnd.strHotSpotScheme, "Payroll Keys");
}

// The disabling flag is set in Wnd and not in the file. It must survive the load and win over the
// stored AutoConnect=True; the second half shows that the stored value counts again once the flag
// is off.
TEST_F(SessionFileTest, DisableAutoConnectClearsAutoConnectOnLoad)
{
    Wnd.bDisableAutoConnect = 1;
    ASSERT_TRUE(Load(SessionFile("[Connection]\r\nAutoConnect=True\r\n")));
    EXPECT_EQ(Wnd.bAutoConnect, 0);
    Wnd.bDisableAutoConnect = 0;
    ASSERT_TRUE(Load(SessionFile("[Connection]\r\nAutoConnect=True\r\n")));
    EXPECT_EQ(Wnd.bAutoConnect, 1);
}

// Covers a file with no header, a program name in the wrong case and a different name. Unlike flag
// and enum words, the program name is compared with regard to case. The check must come before any
// setting is read, or the host name "mine" would be lost.
TEST_F(SessionFileTest, FileOfAnotherProgramIsRefusedAndChangesNothing)
{
    const std::string bodies[] = {"[Connection]\r\nHostName=other\r\n",
                                  "[Version]\r\nSoftware=orvane\r\n[Connection]\r\nHostName=other\r\n",
                                  "[Version]\r\nSoftware=Other\r\n[Connection]\r\nHostName=other\r\n"};
    for (const auto& body : bodies) {
        sink.texts.clear();
        SetText(Wnd.szHostName, "mine");
        std::string path = dir.Write("foreign.dcnf", body);
        EXPECT_FALSE(Load(path));
        EXPECT_STREQ(Wnd.szHostName, "mine");
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_NE(sink.texts[0].find("is not a session file"), std::string::npos) << sink.texts[0];
    }
}

// The message is the path, an empty line and the system's text for ENOENT, so the error code must
// reach the message without being changed by other calls in between.
TEST_F(SessionFileTest, MissingFileIsReportedWithTheSystemsReason)
{
    EXPECT_FALSE(Load(dir.File("none.dcnf")));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], dir.File("none.dcnf") + "\n\n" + std::strerror(ENOENT));
}

// Settings in "CNF override.ini" count only while bOverrideDirGiven is set. The loader puts them
// over the user's values in Wnd, and a later save then writes what Wnd holds, so the central host
// name ends up in the user's own file.
TEST_F(SessionFileTest, OverrideFileWinsAtLoadIsNeverWrittenAndReachesTheUsersFileOnSave)
{
    std::filesystem::create_directory(dir.File("admin"));
    // The override file also carries printer properties, of two zero bytes, to show that they are
    // ignored: the user's single byte 7 must still be the one loaded.
    std::string over = dir.Write("admin/CNF override.ini", "[Connection]\r\nHostName=central.host\r\n"
                                                           "[Printer]\r\nPrinterProperties=0000\r\n");
    std::string overBefore = dir.Read("admin/CNF override.ini");
    std::string path = SessionFile("[Connection]\r\nHostName=user.host\r\n[Printer]\r\nPrinterPropertiesSize=1\r\n"
                                   "PrinterProperties=" + EncodeProfileStruct("\x07", 1) + "\r\n");

    ASSERT_TRUE(Load(path)); // without "/od"
    EXPECT_STREQ(Wnd.szHostName, "user.host");

    Wnd.bOverrideDirGiven = 1;
    ASSERT_TRUE(Load(path));
    EXPECT_STREQ(Wnd.szHostName, "central.host");
    ASSERT_EQ(Wnd.nPrinterDevModeSize, 1);
    EXPECT_EQ(Wnd.pPrinterDevMode[0], 7); // the DEVMODE is never overridden

    ASSERT_TRUE(WriteSessionFile(path, false));
    EXPECT_EQ(dir.Read("admin/CNF override.ini"), overBefore);
    EXPECT_EQ(GetPrivateProfileString("Connection", "HostName", "", path), "central.host");
    (void)over;
}

TEST_F(SessionFileTest, EmptyNumbersReadAsTheirDefaultsAndAreSavedSo)
{
    struct Case {
        const char* section;
        const char* user;     // the session file's line
        const char* override; // the line of "CNF override.ini", or nullptr for no "/od"
        std::function<long long()> actual;
        long long expected;
        const char* saved;
    };
    // A number left empty counts as absent in either file. The lookup goes from the override file
    // to the user's file and then to the default: an empty override keeps 992, a filled one gives
    // 1023, and two empty entries give 10009.
    const Case cases[] = {
        {"Connection", "PortNumber=", nullptr, [] { return Wnd.nPortNumber; }, 23, "PortNumber=23"},
        {"Connection", "PortNumber=  ", nullptr, [] { return Wnd.nPortNumber; }, 23, "PortNumber=23"},
        {"Connection", "HostCodePageID=", nullptr, [] { return Wnd.nHostCodePageID; }, 10009, "HostCodePageID=10009"},
        {"Keyboard", "UnlockDelay=", nullptr, [] { return Wnd.nUnlockDelay; }, 200, "UnlockDelay=200"},
        // empty in the override file: absent there, the user's value holds
        {"Connection", "PortNumber=992", "PortNumber=", [] { return Wnd.nPortNumber; }, 992, "PortNumber=992"},
        {"Keyboard", "UnlockDelay=50", "UnlockDelay=", [] { return Wnd.nUnlockDelay; }, 50, "UnlockDelay=50"},
        {"Connection", "HostCodePageID=", "HostCodePageID=", [] { return Wnd.nHostCodePageID; }, 10009, "HostCodePageID=10009"},
        {"Connection", "PortNumber=992", "PortNumber=1023", [] { return Wnd.nPortNumber; }, 1023, "PortNumber=1023"},
    };
    std::filesystem::create_directory(dir.File("admin"));
    for (const auto& c : cases) {
        const std::string header = "[" + std::string(c.section) + "]\r\n";
        // The flag follows the row, so the override file is consulted only where the row supplies
        // one. That file is rewritten each time and never holds a line from an earlier row.
        Wnd.bOverrideDirGiven = c.override != nullptr;
        if (c.override)
            dir.Write("admin/CNF override.ini", header + c.override + "\r\n");
        const std::string path = SessionFile(header + c.user + "\r\n");
        ASSERT_TRUE(Load(path)) << c.user;
        EXPECT_EQ(c.actual(), c.expected) << c.user << " / " << (c.override ? c.override : "no override");
        ASSERT_TRUE(WriteSessionFile(path, false));
        // The line end is part of the search, so that "PortNumber=23" cannot match a longer number
        // such as 230.
        EXPECT_NE(dir.Read("s.dcnf").find(std::string(c.saved) + "\r\n"), std::string::npos) << c.user;
    }
}

// Saving changes an existing file in place: comments, unknown keys and foreign sections keep their
// position. Keys that do not apply to the current connection are skipped, not deleted, so the old
// LU name is still in the file after a TN3270 save.
TEST_F(SessionFileTest, SaveKeepsUnknownKeysAndTheirOrderAndSkippedKeys)
{
    std::string path = SessionFile("; kept comment\r\n[Connection]\r\nLUName=OLDLU\r\nCustom=1\r\n"
                                   "AssociatedPrinter=/old/p.pcnf\r\n[Site]\r\nA=1\r\nB=2\r\n");
    ASSERT_TRUE(Load(path));
    // The file has no Connection key, which loads as SNA, so TN3270 has to be set by hand for the
    // LU name to be skipped.
    Wnd.nConnection = 1;
    ASSERT_TRUE(WriteSessionFile(path, false));
    std::string text = dir.Read("s.dcnf");
    EXPECT_NE(text.find("; kept comment\r\n"), std::string::npos);
    EXPECT_NE(text.find("LUName=OLDLU\r\nCustom=1\r\nAssociatedPrinter=/old/p.pcnf\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Site]\r\nA=1\r\nB=2\r\n"), std::string::npos);

    Wnd.nConnection = 0; // SNA gains the LU name
    SetText(Wnd.szLUName, "NEWLU");
    ASSERT_TRUE(WriteSessionFile(path, false));
    EXPECT_EQ(GetPrivateProfileString("Connection", "LUName", "", path), "NEWLU");
}

TEST_F(SessionFileTest, FailedSaveIsReportedKeepsTheOldFileAndTheModifiedMark)
{
    std::string path = SessionFile("[Connection]\r\nHostName=before\r\n");
    std::string before = dir.Read("s.dcnf");
    ApplySessionSettingDefaults(Wnd);
    Wnd.bModified = 1;
    // A full disk: writes past this size fail with EFBIG.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that the save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, since a process without privileges may raise that again up
    // to the hard limit. Both settings are restored before the checks, so the limit cannot disturb
    // the test program's own output.
    small.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &small);
    bool saved = WriteSessionFile(path, false);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(dir.Read("s.dcnf"), before);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("could not be saved"), std::string::npos);
    // The old name followed by a dot would mark a leftover temporary file; "s.dcnf" itself has no
    // such dot and does not match.
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("s.dcnf."), std::string::npos) << "temporary left behind";
}

TEST_F(SessionFileTest, SaveIntoAReadOnlyFolderFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    // The file stays writable and only its folder is closed, so the save must fail even though
    // writing straight into the file would work. The folder is opened again before the checks.
    std::filesystem::create_directory(dir.File("ro"));
    std::string path = dir.Write("ro/s.dcnf", "[Version]\r\nSoftware=Orvane\r\n");
    ::chmod(dir.File("ro").c_str(), 0555);
    Wnd.bModified = 1;
    EXPECT_FALSE(WriteSessionFile(path, false));
    ::chmod(dir.File("ro").c_str(), 0755);
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(dir.Read("ro/s.dcnf"), "[Version]\r\nSoftware=Orvane\r\n");
}

TEST_F(SessionFileTest, SaveIntoAReadOnlyTargetIsReportedAndKeepsEverything)
{
    // Both targets refuse the superuser too: a file marked read-only, a folder that is a file.
    const std::string original = "[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nHostName=before\r\n";
    std::string readOnly = dir.Write("ro.dcnf", original);
    ::chmod(readOnly.c_str(), 0444);
    dir.Write("blocker", "a file, so nothing can be made below it");
    for (const std::string& path : {readOnly, dir.File("blocker/s.dcnf")}) {
        sink.texts.clear();
        // PromptSaveIfModified takes no path and saves to the current session file, so the name
        // must be set for the second half of the loop.
        SetSessionFileName(path);
        SetText(Wnd.szHostName, "after");
        Wnd.bModified = 1;
        EXPECT_FALSE(WriteSessionFile(path, false)) << path;
        EXPECT_EQ(Wnd.bModified, 1) << path;
        ASSERT_EQ(sink.texts.size(), 1u) << path;
        EXPECT_NE(sink.texts[0].find("could not be saved"), std::string::npos) << path;

        sink.answer = IDYES; // closing the session: the failed save keeps it open
        EXPECT_FALSE(PromptSaveIfModified()) << path;
        EXPECT_EQ(Wnd.bModified, 1) << path;
    }
    EXPECT_EQ(dir.Read("ro.dcnf"), original);
    ::chmod(readOnly.c_str(), 0644);
}

// The stored size is never trusted beyond the bytes that are present: 100000 with a blob of 3
// gives 3, and -4 gives 0. With no blob at all the stored size is dropped and 148 is expected.
TEST_F(SessionFileTest, DevModeSizeIsClampedToTheStoredBlob)
{
    const std::pair<const char*, std::int32_t> cases[] = {{"100000", 3}, {"-4", 0}, {"3", 3}};
    for (auto [size, expected] : cases) {
        ASSERT_TRUE(Load(SessionFile(std::string("[Printer]\r\nPrinterPropertiesSize=") + size +
                                     "\r\nPrinterProperties=" + EncodeProfileStruct("\x01\x02\x03", 3) + "\r\n")));
        ASSERT_EQ(Wnd.nPrinterDevModeSize, expected) << size;
        if (expected == 3) {
            EXPECT_EQ(Wnd.pPrinterDevMode[2], 3);
        }
    }
    ASSERT_TRUE(Load(SessionFile("[Printer]\r\nPrinterPropertiesSize=99999999\r\n")));
    EXPECT_EQ(Wnd.nPrinterDevModeSize, 148);
}

// An old extension in either case leads to a question and, on yes, a rename. The order matters:
// the header is checked first, so a foreign file is refused with a single message and stays where
// it is.
TEST_F(SessionFileTest, OldCnfFileIsConvertedOnlyAfterItsVersionCheckAndNeverOverAnExistingFile)
{
    sink.answer = IDYES;
    std::string old = SessionFile("[Connection]\r\nHostName=old\r\n", "old.CNF");
    ASSERT_TRUE(Load(old));
    EXPECT_TRUE(FileExists(dir.File("old.dcnf")));
    EXPECT_FALSE(FileExists(old));
    EXPECT_STREQ(Wnd.szSessionTitle, "old.dcnf");
    EXPECT_EQ(loadedPath, dir.File("old.dcnf"));

    // The target name is already taken, so the rename must fail without touching "two.dcnf". The
    // load still goes on with the old file, which is why its host name is in Wnd afterwards.
    std::string keep = SessionFile("[Connection]\r\nHostName=keep\r\n", "two.dcnf");
    std::string two = SessionFile("[Connection]\r\nHostName=two\r\n", "two.cnf");
    sink.texts.clear();
    ASSERT_TRUE(Load(two));
    EXPECT_EQ(GetPrivateProfileString("Connection", "HostName", "", keep), "keep");
    EXPECT_STREQ(Wnd.szHostName, "two");
    EXPECT_TRUE(FileExists(two));
    ASSERT_EQ(sink.texts.size(), 2u); // the question, then the failure
    // Only sink.texts was cleared above, so types still holds entries from the first conversion.
    // Counting from the end finds the question that belongs to this load.
    EXPECT_EQ(sink.types[sink.types.size() - 2], unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_NE(sink.texts[1].find("could not be renamed"), std::string::npos);

    std::string foreign = dir.Write("foreign.cnf", "[Connection]\r\nHostName=x\r\n");
    sink.texts.clear();
    EXPECT_FALSE(Load(foreign));
    EXPECT_TRUE(FileExists(foreign));
    EXPECT_FALSE(FileExists(dir.File("foreign.dcnf")));
    EXPECT_EQ(sink.texts.size(), 1u);
}

TEST_F(SessionFileTest, ResolvesNamesAgainstTheUserFolderWithAnyExtensionCase)
{
    std::string user = Wnd.strUserDir;
    dir.Write("Found.DCNF", "");
    struct Case { std::string text; bool ok; std::string file; std::string title; };
    // A bare name goes to the user folder, while a name with a folder part is left where it
    // points. A missing extension becomes .dcnf unless a file with another spelling exists, as
    // with "Found.DCNF". Quotes are removed and backslashes turned into slashes; the empty name
    // fails and clears both fields.
    const Case cases[] = {
        {"Payroll", true, user + "Payroll.dcnf", "Payroll.dcnf"},
        {"Found", true, user + "Found.DCNF", "Found.DCNF"},
        {"\"My Sessions/Pay roll\"", true, "My Sessions/Pay roll.dcnf", "Pay roll.dcnf"},
        {".\\sub\\x.pcnf", true, "./sub/x.pcnf", "x.pcnf"},
        {"/abs/y.dcnf", true, "/abs/y.dcnf", "y.dcnf"},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveSessionFileName(c.text.c_str()), c.ok) << c.text;
        EXPECT_EQ(std::string(Wnd.szSessionFile), c.file) << c.text;
        EXPECT_EQ(std::string(Wnd.szSessionTitle), c.title) << c.text;
    }
    // The longest path the record holds is 259 characters; longer ones are refused cleanly.
    std::string fits = "/" + std::string(253, 'a') + ".dcnf";
    EXPECT_TRUE(ResolveSessionFileName(fits.c_str()));
    EXPECT_EQ(std::string(Wnd.szSessionFile), fits);
    // The limit applies to the finished name: 1 + 253 + 5 = 259 characters fit, and one more makes
    // 260 and is refused. A refusal empties the current name, so the earlier one cannot be used by
    // mistake.
    std::string over = "/" + std::string(254, 'a') + ".dcnf";
    EXPECT_FALSE(ResolveSessionFileName(over.c_str()));
    EXPECT_EQ(std::string(Wnd.szSessionFile), "");
    EXPECT_NE(Shown().find("too long"), std::string::npos);
    EXPECT_FALSE(ResolveSessionFileName(("/" + std::string(260, 'a')).c_str())); // 261 characters
    EXPECT_FALSE(ResolveSessionFileName(nullptr));
}

TEST_F(SessionFileTest, PromptSavesWithoutAskingOnSaveOnExitAndCancelStops)
{
    std::string path = SessionFile("");
    SetSessionFileName(path);
    Wnd.bModified = 1;
    Wnd.bSaveOnExit = 1;
    SetText(Wnd.szHostName, "saved.host");
    EXPECT_TRUE(PromptSaveIfModified());
    EXPECT_EQ(sink.texts.size(), 0u);
    EXPECT_EQ(GetPrivateProfileString("Connection", "HostName", "", path), "saved.host");
    EXPECT_EQ(Wnd.bModified, 0);

    Wnd.bSaveOnExit = 0;
    Wnd.bModified = 1;
    sink.answer = IDCANCEL;
    EXPECT_FALSE(PromptSaveIfModified());
    // No lets the caller go on but leaves the modified mark set, because nothing was saved. The
    // loop below depends on this: the answer stays No, so the prompt appears again on each pass.
    sink.answer = IDNO;
    EXPECT_TRUE(PromptSaveIfModified());
    EXPECT_EQ(Wnd.bModified, 1);

    // a hidden printer instance cannot cancel its close; a display can
    const std::pair<std::uint8_t, unsigned> asks[] = {{0, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
                                                      {1, MB_YESNO | MB_ICONEXCLAMATION}};
    for (auto [printer, type] : asks) {
        sink.types.clear();
        Wnd.bPrinterInstance = printer;
        EXPECT_TRUE(PromptSaveIfModified());
        ASSERT_EQ(sink.types.size(), 1u);
        EXPECT_EQ(sink.types[0], type) << int(printer);
    }
    Wnd.bModified = 1;
    Wnd.bHllapiMode = 1; // silent: saved without a question
    sink.texts.clear();
    EXPECT_TRUE(PromptSaveIfModified());
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(SessionFileTest, CreatesTheUserFoldersAndCopiesTheKeyboardLayouts)
{
    Wnd.strUserDir = dir.File("user") + "/";
    Wnd.strProgramDir = dir.File("prog") + "/";
    std::filesystem::create_directories(dir.File("prog/Keyboard Maps"));
    dir.Write("prog/Keyboard Maps/101-key keyboard.ini", "[101]\r\n");
    dir.Write("prog/Keyboard Maps/122-key keyboard.ini", "[122]\r\n");
    EXPECT_TRUE(CreateUserDirectories());
    EXPECT_TRUE(DirectoryExists(dir.File("user/Macros")));
    EXPECT_EQ(dir.Read("user/Keyboard Maps/122-key keyboard.ini"), "[122]\r\n");
    EXPECT_TRUE(CreateUserDirectories()); // all there already
    // EnsureDirectory returns false for a folder that already exists, so its result alone does not
    // mean failure. CreateUserDirectories still succeeds on the second run, when there is nothing
    // left to create.
    EXPECT_FALSE(EnsureDirectory(dir.File("user")));

    dir.Write("blocker", "a file, so no folder can be made below it");
    Wnd.strUserDir = dir.File("blocker/user") + "/";
    EXPECT_FALSE(CreateUserDirectories());
    // Two messages show that the first failure does not stop the work on the second folder.
    EXPECT_EQ(sink.texts.size(), 2u); // keyboard maps and macros
}

} // namespace

namespace {

// Unlike WriteSessionFile, which keeps what it finds in the target, this function starts from
// nothing. The stale section must be gone, and the [Version] section must come first.
TEST_F(SessionFileTest, NewFileHoldsOnlyTheKeysWrittenNow)
{
    std::string path = dir.Write("target.dcnf", "[Stale]\r\nOld=1\r\n");
    ApplySessionSettingDefaults(Wnd);
    ASSERT_TRUE(WriteNewSessionFile(path, true));
    std::string text = dir.Read("target.dcnf");
    EXPECT_EQ(text.find("[Stale]"), std::string::npos);
    EXPECT_EQ(text.rfind("[Version]\r\n", 0), 0u);
    // the wizard's save always stores a placement sized to the screen
    auto p = ReadPlacement(path);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->right, p->left + 999);
}

} // namespace

namespace {

// With the policy set, an ordinary save stores no placement, but a fitted one still does. The
// order of the two saves matters: a save keeps existing keys, so a placement written first would
// still be found after the ordinary save.
TEST_F(SessionFileTest, NoSaveSettingsPolicyKeepsThePlacementOutUnlessFitted)
{
    ASSERT_EQ(WriteRegistryDword(RegRoot::User, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                                 "NoSaveSettings", 1), 0);
    ApplySessionSettingDefaults(Wnd);
    ASSERT_TRUE(WriteSessionFile(dir.File("p.dcnf"), false));
    EXPECT_FALSE(ReadPlacement(dir.File("p.dcnf")).has_value());
    ASSERT_TRUE(WriteSessionFile(dir.File("p.dcnf"), true));
    EXPECT_TRUE(ReadPlacement(dir.File("p.dcnf")).has_value());
}

} // namespace

namespace {

TEST_F(SessionFileTest, KeyboardMapFolderComesFromTheCurrentSessionFile)
{
    std::string path = SessionFile("[Keyboard]\r\nKeyboardMapFilePath=.\\maps\r\n");
    // Load passes on only a path, so the file is made the current one beforehand. The relative
    // folder then comes out under the user folder, with forward slashes and a closing slash added.
    SetSessionFileName(path);
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(std::string(Wnd.szKeyMapDir), Wnd.strUserDir + "maps/");
}

} // namespace

namespace {

// Other parts of the program reach these functions through the peer table, which takes a bare
// name. "Payroll" must therefore be resolved to "Payroll.DCNF" before the load, and a name without
// a file must return false.
TEST_F(SessionFileTest, SessionPeersResolveTheNameAndLoad)
{
    SessionFile("[Connection]\r\nHostName=payroll.host\r\n", "Payroll.DCNF");
    InstallSessionFilePeers();
    ASSERT_TRUE(Peers().LoadSessionFile);
    EXPECT_TRUE(Peers().LoadSessionFile("Payroll"));
    EXPECT_STREQ(Wnd.szHostName, "payroll.host");
    EXPECT_STREQ(Wnd.szSessionTitle, "Payroll.DCNF");
    EXPECT_FALSE(Peers().LoadSessionFile("Missing"));
    Wnd.bModified = 0;
    EXPECT_TRUE(Peers().PromptSaveIfModified());
    // The peer table outlives the test, so the entries are emptied to keep later tests from
    // calling into this one's set-up.
    Peers().LoadSessionFile = nullptr;
    Peers().PromptSaveIfModified = nullptr;
}

} // namespace
