/*
 * Checks the reset of the global record Wnd to its defaults, and the lookup tables for paper sizes
 * and file filters. A test puts values into the registry stores, the command line or Wnd, calls
 * InitWndDefaults and reads Wnd back. The argument decides how much is kept: false is the start-up
 * reset, true the one the new-session wizard makes on a record in use. Stores, command line and
 * string table must be in place before the call, because the reset reads them.
 */
#include "core/wnd_defaults.h"

#include "core/audit_log.h"
#include "core/command_line.h"
#include "core/file_filters.h"
#include "core/helpers.h"
#include "core/paper_sizes.h"
#include "core/wnd_snapshot.h"
#include "platform/paths.h"

#include "registry_fixture.h"

#include <algorithm>

namespace {

// The base fixture is set up first and torn down last, so it is in place for the whole of a test.
// TearDown releases what a reset leaves in Wnd, the device mode blocks and the two mutexes, since
// Wnd is global and outlives the test.
class WndDefaultsTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        SetMachineWritable(false);
        CaptureCommandLine({"orvane"});
    }
    void TearDown() override
    {
        FreeDevModeBlocks();
        CloseMutexHandle(Wnd.hPaintMutex);
        CloseMutexHandle(Wnd.hHostUpdateMutex);
        RegistryTest::TearDown();
    }
};

