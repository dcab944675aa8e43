/*
 * Keeps the running session's values across a reset of the global record Wnd. BackupWnd copies
 * settings, DEVMODE blocks and key tables into WndBackup and g_keyTablesBackup.
 * ResetWndKeepingLiveState then runs the reset between a full copy of Wnd and a put-back of the
 * run-time fields, and RestoreWnd brings the saved values home. RestoreWnd hands the DEVMODE
 * blocks over instead of copying them, so each call needs a BackupWnd of its own before it.
 */
#include "core/wnd_snapshot.h"

#include "core/session_settings.h"
#include "terminal/key_translation.h"

#include <cstring>
#include <memory>

namespace {

// The working fields of the stored settings and the session file's identity.
const SettingField kSettingCompanions[] = {
    WND_FIELD(ColorScheme), WND_FIELD(bColorSchemeLoaded), WND_FIELD(lfPrinter), WND_FIELD(szPrintFileName),
    WND_FIELD(szPrinterDriver), WND_FIELD(szPrinterPort), WND_FIELD(szIdleStatusText),
    WND_FIELD(nNoActivityTimeoutMs), WND_FIELD(szOIAFontName), WND_FIELD(bScreenFontItalic),
    WND_FIELD(FileTransfer), WND_FIELD(szInitialDir), WND_FIELD(szSessionFile), WND_FIELD(szSessionTitle),
    WND_FIELD(bModified), WND_FIELD(szHelpFile), WND_FIELD(bUserDirGiven), WND_FIELD(strUserDir),
    WND_FIELD(strSessionDir), WND_FIELD(bOverrideDirGiven), WND_FIELD(strOverrideDir), WND_FIELD(strProgramDir),
};

// Run-time state that the reset of a new session must not touch.
const SettingField kLiveState[] = {
    // process, windows and locks
    WND_FIELD(bHllapiMode), WND_FIELD(hHllapiDll), WND_FIELD(hWnd), WND_FIELD(bConfigureMode),
    WND_FIELD(bScreenFontCreated), WND_FIELD(bAPLFontCreated),
    WND_FIELD(bPrinterAPLFontCreated), WND_FIELD(bOIAFontCreated), WND_FIELD(bSmallFontCreated),
    WND_FIELD(hWndAssocPrinter), WND_FIELD(bPrinterInstance), WND_FIELD(hWndView), WND_FIELD(hWndStatusBar),
    WND_FIELD(hWndToolBar), WND_FIELD(bCanBitBlt), WND_FIELD(bScreenBitmapValid), WND_FIELD(nBitsPixel),
    WND_FIELD(hPaintMutex), WND_FIELD(hHostUpdateMutex), WND_FIELD(bStartedByOle), WND_FIELD(nOSType),
    // connection
    WND_FIELD(nSnaSessionState), WND_FIELD(nSnaPluState), WND_FIELD(nDisplayLUCount), WND_FIELD(nPrinterLUCount),
    WND_FIELD(nDataStreamState), WND_FIELD(bSessionLoaded), WND_FIELD(bClosing), WND_FIELD(nPlaybackConnection),
    WND_FIELD(bSnaUnavailable), WND_FIELD(bFmiBound), WND_FIELD(bConnecting), WND_FIELD(bDisconnecting),
    WND_FIELD(bConnectCancelled), WND_FIELD(PcToHost), WND_FIELD(HostToPc), WND_FIELD(nLastAid),
    // traces and log
    WND_FIELD(bTrace), WND_FIELD(bBinaryTrace), WND_FIELD(bTextTrace), WND_FIELD(hBinaryTraceFile),
    WND_FIELD(hTextTraceFile), WND_FIELD(szBinaryTraceName), WND_FIELD(szTextTraceName), WND_FIELD(nAuditFileMax),
    WND_FIELD(hAuditFile),
    // print jobs
    WND_FIELD(nDSCLineLength), WND_FIELD(hPrintFile), WND_FIELD(nPrintJobs), WND_FIELD(nDocPages),
    WND_FIELD(nPagesPrinted), WND_FIELD(nPrintJobState), WND_FIELD(hPrinterDC),
    WND_FIELD(bPrintBufferPrinted),
    // keyboard and view
    WND_FIELD(nKeyboardLock), WND_FIELD(bIgnoreNextReturn), WND_FIELD(TypeAhead), WND_FIELD(hKeyMapProcess),
    WND_FIELD(bInSizeMove), WND_FIELD(bSizing), WND_FIELD(bInsertMode), WND_FIELD(bViewHasFocus),
    WND_FIELD(nScrollX), WND_FIELD(nScrollY), WND_FIELD(bCursorShown), WND_FIELD(bMouseSelecting),
    WND_FIELD(bSelectionMarked), WND_FIELD(bRescanHotSpots),
    // macros
    WND_FIELD(bMacroRecording), WND_FIELD(bMacroPlaying), WND_FIELD(bMacroStepRunning), WND_FIELD(bToolbarPlay),
    WND_FIELD(szTempDir), WND_FIELD(szMacroTempFile), WND_FIELD(szMacroSaveFile), WND_FIELD(szPlayMacro),
    WND_FIELD(hMacroTempFile), WND_FIELD(hMacroSaveFile), WND_FIELD(hMacroPlayFile),
    WND_FIELD(nKeyboardResetsOccurred), WND_FIELD(nKeyboardResetsNeeded), WND_FIELD(bResetsRecordDue),
    WND_FIELD(bMacroRecorded),
    // programming-interface server
    WND_FIELD(bHllapiUpdateQueried), WND_FIELD(bHllapiWaiting), WND_FIELD(bHllapiPsUpdated),
    WND_FIELD(bHllapiOiaUpdated), WND_FIELD(bHllapiNotify), WND_FIELD(bHllapiReserved),
    WND_FIELD(bHllapiCloseIntercept), WND_FIELD(bHllapiWindowServices), WND_FIELD(bHllapiAsyncWait),
    WND_FIELD(bHllapiCancelWait), WND_FIELD(bHllapiAsyncKeys), WND_FIELD(bHllapiAsyncClose),
    WND_FIELD(bHllapiAsyncNotify), WND_FIELD(bHllapiAsyncSend), WND_FIELD(bHllapiAsyncReceive),
    WND_FIELD(bHllapiClosePending), WND_FIELD(nHllapiNotifyKind), WND_FIELD(nHllapiKeyIntercept),
    WND_FIELD(chHllapiEscape), WND_FIELD(nHllapiTask), WND_FIELD(chHllapiSessionLetter),
};

// There is one such slot, as there is one WndBackup: a second BackupWnd before RestoreWnd
// overwrites the first snapshot, so snapshots cannot be nested.
KeyTranslationTables g_keyTablesBackup;

// Serves both directions, with Wnd as the source for the backup and as the target for the restore.
// That keeps the two field sets identical; a field added for one is carried by the other too.
void CopyStoredSettings(const CWndData& from, CWndData& to)
{
    // Settings with the Struct codec are passed over, so such a setting survives only if
    // kSettingCompanions names its field or another step of the backup takes it.
    for (const SessionSetting& s : SessionSettings())
        if (s.codec != SettingCodec::Struct)
            CopySetting(s, from, to);
    for (const SettingField& f : kSettingCompanions)
        CopyField(f, from, to);
}

// Returns a new array that the caller must release with delete[]. A null block stays null, while a
// block of size 0 or less gives a non-null array of one zero byte.
unsigned char* CopyBlock(const unsigned char* block, std::int32_t size)
{
    if (!block)
        return nullptr;
    // The extra byte is zeroed by the trailing parentheses, so the copy always ends in a zero: a
    // size of 220 allocates 221 bytes. A negative size counts as 0 here and in the memcpy, where
    // it would otherwise turn into a huge length.
    auto* copy = new unsigned char[static_cast<std::size_t>(size > 0 ? size : 0) + 1]();
    std::memcpy(copy, block, static_cast<std::size_t>(size > 0 ? size : 0));
    return copy;
}

// The backup owns copies of the DEVMODE blocks, so the reset may free or replace the
// running session's blocks without harm.
void BackupDevModes()
{
    // Frees the copies of an earlier backup that was not restored. After a restore both pointers
    // are null and the delete does nothing.
    delete[] WndBackup.pPrinterDevMode;
    delete[] WndBackup.pPrintScreenDevMode;
    WndBackup.pPrinterDevMode = CopyBlock(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize);
    WndBackup.pPrintScreenDevMode = CopyBlock(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize);
}

// Moves ownership instead of copying. The live block, which the reset may have replaced, is freed,
// and the saved one takes its place.
void RestoreDevMode(unsigned char*& live, unsigned char*& saved)
{
    delete[] live;
    live = saved;
    // Without this both records would own the same array, and the next BackupDevModes would free
    // the block that Wnd is still using.
    saved = nullptr;
}

} // namespace

// Must run before the reset, while Wnd still holds the running session's values.
void BackupWnd()
{
    CopyStoredSettings(Wnd, WndBackup);
    BackupDevModes();
    g_keyTablesBackup = KeyTables;
}

// A second call without a new BackupWnd would free the live DEVMODE blocks and leave null
// pointers, because the first call emptied the backup's.
void RestoreWnd()
{
    CopyStoredSettings(WndBackup, Wnd);
    RestoreDevMode(Wnd.pPrinterDevMode, WndBackup.pPrinterDevMode);
    RestoreDevMode(Wnd.pPrintScreenDevMode, WndBackup.pPrintScreenDevMode);
    KeyTables = g_keyTablesBackup;
}

// The reset must return normally: an exception would leave the function before the loop that puts
// the run-time fields back.
void ResetWndKeepingLiveState(const std::function<void()>& reset)
{
    // The whole record is copied, although only the kLiveState fields are read from it later. The
    // heap keeps a record of this size off the stack.
    auto live = std::make_unique<CWndData>(Wnd);
    reset();
    // Fields outside kLiveState keep what the reset gave them, and the stored settings among them
    // return only with RestoreWnd.
    for (const SettingField& f : kLiveState)
        CopyField(f, *live, Wnd);
}
