/*
 * Pins down the values that ApplySessionSettingDefaults puts into a CWndData record, and the shape
 * of the table that SessionSettings returns. The record tests build their own record, set the
 * inputs the defaults depend on, apply the defaults and then compare fields, so the inputs have to
 * be in place before the call. One test compares a long table of fields as text, and two others
 * cover values that survive the call and a default that depends on the mode. The last test walks
 * the table itself and looks keys up through FindSessionSetting.
 */
#include "core/session_settings.h"

#include "../support/string_table_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

// One row of the defaults table. The reader turns a field, or several related fields joined
// together, into text, so that numbers, flags and names can share a single comparison.
struct FieldCase {
    const char* name;
    std::function<std::string(const CWndData&)> actual;
    std::string expected;
};

// Takes a long long so that a byte-sized field prints as digits and not as a character.
std::string N(long long v) { return std::to_string(v); }

// Loads the string table before each test of this fixture; if that fails, the fatal assertion in
// SetUp keeps the test body from running.
class SessionDefaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadSourceStringTable()); }
};

TEST_F(SessionDefaults, FreshRecordHasTheDefaultsOfANewSession)
{
    auto wnd = std::make_unique<CWndData>();
    // Has to be set before the defaults are applied, because the keyboard map and macro folders
    // are built from it: this value gives "/home/u/Orvane Sessions/Macros/" further down.
    wnd->strUserDir = "/home/u/Orvane Sessions/";
    ApplySessionSettingDefaults(*wnd);

    const FieldCase cases[] = {
        {"SessionType", [](auto& w) { return N(w.nSessionType); }, "2"},
        {"Connection", [](auto& w) { return N(w.nConnection); }, "1"},
        {"HostName", [](auto& w) { return std::string(w.szHostName); }, ""},
        {"LUName", [](auto& w) { return std::string(w.szLUName); }, ""},
        {"ModelName", [](auto& w) { return std::string(w.szModelName); }, "IBM 3270 Model 2 (24 x 80)"},
        {"PortNumber", [](auto& w) { return N(w.nPortNumber); }, "23"},
        {"TN3270E", [](auto& w) { return N(w.bTN3270E); }, "1"},
        {"Responses", [](auto& w) { return N(w.bResponses); }, "0"},
        {"AnyResource", [](auto& w) { return N(w.bAnyResource); }, "1"},
        {"HostCodePageID", [](auto& w) { return N(w.nHostCodePageID); }, "10009"},
        {"AutoConnect", [](auto& w) { return N(w.bAutoConnect); }, "1"},
        {"AutoReconnect", [](auto& w) { return N(w.bAutoReconnect); }, "0"},
        {"BeepEnable", [](auto& w) { return N(w.bBeepEnable); }, "1"},
        {"BlinkRate", [](auto& w) { return N(w.nBlinkRate); }, "1"},
        {"Blink", [](auto& w) { return N(w.nBlink); }, "0"},
        {"BlinkingCursor", [](auto& w) { return N(w.bBlinkingCursor); }, "1"},
        {"CursorType", [](auto& w) { return N(w.nCursorType); }, "0"},
        {"Toolbar", [](auto& w) { return N(w.bShowToolBar); }, "1"},
        {"StatusBar", [](auto& w) { return N(w.bShowStatusBar); }, "1"},
        {"ScreenFontName", [](auto& w) { return std::string(w.szScreenFontName); }, "Quillmark Orvane"},
        {"OIAFontName", [](auto& w) { return std::string(w.szOIAFontName); }, "Quillmark Orvane OIA"},
        {"CharHeight", [](auto& w) { return N(w.nCharHeight) + "x" + N(w.nCharWidth); }, "15x8"},
        {"FontWeight", [](auto& w) { return N(w.nScreenFontWeight); }, "400"},
        {"AutoFontSize", [](auto& w) { return N(w.bAutoFontSize); }, "1"},
        {"AutoWindowSize", [](auto& w) { return N(w.bAutoWindowSize); }, "0"},
        {"PrinterFont", [](auto& w) {
             const LogFont& f = w.lfPrinter;
             // The parts are joined in the order read here, so the expected text starts with
             // height -11, width 0, weight 400 and italic 0, and ends with the face name.
             return N(f.lfHeight) + "," + N(f.lfWidth) + "," + N(f.lfWeight) + "," + N(f.lfItalic) + "," +
                    N(f.lfOutPrecision) + "," + N(f.lfClipPrecision) + "," + N(f.lfQuality) + "," +
                    N(f.lfPitchAndFamily) + "," + f.lfFaceName;
         }, "-11,0,400,0,1,2,1,34,Courier New"},
        {"PrinterFontSize", [](auto& w) { return N(w.nPrinterFontSize) + "," + N(w.nPrinterCharHeight); }, "8,-11"},
        {"PrinterFileName", [](auto& w) { return std::string(w.szPrinterFileName) + "|" + w.szPrintFileName; },
         "print.prn|print.prn"},
        {"PrintTo", [](auto& w) { return std::string(w.szPrintTo); }, "Printer"},
        {"PrinterFlags", [](auto& w) {
             // These are strings being joined, not numbers being added, so each flag keeps its own
             // digit. In "11100010" the first three flags and bTranslateNonTransparent are on, and
             // the other four are off.
             return N(w.bPrinterAppend) + N(w.bEndPrintJobOnEB) + N(w.bRemoveLeadingFF) + N(w.bSendFFAtEndOfJob) +
                    N(w.bSendCRLFAtEndOfJob) + N(w.bConvertFFtoCRLF) + N(w.bTranslateNonTransparent) +
                    N(w.bTranslateTransparent);
         }, "11100010"},
        {"PrinterCopies", [](auto& w) { return N(w.nPrinterCopies) + "," + N(w.nPrinterOrientation); }, "1,1"},
        {"PrintScreen", [](auto& w) {
             return N(w.bPrintScreenToFile) + N(w.bPrintScreenAppend) + "," + N(w.nPrintScreenCopies) + "," +
                    N(w.nPrintScreenOrientation) + "," + w.szPrintScreenFileName;
         }, "00,1,1,screen.prn"},
        {"ColorScheme", [](auto& w) { return std::string(w.szColorScheme); }, "Default"},
        {"HotSpots", [](auto& w) {
             // The brackets make an empty scheme name visible in the result: three flags that are
             // off and no name give "000[]".
             return N(w.bUseHotSpots) + N(w.bHotSpotOwnColors) + N(w.bHotSpotBlackText) + "[" + w.strHotSpotScheme + "]";
         }, "000[]"},
        {"Keyboard", [](auto& w) {
             // Read in this order, "1,1,1000,0,200,1" means type-ahead is on with a size of 1000,
             // the keyboard delay is 0 and the unlock delay is 200.
             return N(w.nKeyboardType) + "," + N(w.bTypeAhead) + "," + N(w.nTypeAheadSize) + "," +
                    N(w.nKeyboardDelay) + "," + N(w.nUnlockDelay) + "," + N(w.bDragDropMapper);
         }, "1,1,1000,0,200,1"},
        {"KeyMapDir", [](auto& w) { return std::string(w.szKeyMapDir); }, "/home/u/Orvane Sessions/Keyboard Maps/"},
        {"MacroDir", [](auto& w) { return std::string(w.szMacroDir); }, "/home/u/Orvane Sessions/Macros/"},
        {"CurrentKeyMap", [](auto& w) { return std::string(w.szCurrentKeyMap); }, ""},
        {"FileTransferText", [](auto& w) {
             const FileTransferBlock& f = w.FileTransfer;
             // Starting from a std::string lets the character arrays be appended. The two bars at
             // the end of "IND$FILE||" show that both file names are empty.
             return std::string(f.ProgramName) + "|" + f.HostFileName + "|" + f.PcFileName;
         }, "IND$FILE||"},
        {"FileTransferNumbers", [](auto& w) {
             const FileTransferBlock& f = w.FileTransfer;
             // The first five values have no commas between them, so "11100" means
             // TransactionMonitor, Ascii and Crlf are on while HostAppend and IssueClear are off.
             // Of the numbers that follow, 2048 is the structured field size, 80 the block size,
             // 30 the timeout and 2 the space units.
             return N(f.TransactionMonitor) + N(f.Ascii) + N(f.Crlf) + N(f.HostAppend) + N(f.IssueClear) + "," +
                    N(f.StructuredFieldSize) + "," + N(f.RecordLength) + "," + N(f.BlockSize) + "," +
                    N(f.SpaceAllocation) + "," + N(f.SpaceIncrement) + "," + N(f.Timeout) + "," +
                    N(f.RecordFormat) + "," + N(f.SpaceUnits) + "," + N(w.bCloseOnCompletion);
         }, "11100,2048,0,80,0,0,30,0,2,0"},
        {"NoActivityTimeout", [](auto& w) { return N(w.nNoActivityTimeout) + "," + N(w.nNoActivityTimeoutMs); }, "0,0"},
        {"Colours", [](auto& w) {
             return N(w.ColorScheme.Foreground(kUnprotectedAlphaIntense)) + "," +
                    N(w.ColorScheme.BackgroundOf(kColorHotSpots)) + "," + N(w.ColorScheme.words[kSingleBackground]);
         }, "255,16777215,1"},
    };
    // A mismatch does not end the loop, so one run reports every wrong default by its row name.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual(*wnd), c.expected) << c.name;
}