TEST_F(WndDefaultsTest, FreshRecordIsATn3270eDisplaySession)
{
    InitWndDefaults(false);
    EXPECT_EQ(Wnd.nSessionType, 2);
    EXPECT_EQ(Wnd.nConnection, 1);
    EXPECT_TRUE(Wnd.bTN3270E);
    EXPECT_STREQ(Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
    EXPECT_EQ(Wnd.nPortNumber, 23);
    EXPECT_TRUE(Wnd.bAutoConnect);
    EXPECT_TRUE(Wnd.bTypeAhead);
    EXPECT_EQ(Wnd.nTypeAheadSize, 1000);
    EXPECT_EQ(Wnd.nUnlockDelay, 200);
    EXPECT_TRUE(Wnd.bBlinkingCursor);
    EXPECT_EQ(Wnd.nCursorType, 0);
    EXPECT_TRUE(Wnd.bShowToolBar);
    EXPECT_TRUE(Wnd.bShowStatusBar);
}

TEST_F(WndDefaultsTest, RunStateAndFolders)
{
    // Values other than the defaults go in first, so the checks for 0 show that the reset cleared
    // them and not that they happened to be 0 already.
    Wnd.bTrace = 1;
    Wnd.bStartedByOle = 1;
    Wnd.nKeyboardLock = 3;
    InitWndDefaults(false);
    EXPECT_EQ(Wnd.bTrace, 0);
    EXPECT_EQ(Wnd.bStartedByOle, 0);
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(Wnd.hBinaryTraceFile, kNoFile);
    EXPECT_EQ(Wnd.hAuditFile, kNoFile);
    EXPECT_EQ(Wnd.nAuditFileMax, 1024000u);
    EXPECT_EQ(Wnd.nLastAid, 0x60);
    EXPECT_EQ(Wnd.nShortcutLocations, 8);
    EXPECT_EQ(Wnd.bCreateShortcuts, 1);
    EXPECT_EQ(Wnd.chHllapiEscape, '@');
    EXPECT_EQ(Wnd.nHllapiTask, 1);
    EXPECT_EQ(Wnd.bHllapiUpdateQueried, 1);
    EXPECT_EQ(Wnd.nLanguage, 0);
    EXPECT_EQ(Wnd.strProgramDir, ProgramDir());
    EXPECT_EQ(Wnd.strOverrideDir, "./");
    EXPECT_EQ(std::string(Wnd.szHelpFile), ProgramDir() + "Orvane.hlp");
    EXPECT_EQ(std::string(Wnd.szIdleStatusText), *LoadResString(10903));
    EXPECT_EQ(std::string(Wnd.szTempDir), TempFilesDir());
    EXPECT_EQ(szAuditFileName, "orvane.dbg");
    ASSERT_NE(Wnd.pPrinterDevMode, nullptr);
    ASSERT_NE(Wnd.pPrintScreenDevMode, nullptr);
    EXPECT_EQ(Wnd.nPrinterDevModeSize, 148);
    EXPECT_EQ(Wnd.nPrintScreenDevModeSize, 148);
    // All 148 bytes have to be zero. The block is reached through a pointer, so clearing Wnd
    // itself would not touch it.
    EXPECT_TRUE(std::all_of(Wnd.pPrinterDevMode, Wnd.pPrinterDevMode + 148, [](unsigned char b) { return b == 0; }));
    EXPECT_NE(Wnd.hPaintMutex, nullptr);
    EXPECT_NE(Wnd.hHostUpdateMutex, nullptr);
    EXPECT_NE(Wnd.hPaintMutex, Wnd.hHostUpdateMutex);
}

TEST_F(WndDefaultsTest, ClientPathComesFromTheRegistry)
{
    WriteStore(RegScope::User, Section(kFtpKey, "ClientPath=/usr/bin/lftp\r\n"));
    InitWndDefaults(false);
    EXPECT_STREQ(Wnd.FileTransfer.FtpClientPath, "/usr/bin/lftp");
}

TEST_F(WndDefaultsTest, WhatSurvivesAReset)
{
    InitWndDefaults(false);
    MutexHandle paint = Wnd.hPaintMutex, host = Wnd.hHostUpdateMutex;
    int frame = 0, bar = 0;
    Wnd.hWnd = &frame;
    Wnd.hWndStatusBar = &bar;
    Wnd.bFmiBound = 1;
    Wnd.bExitOnDisconnect = 1;
    Wnd.bAssociatedPrinterDefined = 1;
    SetText(Wnd.szAssociatedPrinter, "/srv/p.pcnf");
    SetText(Wnd.EasyKey[22], "Logon");
    SetText(Wnd.szSessionFile, "/srv/a.dcnf");
    Wnd.bModified = 1;
    Wnd.nKeyboardResetsOccurred = 4;
    Wnd.nKeyboardResetsNeeded = 2;
    Wnd.bPrintBufferPrinted = 1;
    Wnd.hMacroTempFile = 9;
    Wnd.bMacroStepRunning = 1;
    Wnd.bIgnoreNextReturn = 1;
    Wnd.hTextTraceFile = 8;
    Wnd.nHllapiKeyIntercept = 2;
    Wnd.chHllapiSessionLetter = 'B';
    // The waiting flag, the code page ID and the port are the counterexamples: they are changed
    // here and have to fall back to 0, 10009 and 23 while the fields around them stay.
    Wnd.bHllapiWaiting = 1;
    Wnd.nHostCodePageID = 1;
    Wnd.PcToHost['A'] = 0xC1;
    Wnd.nPortNumber = 992;

    InitWndDefaults(true);
    EXPECT_EQ(Wnd.hPaintMutex, paint);
    EXPECT_EQ(Wnd.hHostUpdateMutex, host);
    EXPECT_EQ(Wnd.hWnd, &frame);
    EXPECT_EQ(Wnd.hWndStatusBar, &bar);
    EXPECT_EQ(Wnd.bFmiBound, 1);
    EXPECT_EQ(Wnd.bExitOnDisconnect, 1);
    EXPECT_EQ(Wnd.bAssociatedPrinterDefined, 1);
    EXPECT_STREQ(Wnd.szAssociatedPrinter, "/srv/p.pcnf");
    EXPECT_STREQ(Wnd.EasyKey[22], "Logon");
    EXPECT_STREQ(Wnd.szSessionFile, "/srv/a.dcnf");
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(Wnd.nKeyboardResetsOccurred, 4);
    EXPECT_EQ(Wnd.nKeyboardResetsNeeded, 2);
    EXPECT_EQ(Wnd.bPrintBufferPrinted, 1);
    EXPECT_EQ(Wnd.hMacroTempFile, 9);
    EXPECT_EQ(Wnd.bMacroStepRunning, 1);
    EXPECT_EQ(Wnd.bIgnoreNextReturn, 1);
    EXPECT_EQ(Wnd.hTextTraceFile, 8);
    EXPECT_EQ(Wnd.nHllapiKeyIntercept, 2);
    EXPECT_EQ(Wnd.chHllapiSessionLetter, 'B');
    EXPECT_EQ(Wnd.bHllapiWaiting, 0);
    EXPECT_EQ(Wnd.PcToHost['A'], 0xC1);
    EXPECT_EQ(Wnd.nPortNumber, 23);
    EXPECT_EQ(Wnd.nHostCodePageID, 10009);

    // At start-up the bar handles and the binding are cleared and new locks made.
    InitWndDefaults(false);
    EXPECT_EQ(Wnd.hWndStatusBar, nullptr);
    EXPECT_EQ(Wnd.bFmiBound, 0);
    EXPECT_NE(Wnd.hPaintMutex, nullptr);
    Wnd.hMacroTempFile = Wnd.hTextTraceFile = kNoFile; // not open: nothing may close them
}

// The new-session wizard resets the record between a backup and a restore.
TEST_F(WndDefaultsTest, WizardResetBetweenBackupAndRestore)
{
    InitWndDefaults(false);
    SetText(Wnd.szHostName, "mvs.example.com");
    // This byte lies in the block behind the pointer, so following it from 0x42 to 0 and back to
    // 0x42 shows that the block's contents return as well as the record's own fields.
    Wnd.pPrinterDevMode[0] = 0x42;
    MutexHandle paint = Wnd.hPaintMutex;
    BackupWnd();
    InitWndDefaults(true);
    EXPECT_STREQ(Wnd.szHostName, "");
    EXPECT_EQ(Wnd.pPrinterDevMode[0], 0);
    RestoreWnd();
    EXPECT_STREQ(Wnd.szHostName, "mvs.example.com");
    EXPECT_EQ(Wnd.pPrinterDevMode[0], 0x42);
    EXPECT_EQ(Wnd.hPaintMutex, paint);
}

TEST_F(WndDefaultsTest, HllapiModeTurnsTypeAheadOffOnlyOnTheWizardsReset)
{
    InitWndDefaults(false); // at start-up the switch is read afterwards
    EXPECT_TRUE(Wnd.bTypeAhead);
    // The mode flag survives the second reset and is what turns type-ahead off there. In the first
    // reset it was not yet set, so the ordinary default of true applied.
    Wnd.bHllapiMode = 1;
    InitWndDefaults(true);
    EXPECT_FALSE(Wnd.bTypeAhead);
    EXPECT_EQ(Wnd.bHllapiMode, 1);
}

// A null machine means that the machine store stays empty and is not writable, a null user that
// the user store is empty. A folder given without a final slash gets one: /data/s becomes
// /data/s/.
struct FolderCase {
    const char* what;
    std::vector<std::string> argv;
    const char* machine; // Parameters lines of a writable machine store, or none
    const char* user;    // Parameters lines of the user store, or none
    bool docsCreatable;
    const char* expected; // "<docs>" or "<program>" stand for those folders
};

TEST_F(WndDefaultsTest, UserFolder)
{
    // The cases are in order of precedence: the switch beats everything, a first run takes the
    // default folder, then the last folder counts, then the default again, and the program folder
    // is the last resort. The first two cases also hold the values they have to override.
    const FolderCase cases[] = {
        {"/ud wins", {"orvane", "-ud", "/data/s"}, "FirstTime=dword:00000001\r\n", "LastFolder=/last/\r\n", true, "/data/s/"},
        {"first run", {"orvane"}, "FirstTime=dword:00000001\r\n", "LastFolder=/last/\r\n", true, "<docs>"},
        {"last folder", {"orvane"}, nullptr, "LastFolder=/last/\r\n", true, "/last/"},
        {"default folder created", {"orvane"}, nullptr, nullptr, true, "<docs>"},
        {"program folder when the default cannot be made", {"orvane"}, nullptr, nullptr, false, "<program>"},
    };
    for (const auto& c : cases) {
        // Both stores and the home folder are removed before each case. Otherwise a FirstTime or
        // LastFolder value, or a folder created by the case before, could decide the next one.
        std::filesystem::remove_all(m_dir.File("machine"));
        std::filesystem::remove_all(m_dir.File("user"));
        std::filesystem::remove_all(m_dir.File("home"));
        if (c.machine)
            WriteStore(RegScope::Machine, Section(kParametersKey, c.machine));
        SetMachineWritable(c.machine != nullptr);
        if (c.user)
            WriteStore(RegScope::User, Section(kParametersKey, c.user));
        // Documents below a regular file cannot be created.
        ::setenv("HOME", m_dir.File(c.docsCreatable ? "home" : "blocker").c_str(), 1);
        // The line has to be captured before the reset, because the reset is where the folder is
        // chosen.
        CaptureCommandLine(c.argv);
        InitWndDefaults(false);
        std::string expected = c.expected;
        if (expected == "<docs>")
            expected = GetDefaultSessionFolder();
        if (expected == "<program>")
            expected = ProgramDir();
        EXPECT_EQ(Wnd.strUserDir, expected) << c.what;
        EXPECT_EQ(Wnd.bUserDirGiven, c.argv.size() > 1) << c.what;
        EXPECT_EQ(std::string(Wnd.szKeyMapDir), JoinPath(expected, *LoadResString(61417))) << c.what;
        // Comparing names would not show that the folder was made, so this case also looks on the
        // disk.
        if (std::string(c.what) == "default folder created") {
            EXPECT_TRUE(std::filesystem::is_directory(expected)) << c.what;
        }
    }
}

TEST_F(WndDefaultsTest, OverrideAndConfigureSwitches)
{
    CaptureCommandLine({"orvane", "/od", "/etc/orvane", "-configure"});
    InitWndDefaults(false);
    EXPECT_EQ(Wnd.strOverrideDir, "/etc/orvane/");
    EXPECT_EQ(Wnd.bOverrideDirGiven, 1);
    EXPECT_EQ(Wnd.bConfigureMode, 1);
}

TEST_F(WndDefaultsTest, LanguageFromTheResources)
{
    // The word is compared with regard to case: German gives 2, but german is unknown and falls
    // back to 0, the same as English.
    const std::pair<const char*, int> cases[] = {{"French", 1}, {"German", 2}, {"german", 0}, {"English", 0}};
    for (const auto& [word, language] : cases) {
        ASSERT_TRUE(LoadStringTable(std::string("61385\t") + word + "\n"));
        InitWndDefaults(false);
        EXPECT_EQ(Wnd.nLanguage, language) << word;
    }
    // The string table is global, so the full one is loaded again for the tests that follow.
    ASSERT_TRUE(LoadSourceStringTable());
}

TEST(PaperSizes, TableByPaperCode)
{
    // Codes 1 to 41 each have an entry, with the width first: code 3 is 11 by 17 and code 4 is 17
    // by 11. Different codes may share a size, as 1 and 2 do.
    const std::tuple<int, double, double> cases[] = {
        {1, 8.5, 11},      {2, 8.5, 11},      {3, 11, 17},       {4, 17, 11},       {5, 8.5, 14},
        {6, 5.5, 8.5},     {7, 7.25, 10.5},   {8, 11.7, 16.5},   {9, 8.27, 11.7},   {10, 8.27, 11.7},
        {11, 5.83, 8.27},  {12, 9.84, 13.9},  {13, 7.17, 10.1},  {14, 8.5, 13},     {15, 8.46, 10.8},
        {16, 10, 14},      {17, 11, 17},      {18, 8.5, 11},     {19, 3.88, 8.88},  {20, 4.13, 9.5},
        {21, 4.5, 10.3},   {22, 4.75, 11},    {23, 5, 11.5},     {24, 17, 22},      {25, 22, 34},
        {26, 34, 44},      {27, 4.33, 8.66},  {28, 6.38, 9.02},  {29, 12.8, 18},    {30, 9.02, 12.8},
        {31, 4.49, 6.38},  {32, 4.49, 9.02},  {33, 9.84, 13.9},  {34, 6.93, 9.84},  {35, 6.93, 4.92},
        {36, 4.33, 9.06},  {37, 3.88, 7.5},   {38, 3.63, 6.5},   {39, 14.9, 11},    {40, 8.5, 12},
        {41, 8.5, 13}};
    for (const auto& [code, w, h] : cases) {
        const PaperSize* size = FindPaperSize(code);
        ASSERT_NE(size, nullptr) << code;
        EXPECT_DOUBLE_EQ(size->width, w) << code;
        EXPECT_DOUBLE_EQ(size->height, h) << code;
    }
    // 0 and 42 lie just outside the table at either end. A code without an entry gives a null
    // pointer, which callers have to check before they read a size.
    for (int code : {0, -1, 42, 256})
        EXPECT_EQ(FindPaperSize(code), nullptr) << code;
}

TEST(FileFilters, ListsAndTheirToolkitForm)
{
    ASSERT_TRUE(LoadSourceStringTable());
    // The descriptions come from the string table, so it has to be loaded before the filters are
    // built.
    BuildFileFilters();
    ASSERT_EQ(SessionFileFilter.size(), 4u);
    EXPECT_EQ(SessionFileFilter[0].description, *LoadResString(61361) + " (*.dcnf;*.pcnf;*.cnf)");
    EXPECT_EQ(SessionFileFilter[0].patterns, "*.dcnf;*.pcnf;*.cnf");
    EXPECT_EQ(SessionFileFilter[3].patterns, "*");
    // NameFilterString turns the semicolons between patterns into spaces and joins the entries
    // with two semicolons, the form that Qt file dialogs take.
    EXPECT_EQ(NameFilterString(DisplayFileFilter),
              *LoadResString(61359) + " (*.dcnf *.cnf);;" + *LoadResString(61357) + " (*)");
    EXPECT_EQ(NameFilterString(PrintFileFilter), *LoadResString(61362) + " (*.prn);;" + *LoadResString(61357) + " (*)");
    EXPECT_EQ(PrinterFileFilter[0].patterns, "*.pcnf");
    ASSERT_EQ(ProgramFileFilter.size(), 2u);
    EXPECT_TRUE(ProgramFileFilter[0].executablesOnly);
    EXPECT_FALSE(ProgramFileFilter[1].executablesOnly);
    ASSERT_EQ(AllFilesFilter.size(), 1u);
    EXPECT_EQ(AllFilesFilter[0].description, *LoadResString(61357) + " (*)");
}

} // namespace
