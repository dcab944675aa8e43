/*
 * Checks that a running session can be set aside, reset and brought back without loss. SetUp fills
 * the global Wnd and KeyTables with values that differ from the defaults; a test then calls
 * BackupWnd, may run a reset through ResetWndKeepingLiveState, and ends with RestoreWnd. Stored
 * settings must come from the backup, while live state such as locks, handles and print jobs must
 * keep what it holds at the moment of the restore. Session files written before and after are
 * compared byte for byte, which also covers stored settings that have no check of their own.
 */
#include "core/wnd_snapshot.h"

#include "core/command_line.h"
#include "core/session_file.h"
#include "core/wnd_defaults.h"
#include "core/session_settings.h"
#include "terminal/key_translation.h"

#include "config_test_support.h"

namespace {

// A reset harsher than the real one: every field of the record goes back to zero before
// the defaults of a new session are applied, and new DEVMODE blocks replace the old ones.
void ResetEverything()
{
    // Freed before the record is overwritten, since the assignment would lose the raw pointers. It
    // also means that a backup which merely shared these pointers would later restore freed
    // memory.
    delete[] Wnd.pPrinterDevMode;
    delete[] Wnd.pPrintScreenDevMode;
    Wnd = CWndData();
    ApplySessionSettingDefaults(Wnd);
    // The size of 148 differs from the 64 and 20 bytes used in SetUp, so a restore that left these
    // blocks in place would be noticed.
    ResizeDevMode(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize, 148);
    ResizeDevMode(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize, 148);
    // The key tables live outside Wnd, so clearing the record does not touch them and they need a
    // reset of their own.
    KeyTables.live101 = BuiltInKeyTables(1);
}

class SnapshotTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        // Comes before the values below, because applying the defaults clears the host name and
        // would overwrite other settings too.
        ApplySessionSettingDefaults(Wnd);
        SetText(Wnd.szHostName, "prod.host");
        SetText(Wnd.szModelName, "IBM 3270 Model 4 (43 x 80)");
        SetText(Wnd.szLUName, "LU7");
        SetText(Wnd.EasyKey[4], "logon");
        SetText(Wnd.szColorScheme, "Night");
        Wnd.nConnection = 0;
        Wnd.bResponses = 1;
        SetText(Wnd.szToolbarPlayMacro, "tool");
        Wnd.nPrinterCopies = 3;
        Wnd.nPrinterOrientation = 2;
        Wnd.bTranslateTransparent = 1;
        Wnd.bPrintScreenAppend = 1;
        Wnd.nPrintScreenOrientation = 2;
        SetText(Wnd.szPrintScreenPrinterName, "Laser 2");
        Wnd.bDragDropMapper = 0;
        Wnd.bHotSpotOwnColors = 1;
        Wnd.bHotSpotBlackText = 1;
        Wnd.bCloseOnCompletion = 1;
        Wnd.nTypeAheadSize = 40;
        Wnd.ColorScheme.words[kCrosshairs] = 0x00AA00;
        ResizeDevMode(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize, 64);
        // Marks the last byte of the 64-byte block, so a copy that stops short loses it.
        Wnd.pPrinterDevMode[63] = 0x5A;
        ResizeDevMode(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize, 20);
        Wnd.pPrintScreenDevMode[0] = 0x11;
        SetSessionFileName(dir.File("running.dcnf"));
        Wnd.bModified = 1;
        // live run-time state
        Wnd.hPrintFile = 9;
        // Non-zero values throughout, so that a live field which a reset has cleared cannot pass
        // for one that was kept.
        Wnd.nPrintJobState = 2;
        Wnd.nKeyboardLock = 3;
        Wnd.bTrace = Wnd.bBinaryTrace = Wnd.bTextTrace = 1;
        Wnd.hBinaryTraceFile = 11;
        Wnd.hTextTraceFile = 12;
        Wnd.bConnecting = 1;
        Wnd.bHllapiWaiting = 1;
        Wnd.nHllapiTask = 17;
        Wnd.hKeyMapProcess = 4321;
        Wnd.bMacroRecording = 1;
        Wnd.hMacroTempFile = 13;
        Wnd.nLastAid = 0x7D;
        Wnd.bPrintBufferPrinted = 1;
        Wnd.bRescanHotSpots = 1;
        Wnd.bScreenFontItalic = 1;
        Wnd.strSessionDir = "/sessions/";
        KeyTables.live101.tables[0][5] = 0x1234;
    }

    // Working fields and run-time state beyond the stored settings.
    static void ExpectWorkingStateKept()
    {
        EXPECT_EQ(Wnd.bPrintBufferPrinted, 1);
        EXPECT_EQ(Wnd.bRescanHotSpots, 1);
        EXPECT_EQ(Wnd.bScreenFontItalic, 1);
        EXPECT_EQ(Wnd.strSessionDir, "/sessions/");
    }
    void TearDown() override
    {
        // The backup's blocks are freed here, before its record is overwritten, so after a restore
        // its pointers must be null or its own and never shared with Wnd.
        delete[] WndBackup.pPrinterDevMode;
        delete[] WndBackup.pPrintScreenDevMode;
        WndBackup = CWndData();
        // Global like Wnd, so the changed entry would otherwise reach the next test.
        KeyTables = KeyTranslationTables();
        ConfigTest::TearDown();
    }
};