// The host name is the contrast here: it is filled like the other fields but must come back empty,
// which shows that the call did run over this record.
TEST_F(SessionDefaults, KeepsTheValuesThatANewSessionDoesNotReset)
{
    auto wnd = std::make_unique<CWndData>();
    wnd->bExitOnDisconnect = 1;
    wnd->bAssociatedPrinterDefined = 1;
    SetText(wnd->szAssociatedPrinter, "/s/printer.pcnf");
    SetText(wnd->EasyKey[22], "logon");
    SetText(wnd->szHostName, "mvs.example");
    ApplySessionSettingDefaults(*wnd);
    EXPECT_EQ(wnd->bExitOnDisconnect, 1);
    EXPECT_EQ(wnd->bAssociatedPrinterDefined, 1);
    EXPECT_STREQ(wnd->szAssociatedPrinter, "/s/printer.pcnf");
    EXPECT_STREQ(wnd->EasyKey[22], "logon");
    EXPECT_STREQ(wnd->szHostName, "");
}

TEST_F(SessionDefaults, TypeAheadIsOffForAProgramDrivenThroughHllapi)
{
    auto wnd = std::make_unique<CWndData>();
    // Set before the call because the default is chosen from it; with the flag at zero, the table
    // test above expects type-ahead to be 1.
    wnd->bHllapiMode = 1;
    ApplySessionSettingDefaults(*wnd);
    EXPECT_EQ(wnd->bTypeAhead, 0);
}

