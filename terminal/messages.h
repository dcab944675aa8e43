// Private window messages of the main frame and the terminal view, and the view's timers.
// Every subsystem posts these through UiSink(); the frame and the view receive them on the
// user-interface thread. The numbers are the Windows ones, so that messages crossing to the
// printer instance keep their meaning.
#pragma once

#include <cstdint>

// Standard window messages that other subsystems post to the frame.
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_COMMAND = 0x0111; // wParam: the command id
inline constexpr unsigned WM_USER = 0x0400;

// To the frame.
inline constexpr unsigned WMU_MACRO_STEP = WM_USER + 8;
inline constexpr unsigned WMU_DELAYED_CONNECT = WM_USER + 9;
inline constexpr unsigned WMU_TRAYICONNOTIFY = WM_USER + 10;
inline constexpr unsigned WMU_ASSOCPRINTERCLOSE = WM_USER + 11;
inline constexpr unsigned WMU_ASSOCPRINTERCONNECT = WM_USER + 13;
inline constexpr unsigned WMU_ASSOCPRINTERDISCONNECT = WM_USER + 14;
inline constexpr unsigned WMU_HLLAPI_REQUEST = WM_USER + 17;
inline constexpr unsigned WMU_HLLAPI_ASYNC_REQUEST = WM_USER + 18;
inline constexpr unsigned WMU_HLLAPI_CANCEL = WM_USER + 20;
inline constexpr unsigned WMU_HOST_LOOKUP_DONE = WM_USER + 25;

// To the view.
inline constexpr unsigned WMU_RESCAN_HOTSPOTS = WM_USER + 15;
inline constexpr unsigned WMU_REPAINT = WM_USER + 16;
inline constexpr unsigned WMU_APPLY_FONT = WM_USER + 26;
inline constexpr unsigned WMU_DRAW_CROSSHAIRS = WM_USER + 27;

// Our own, in place of drawing on another thread's window: any thread changes the OIA or a
// status-bar pane in its model and posts these so that the UI thread shows the change.
inline constexpr unsigned WMU_OIA_CHANGED = WM_USER + 100;       // to the view
inline constexpr unsigned WMU_STATUS_PANE_CHANGED = WM_USER + 101; // to the frame, wParam: pane
inline constexpr unsigned WMU_SHOW_CURSOR = WM_USER + 102;         // to the view, lParam: show
inline constexpr unsigned WMU_CLEAR_SELECTION = WM_USER + 103;     // to the view
inline constexpr unsigned WMU_START_AUTOMACRO = WM_USER + 104;   // to the frame: the receive thread's automatic-macro start
inline constexpr unsigned WMU_HLLAPI_HOST_EVENT = WM_USER + 105;   // to the frame: a host write or OIA change
inline constexpr unsigned WMU_MACRO_SESSION_LOST = WM_USER + 106;  // to the frame: the connection ended under a macro

// The mouse message that a tray icon reports for a left-button double click.
inline constexpr std::intptr_t WM_LBUTTONDBLCLK = 515;

// Timers of the view.
inline constexpr unsigned IDT_CURSOR_BLINK = 1;
inline constexpr unsigned IDT_TEXT_BLINK = 2;
inline constexpr unsigned IDT_FILE_TRANSFER = 3;
inline constexpr unsigned IDT_PLAY_STEP = 5;
inline constexpr unsigned IDT_NO_ACTIVITY = 6;
inline constexpr unsigned IDT_CONNECT = 7;
inline constexpr unsigned IDT_CLOSE = 8;
inline constexpr unsigned IDT_HLLAPI_WAIT = 9;
inline constexpr unsigned IDT_AUTOMACRO = 10;
inline constexpr unsigned IDT_PRINTERTIMEOUT = 11;

// Fixed periods in milliseconds.
inline constexpr unsigned kPlayStepLockedMs = 1000;    // IDT_PLAY_STEP while the keyboard is locked
inline constexpr unsigned kPlayStepResetsMs = 500;     // IDT_PLAY_STEP while keyboard resets are missing
inline constexpr unsigned kConnectRetryMs = 200;       // IDT_CONNECT
inline constexpr unsigned kDelayedCloseMs = 1000;      // IDT_CLOSE
inline constexpr unsigned kHllapiWaitMs = 60000;       // IDT_HLLAPI_WAIT for Wait
inline constexpr unsigned kAutoMacroDelayMs = 1000;    // IDT_AUTOMACRO

// Only the two blink timers repeat; every other view timer is killed when it expires.
bool ViewTimerRepeats(unsigned id);

// Power events of the system by their Windows numbers, and the log text of each; nullptr
// for an event that has none.
enum : int {
    PBT_APMQUERYSUSPEND = 0,
    PBT_APMQUERYSUSPENDFAILED = 2,
    PBT_APMSUSPEND = 4,
    PBT_APMRESUMECRITICAL = 6,
    PBT_APMRESUMESUSPEND = 7,
    PBT_APMBATTERYLOW = 9,
    PBT_APMPOWERSTATUSCHANGE = 10,
    PBT_APMRESUMEAUTOMATIC = 18,
};
const char* PowerEventText(int event);