TEST_F(SnapshotTest, WizardRunLeavesTheRunningSessionWhole)
{
    ASSERT_TRUE(WriteSessionFile(dir.File("before.dcnf"), false));
    // Set again after the write, so that the check at the end does not depend on what writing a
    // file does to the flag.
    Wnd.bModified = 1;
    auto keysBefore = KeyTables.live101;

    BackupWnd();
    // The callback clears the whole record, so the live fields can survive only if the wrapper
    // saves them beforehand and puts them back afterwards.
    ResetWndKeepingLiveState(ResetEverything);
    // live state survived the reset itself
    EXPECT_EQ(Wnd.hPrintFile, 9);
    EXPECT_EQ(Wnd.nKeyboardLock, 3);
    EXPECT_EQ(Wnd.hBinaryTraceFile, 11);
    EXPECT_EQ(Wnd.bHllapiWaiting, 1);
    EXPECT_STREQ(Wnd.szHostName, ""); // the settings did reset
    // the wizard's pages, and the host unlocking the keyboard meanwhile
    SetText(Wnd.szHostName, "test.host");
    Wnd.nPortNumber = 992;
    // The backup holds 3 for the lock and 2 for the print job. The values set here, 0 and 1, have
    // to win over those when the session is restored.
    Wnd.nKeyboardLock = 0;
    Wnd.nPrintJobState = 1;
    RestoreWnd();

    EXPECT_STREQ(Wnd.szHostName, "prod.host");
    EXPECT_STREQ(Wnd.szLUName, "LU7");
    EXPECT_STREQ(Wnd.EasyKey[4], "logon");
    EXPECT_EQ(Wnd.ColorScheme.words[kCrosshairs], 0x00AA00u);
    EXPECT_EQ(Wnd.nPrinterCopies, 3);
    EXPECT_STREQ(Wnd.szPrintScreenPrinterName, "Laser 2");
    // Fatal, because the next line reads byte 63 and needs a block of at least 64 bytes.
    ASSERT_EQ(Wnd.nPrinterDevModeSize, 64);
    EXPECT_EQ(Wnd.pPrinterDevMode[63], 0x5A);
    EXPECT_EQ(Wnd.pPrintScreenDevMode[0], 0x11);
    EXPECT_EQ(KeyTables.live101, keysBefore);
    EXPECT_STREQ(Wnd.szSessionTitle, "running.dcnf");
    EXPECT_EQ(Wnd.bModified, 1);
    // changes the session made while the wizard ran stay in force
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(Wnd.nPrintJobState, 1);
    EXPECT_EQ(Wnd.hTextTraceFile, 12);
    EXPECT_EQ(Wnd.nHllapiTask, 17);
    EXPECT_EQ(Wnd.hKeyMapProcess, 4321);
    EXPECT_EQ(Wnd.nLastAid, 0x7D);
    ExpectWorkingStateKept();

    ASSERT_TRUE(WriteSessionFile(dir.File("after.dcnf"), false));
    EXPECT_EQ(dir.Read("after.dcnf"), dir.Read("before.dcnf"));
}

// Here RestoreWnd meets a record that still holds its settings and its own DEVMODE blocks, as no
// reset has run in between.
TEST_F(SnapshotTest, CancelledWizardWithoutResetRestoresTheSame)
{
    ASSERT_TRUE(WriteSessionFile(dir.File("before.dcnf"), false));
    BackupWnd();
    RestoreWnd();
    ASSERT_TRUE(WriteSessionFile(dir.File("after.dcnf"), false));
    EXPECT_EQ(dir.Read("after.dcnf"), dir.Read("before.dcnf"));
    EXPECT_EQ(Wnd.pPrinterDevMode[63], 0x5A);
}

TEST_F(SnapshotTest, RealResetOfANewSessionLeavesTheRunningSessionWhole)
{
    // Replaces arguments captured by an earlier test, so that InitWndDefaults runs as if the
    // program had been started without any.
    CaptureCommandLine({"orvane"});
    ASSERT_TRUE(WriteSessionFile(dir.File("before.dcnf"), false));
    Wnd.bModified = 1;
    BackupWnd();
    ResetWndKeepingLiveState([] { InitWndDefaults(true); });
    EXPECT_EQ(Wnd.hPrintFile, 9);
    EXPECT_EQ(Wnd.bHllapiWaiting, 1);
    EXPECT_EQ(Wnd.hKeyMapProcess, 4321);
    RestoreWnd();
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_STREQ(Wnd.szSessionTitle, "running.dcnf");
    ExpectWorkingStateKept();
    ASSERT_TRUE(WriteSessionFile(dir.File("after.dcnf"), false));
    EXPECT_EQ(dir.Read("after.dcnf"), dir.Read("before.dcnf"));
}

} // namespace
