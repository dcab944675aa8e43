/*
 * Resets Wnd by building a fresh record, carrying selected fields over and replacing the old one,
 * then filling in folders, setting defaults, locks and buffers. InitWndDefaults fixes the order:
 * the replacement comes first because it would wipe anything set earlier, and the program folder
 * is set before the user folder and help file path that draw on it. The locks and device-mode
 * blocks are owned through raw handles and pointers in Wnd, so they are released by hand before
 * the record is overwritten.
 */
#include "core/wnd_defaults.h"

#include "core/audit_log.h"
#include "core/command_line.h"
#include "core/file_filters.h"
#include "core/registry.h"
#include "core/session_settings.h"
#include "core/wnd_data.h"
#include "platform/paths.h"
#include "platform/string_table.h"
#include "terminal/key_translation.h"

#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

constexpr std::int32_t kDevModeSize = 148;
constexpr std::uint32_t kAuditFileMax = 1024000;

// Fields that a reset leaves as they are. Each is a plain value or array.
#define KEEP(field) std::memcpy(&to.field, &from.field, sizeof to.field)

// Copies bytes from the old record into the new one, so handles and pointers are shared, not
// duplicated. A std::string member must not be added to the KEEP list.
void KeepAcrossReset(const CWndData& from, CWndData& to, bool bNewSession)
{
    KEEP(bHllapiMode);
    KEEP(bConfigureMode);
    KEEP(hWnd);
    KEEP(hWndView);
    // the font objects other than the printer font
    KEEP(bScreenFontCreated);
    KEEP(bAPLFontCreated);
    KEEP(bPrinterAPLFontCreated);
    KEEP(bOIAFontCreated);
    KEEP(bSmallFontCreated);
    KEEP(hTextTraceFile);
    KEEP(szSessionFile);
    KEEP(szSessionTitle);
    KEEP(bModified);
    KEEP(nOSType);
    KEEP(bPrintBufferPrinted);
    KEEP(hMacroTempFile);
    KEEP(bMacroStepRunning);
    KEEP(bIgnoreNextReturn);
    KEEP(nKeyboardResetsOccurred);
    KEEP(nKeyboardResetsNeeded);
    // a connected session goes on translating while the wizard runs
    KEEP(PcToHost);
    KEEP(HostToPc);
    KEEP(nHllapiNotifyKind);
    KEEP(bHllapiClosePending);
    KEEP(nHllapiKeyIntercept);
    KEEP(chHllapiSessionLetter);
    // Stored settings are chosen by their table entry, so a setting marked Keep needs no line
    // above.
    for (const SessionSetting& s : SessionSettings())
        if (s.reset == ResetKind::Keep)
            CopySetting(s, from, to);
    if (bNewSession) {
        KEEP(hWndStatusBar);
        KEEP(hWndToolBar);
        KEEP(bFmiBound);
        KEEP(hPaintMutex);
        KEEP(hHostUpdateMutex);
    }
}

#undef KEEP

void ReplaceWithFreshRecord(bool bNewSession)
{
    auto fresh = std::make_unique<CWndData>();
    KeepAcrossReset(Wnd, *fresh, bNewSession);
    // Must run while Wnd still holds the old pointers; after the assignment below the blocks could
    // no longer be reached.
    FreeDevModeBlocks();
    // In the new-session case the handles were copied into the fresh record and must stay open.
    // Otherwise the fresh record has none, and CreateLocks makes new ones later.
    if (!bNewSession) {
        CloseMutexHandle(Wnd.hPaintMutex);
        CloseMutexHandle(Wnd.hHostUpdateMutex);
    }
    Wnd = std::move(*fresh);
}

std::uint16_t LanguageOfResources()
{
    const std::string language = LoadResString(61385).value_or("");
    // The match is exact; a missing string or another language gives 0.
    return language == "French" ? 1 : language == "German" ? 2 : 0;
}

void SetUserFolder()
{
    // The command-line switch wins, then the default folder while the first-time value is
    // non-zero, then the session folder. Only the last case may change strSessionDir here.
    std::string dir;
    if (GetUserDirSwitch(dir)) {
        Wnd.strUserDir = dir;
        return;
    }
    if (GetFirstTime() != 0) {
        Wnd.strUserDir = GetDefaultSessionFolder();
        return;
    }
    // The folder is created only when GetLastFolder fails; if that fails too, the program folder
    // is used, so strProgramDir must already be set.
    if (!GetLastFolder() && !CreateFolderPath(Wnd.strSessionDir, 0700))
        Wnd.strSessionDir = Wnd.strProgramDir;
    Wnd.strUserDir = Wnd.strSessionDir;
}

void SetOverrideFolder()
{
    std::string dir;
    Wnd.strOverrideDir = GetOverrideDirSwitch(dir) ? dir : "./";
}

std::string CurrentFolder()
{
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

void SetWorkingFields()
{
    LoadKeyboardMap(true);
    SetText(Wnd.szTempDir, TempFilesDir());
    SetText(Wnd.FileTransfer.FtpClientPath,
            ReadRegistryString(RegRoot::User, kFtpKey, "ClientPath", 261).value_or(""));
    SetText(Wnd.szInitialDir, CurrentFolder());
}

void CreateLocks()
{
    Wnd.hPaintMutex = CreateMutexHandle();
    Wnd.hHostUpdateMutex = CreateMutexHandle();
}

void AllocateDevModeBlocks()
{
    // The trailing parentheses zero-fill the block. Array new pairs with delete[] in
    // FreeDevModeBlocks.
    Wnd.pPrinterDevMode = new unsigned char[kDevModeSize]();
    Wnd.nPrinterDevModeSize = kDevModeSize;
    Wnd.pPrintScreenDevMode = new unsigned char[kDevModeSize]();
    Wnd.nPrintScreenDevModeSize = kDevModeSize;
}

void SetRunStateDefaults()
{
    Wnd.nAuditFileMax = kAuditFileMax;
    SetText(Wnd.szHelpFile, Wnd.strProgramDir + "Orvane.hlp");
    // The field's size of 80 includes the NUL, so SetText keeps at most 79 characters.
    SetText(Wnd.szIdleStatusText, LoadResString(10903, sizeof Wnd.szIdleStatusText).value_or(""));
    Wnd.bHllapiUpdateQueried = 1;
    Wnd.nHllapiTask = 1;
    Wnd.chHllapiEscape = '@';
    Wnd.nLastAid = 0x60;
    Wnd.nShortcutLocations = 8;
    Wnd.bCreateShortcuts = 1;
}

} // namespace

void FreeDevModeBlocks()
{
    delete[] Wnd.pPrinterDevMode;
    delete[] Wnd.pPrintScreenDevMode;
    // Clearing the pointers makes a repeated call harmless, since delete[] accepts null.
    Wnd.pPrinterDevMode = Wnd.pPrintScreenDevMode = nullptr;
    Wnd.nPrinterDevModeSize = Wnd.nPrintScreenDevModeSize = 0;
}

void InitWndDefaults(bool bNewSession)
{
    ReplaceWithFreshRecord(bNewSession);
    BuildFileFilters();
    Wnd.nLanguage = LanguageOfResources();
    Wnd.strProgramDir = ProgramDir();
    SetUserFolder();
    SetOverrideFolder();
    CheckConfigureSwitch();
    ResetAuditFileName();
    ApplySessionSettingDefaults(Wnd);
    SetWorkingFields();
    // Creating locks for a new session would overwrite the handles that were just carried over.
    if (!bNewSession)
        CreateLocks();
    AllocateDevModeBlocks();
    SetRunStateDefaults();
}
