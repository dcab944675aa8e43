// The status-bar panes as data: pane 0 the connection text, pane 1 the TN3270E device name,
// pane 2 the macro state. Any thread writes a pane here; the frame shows it on the UI thread.
#pragma once

#include <functional>
#include <string>

enum StatusPane : int { kPaneConnection = 0, kPaneDevice = 1, kPaneMacro = 2, kPaneCount = 3 };

// String ids of the macro pane.
inline constexpr unsigned IDS_MACRO_RECORDING = 61346;
inline constexpr unsigned IDS_MACRO_RECORDING_PLAYING = 61347;
inline constexpr unsigned IDS_MACRO_PLAYING = 61348;
inline constexpr unsigned IDS_PRINTER_IDLE = 10903;
// The connection text of a display session that is not connected.
inline constexpr unsigned IDS_NOT_CONNECTED = 10908;
inline constexpr unsigned IDS_PRINTER_STATUS_BUSY = 61342;

std::string StatusPaneText(int pane);
// Stores the text and asks the frame to show it.
void SetStatusPaneText(int pane, const std::string& text);

// The frame's stored status text, which pane 0 shows when no menu prompt is up; any thread.
std::string FrameStatusText();
void SetFrameStatusText(const std::string& text);

// The string id the macro pane shows, 0 for an empty pane.
unsigned MacroPaneStringId(bool recording, bool playing);

// The print-job state after a printer session's status text changed.
int PrintJobStateForStatus(const std::string& text, int jobState);

// Shortens a text to fit pane 0: while it is longer than three characters and wider than
// `paneWidth` - 4, it loses its last character (its last four once it ends in "...") and
// gets "..." appended. `width` measures a text in the status bar's font.
std::string FitStatusText(std::string text, int paneWidth, const std::function<int(const std::string&)>& width);

// The text before the first line feed of a command's prompt string (its status-bar prompt),
// and the text after it (its tool tip).
std::string PromptOfCommandString(const std::string& text);
std::string ToolTipOfCommandString(const std::string& text);

class CStatusBarTools {
public:
    static void StatusBar_Connection();
    static void StatusBar_DeviceName();
    static void StatusBar_Macro();
};

// After a session event: the device name (TN3270), the connection text and the session owner.
void RefreshConnectionStatus();