TEST(SessionSettingTable, HoldsFourteenSectionsAndTheirKeysOnce)
{
    std::set<std::string> sections, keys;
    std::string lastSection;
    for (const SessionSetting& s : SessionSettings()) {
        // A new section starts where the name changes. Sections in the order A, A, B, A would fail
        // on the last one, since A is already in the set, so the keys of a section have to stand
        // together.
        if (s.section != lastSection) {
            EXPECT_TRUE(sections.insert(s.section).second) << "section split: " << s.section;
            lastSection = s.section;
        }
        // The section is part of the entry, so two sections may use the same key name, but one
        // section may not list a key twice.
        EXPECT_TRUE(keys.insert(std::string(s.section) + "/" + s.key).second) << s.key;
    }
    EXPECT_EQ(sections.size(), 14u);
    EXPECT_EQ(keys.size(), 128u);
    // The lookup ignores case in both section and key, yet returns the table's own spelling. The
    // null check is fatal because the next line reads through the pointer.
    ASSERT_NE(FindSessionSetting("filetransfer", "TIMEOUT"), nullptr);
    EXPECT_STREQ(FindSessionSetting("filetransfer", "TIMEOUT")->key, "Timeout");
    EXPECT_EQ(FindSessionSetting("Connection", "Nothing"), nullptr);
}

} // namespace
