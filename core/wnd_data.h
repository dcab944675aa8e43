// The one process-wide session record `Wnd`: every setting a session file stores, the
// working paths, the run-time state that several subsystems share, and the two screen
// locks. Fields are public and read and written directly; see InitWndDefaults for the
// values of a fresh record. Window, font and bitmap objects of the UI layer are not held
// here: the UI layer keeps them and the record holds only opaque handles and flags.
#pragma once

#include "automation/file_transfer_block.h"
#include "core/shared_value.h"
#include "platform/mutex.h"
#include "terminal/color_scheme.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

// Text fields are fixed arrays with their terminating NUL; the number is the array size.
template <std::size_t N>
using FixedText = char[N];

// Opaque handle of a UI object (window, device context); 0 when none. Wnd.hWnd holds the
// main window as a QWidget*.
using UiHandle = void*;

// A file handle of the platform layer: a descriptor, -1 when none.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// The printer font description in the Windows logical-font layout.
struct LogFont {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

// The type-ahead ring: four slots per queued key or character, then the control words.
inline constexpr int kTypeAheadSlots = 1000;
struct TypeAheadBuffer {
    std::uint16_t wSlots[kTypeAheadSlots] = {};
    std::uint16_t nStart = 0; // always 0
    std::uint16_t nLimit = kTypeAheadSlots; // min(BufferSize, 1000); the whole ring until the first reset
    std::uint16_t nHead = 0;  // next write
    std::uint16_t nTail = 0;  // next read
    std::uint16_t bFull = 0;
    std::uint16_t nCount = 0; // queued items
};

class CWndData {
public:
    // mode flags
    std::int32_t bHllapiMode = 0;
    void* hHllapiDll = nullptr;
    UiHandle hWnd = nullptr;
    std::int32_t bConfigureMode = 0;

    // fonts: the font objects live in the UI layer; these say whether each one exists
    std::int32_t bScreenFontCreated = 0;
    std::int32_t bAPLFontCreated = 0;
    std::int32_t bPrinterAPLFontCreated = 0;
    std::int32_t bOIAFontCreated = 0;
    std::int32_t bSmallFontCreated = 0;

    // connection kind
    std::int16_t nSessionType = 0; // 2 display; printers 0 until BIND: 1 SCS, 3 DSC
    std::int32_t bAssociatedPrinterDefined = 0;
    FixedText<260> szAssociatedPrinter = {};

    // window and instance
    UiHandle hWndAssocPrinter = nullptr;
    std::uint8_t bPrinterInstance = 0;
    std::int32_t nNoActivityTimeout = 0;
    std::int32_t nNoActivityTimeoutMs = 0;
    std::uint8_t nSnaSessionState = 0;
    std::uint8_t nSnaPluState = 0;
    std::int16_t nDisplayLUCount = 0;
    std::int16_t nPrinterLUCount = 0;
    UiHandle hWndView = nullptr;
    UiHandle hWndStatusBar = nullptr;
    UiHandle hWndToolBar = nullptr;
    std::int32_t bShowStatusBar = 0;
    std::int32_t bShowToolBar = 0;
    std::uint8_t bCanBitBlt = 0;
    SharedValue<std::uint8_t> bScreenBitmapValid = 0; // cleared by receive threads, read by the paint
    std::int32_t nBitsPixel = 0;
    std::uint8_t nDataStreamState = 0;
    MutexHandle hPaintMutex = nullptr;      // the screen lock
    MutexHandle hHostUpdateMutex = nullptr; // the host-update lock, taken before the screen lock

    // printer
    std::int16_t nDSCLineLength = 0;
    FileHandle hPrintFile = kNoFile;
    FixedText<261> szPrinterFileName = {};
    FixedText<261> szPrintFileName = {};
    FixedText<9> szPrintTo = {};
    std::int32_t bPrinterAppend = 0;
    FixedText<80> szIdleStatusText = {};
    FixedText<261> szPrinterName = {};
    FixedText<261> szPrinterDriver = {};
    FixedText<261> szPrinterPort = {};
    std::int32_t nPrintJobs = 0;
    std::int32_t nDocPages = 0;
    std::int32_t nPagesPrinted = 0;
    std::uint8_t bPrintBufferPrinted = 0; // the print buffer went to the printer; new data clears it
    std::int32_t nPrintJobState = 0; // 0 idle, 1 ended, 2 running, 3 could not start, 4 cancelled, 5 cancelled job ended
    UiHandle hPrinterDC = nullptr;
    std::int32_t bEndPrintJobOnEB = 0;
    std::int32_t bRemoveLeadingFF = 0;
    std::int32_t bSendFFAtEndOfJob = 0;
    std::int32_t bSendCRLFAtEndOfJob = 0;
    std::int32_t bConvertFFtoCRLF = 0;
    std::int32_t nPrinterTimeout = 0;
    std::int32_t nPrinterCopies = 0;
    std::int32_t nPrinterOrientation = 0;
    unsigned char* pPrinterDevMode = nullptr;
    std::int32_t nPrinterDevModeSize = 0;

    // print screen
    std::uint8_t bPrintScreenToFile = 0;
    std::uint8_t bPrintScreenAppend = 0;
    std::int32_t nPrintScreenCopies = 0;
    FixedText<261> szPrintScreenFileName = {};
    FixedText<261> szPrintScreenPrinterName = {};
    std::int32_t nPrintScreenOrientation = 0;
    unsigned char* pPrintScreenDevMode = nullptr;
    std::int32_t nPrintScreenDevModeSize = 0;

    // colour
    FixedText<261> szColorScheme = {};
    std::int32_t bColorSchemeLoaded = 0;

    // keyboard
    std::int32_t bDragDropMapper = 0;
    std::int32_t bTypeAhead = 0;
    std::int32_t nTypeAheadSize = 0;
    std::int32_t nKeyboardDelay = 0;
    std::int32_t nUnlockDelay = 0;
    std::int32_t bIgnoreNextReturn = 0;
    std::int32_t nKeyboardType = 0; // 0 "84", 1 "101", 2 "102", 3 "122"
    FixedText<261> szKeyMapDir = {};
    FixedText<261> szCurrentKeyMap = {};
    TypeAheadBuffer TypeAhead;

    // macros
    std::uint8_t bMacroRecording = 0;
    std::uint8_t bMacroPlaying = 0;
    std::uint8_t bMacroStepRunning = 0;
    std::uint8_t bToolbarPlay = 0;
    FixedText<260> szTempDir = {};
    FixedText<261> szMacroTempFile = {};
    FixedText<261> szMacroSaveFile = {};
    FixedText<261> szPlayMacro = {};
    FixedText<261> szAutoMacro = {};
    FixedText<261> szToolbarPlayMacro = {};
    FixedText<260> szMacroDir = {};
    FileHandle hMacroTempFile = kNoFile;
    FileHandle hMacroSaveFile = kNoFile;
    FileHandle hMacroPlayFile = kNoFile;
    std::int16_t nKeyboardResetsOccurred = 0;
    std::int16_t nKeyboardResetsNeeded = 0;
    std::uint8_t bResetsRecordDue = 0;
    FixedText<30> EasyKey[23] = {};
    std::uint8_t bMacroRecorded = 0;

    // session and host
    std::int32_t nConnection = 0; // 0 SNA, 1 TN3270, 2 trace playback
    std::uint8_t bSessionLoaded = 0;
    std::uint8_t bClosing = 0;
    std::int32_t nPlaybackConnection = 0;
    std::uint8_t bSnaUnavailable = 0;
    std::int32_t bDisableAutoConnect = 0;
    std::int32_t bAutoConnect = 0;
    std::int32_t bAutoReconnect = 0;
    std::int32_t nHostCodePageID = 0;
    std::uint8_t PcToHost[256] = {}; // active host code page, PC to host (SelectCodePage)
    std::uint8_t HostToPc[256] = {}; // its inverse
    std::uint8_t bBinaryTrace = 0;
    std::uint8_t bTextTrace = 0;
    FileHandle hBinaryTraceFile = kNoFile;
    FileHandle hTextTraceFile = kNoFile;
    FixedText<261> szBinaryTraceName = {};
    FixedText<261> szTextTraceName = {};
    FixedText<261> szTraceFileName = {};

    // connection settings
    FixedText<128> szHostName = {};
    FixedText<9> szDeviceName = {};
    FixedText<43> szModelName = {};
    std::uint16_t nPortNumber = 0;
    std::int32_t bTN3270E = 0;
    std::int32_t bConnectViaAssociate = 0;
    std::int32_t bResponses = 0;
    std::int32_t bAnyResource = 0;
    std::uint8_t bFmiBound = 0;
    FixedText<9> szLUName = {};
    FixedText<101> szPhoneNumber = {};

    // screen font
    FixedText<32> szScreenFontName = {};
    FixedText<32> szOIAFontName = {};
    std::int32_t bAutoFontSize = 0;
    std::int32_t bAutoWindowSize = 0;
    std::int32_t bScreenFontItalic = 0;
    std::int32_t nCharHeight = 0;
    std::int32_t nCharWidth = 0;
    std::int32_t nScreenFontWeight = 0;
    LogFont lfPrinter;
    std::int32_t nPrinterFontSize = 0;
    std::int32_t nPrinterCharHeight = 0;

    // general options
    std::int32_t bBeepEnable = 0;
    std::int32_t bAcceptEAB = 0;
    std::int32_t bCheckRegistry = 0;
    std::int32_t bSaveOnExit = 0;
    std::int32_t bPromptOnClose = 0;
    std::int32_t bExitOnDisconnect = 0;
    std::int16_t nBlinkRate = 0; // 0 Slow, 1 Medium, 2 Fast
    std::int16_t nBlink = 0;
    std::int32_t bBlinkingCursor = 0;
    std::int16_t nCursorType = 0;
    std::int32_t bShowCrosshairs = 0;

    // file transfer
    FileTransferBlock FileTransfer;
    std::int32_t bCloseOnCompletion = 0;
    FixedText<261> szInitialDir = {};

    // view and run state
    std::uint8_t bInSizeMove = 0;
    std::uint8_t bSizing = 0;
    std::uint8_t bInsertMode = 0;
    std::uint8_t bViewHasFocus = 0;
    std::int32_t nScrollX = 0;
    std::int32_t nScrollY = 0;
    std::int32_t bCursorShown = 0;
    std::uint8_t bMouseSelecting = 0;
    std::uint8_t bSelectionMarked = 0;
    std::int32_t nKeyboardLock = 0;
    pid_t hKeyMapProcess = 0;
    std::uint8_t bStartedByOle = 0;
    std::uint8_t bModified = 0;
    FixedText<260> szSessionFile = {};
    FixedText<261> szSessionTitle = {};
    std::int32_t nOSType = 0;
    std::int32_t bTrace = 0;
    std::uint32_t nAuditFileMax = 0;
    FileHandle hAuditFile = kNoFile;
    std::int32_t bConnecting = 0;
    std::int32_t bDisconnecting = 0;
    std::int32_t bConnectCancelled = 0;

    // colours in use
    ::ColorScheme ColorScheme;

    // help and folders
    FixedText<264> szHelpFile = {};
    std::int32_t bUserDirGiven = 0;
    std::string strUserDir;
    std::string strSessionDir;
    std::int32_t bOverrideDirGiven = 0;
    std::string strOverrideDir;
    std::string strProgramDir;

    // hot spots
    std::int32_t bHotSpotOwnColors = 0;
    std::int32_t bHotSpotBlackText = 0;
    std::string strHotSpotScheme;
    std::int32_t bUseHotSpots = 0;
    std::int32_t bRescanHotSpots = 0;

    // WinHLLAPI server
    std::int32_t bHllapiUpdateQueried = 0;
    std::int32_t bHllapiWaiting = 0;
    std::int32_t bHllapiPsUpdated = 0;
    std::int32_t bHllapiOiaUpdated = 0;
    std::int32_t bHllapiNotify = 0;
    std::int32_t bHllapiReserved = 0;
    std::int32_t bHllapiCloseIntercept = 0;
    std::int32_t bHllapiWindowServices = 0;
    std::int32_t bHllapiAsyncWait = 0;
    std::int32_t bHllapiCancelWait = 0;
    std::int32_t bHllapiAsyncKeys = 0;
    std::int32_t bHllapiAsyncClose = 0;
    std::int32_t bHllapiAsyncNotify = 0;
    std::int32_t bHllapiAsyncSend = 0;
    std::int32_t bHllapiAsyncReceive = 0;
    std::int32_t bHllapiClosePending = 0;
    std::int32_t nHllapiNotifyKind = 0;
    std::int32_t nHllapiKeyIntercept = 0;
    char chHllapiEscape = 0;
    std::int32_t nHllapiTask = 0;
    char chHllapiSessionLetter = 0;

    // SCS decoder options
    std::int32_t bTranslateNonTransparent = 0;
    std::int32_t bTranslateTransparent = 0;

    // tail
    std::uint8_t nLastAid = 0;
    std::uint16_t nShortcutLocations = 0;
    std::uint16_t bCreateShortcuts = 0;
    FixedText<261> szShortcutCustomFolder = {};
    std::uint16_t nLanguage = 0;
};

extern CWndData Wnd;
extern CWndData WndBackup;

// Copies `src` into a fixed text field, cut to the field's size; never overflows.
template <std::size_t N>
void SetText(char (&field)[N], const std::string& src)
{
    std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
    src.copy(field, n);
    field[n] = '\0';
}
