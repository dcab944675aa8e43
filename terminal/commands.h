// The command vocabulary of the main frame: every menu, tool-bar and accelerator command with
// the one policy code that guards it, the rule that enables it and the rule that checks it.
// Menu items and tool-bar buttons take their state from here, and every handler asks the
// same question again before it acts, so a greyed command can never run.
#pragma once

#include <cstddef>
#include <span>

enum CommandId : unsigned {
    ID_NEW_SESSION = 4001,
    ID_OPEN_SESSION = 4002,
    ID_OPEN_SESSION_NEW_WINDOW = 4003,
    ID_SAVE_SESSION = 4004,
    ID_SAVE_SESSION_AS = 4005,
    ID_EXIT = 4008,
    ID_EDIT_CUT = 4101,
    ID_EDIT_COPY = 4102,
    ID_EDIT_PASTE = 4103,
    ID_EDIT_SELECT_ALL = 4104,
    ID_VIEW_TOOL_BAR = 4201,
    ID_VIEW_STATUS_BAR = 4202,
    ID_CONNECT = 4301,
    ID_DISCONNECT = 4302,
    ID_TRACE = 4303,
    ID_CONNECT_BUTTON = 4304,
    ID_FILE_TRANSFER = 4400,
    ID_HELP_CONTENTS = 4601,
    ID_ABOUT = 4605,
    ID_PRINT_SCREEN = 4804,
    ID_PREFERENCES = 4807,
    ID_TRANSFER_SETTINGS = 4808,
    ID_KEYBOARD_SETTINGS = 4809,
    ID_COLOR_SETTINGS = 4810,
    ID_SESSION_SETTINGS = 4811,
    ID_FONT_SETTINGS = 4812,
    ID_PLAY_MACRO = 4813,
    ID_STOP_MACRO = 4814,
    ID_START_RECORDING = 4815,
    ID_STOP_RECORDING = 4816,
    ID_MANAGE_MACROS = 4818,
    ID_SUPPORT = 4819,
    ID_PRINTER_SETTINGS = 4820,
    ID_PRINTER_PA1 = 4821,
    ID_PRINTER_PA2 = 4822,
    ID_CANCEL_PRINT_JOB = 4824,
    ID_FORM_FEED = 4825,
    ID_PLAY_BUTTON = 4829,
    ID_HOT_SPOTS = 32775,
    ID_FTP_CLIENT = 32776,
    ID_NO_ACTION = 32777,
    ID_PRINT_SETUP = 32779,
    ID_DEFINE_HOT_SPOT = 32837,
    ID_DEFAULT_KEY_TABLE = 32838,
    ID_CURRENT_KEY_MAP = 32844,
    ID_RECORD_BUTTON = 32845,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
};

// Everything the rules read, taken at one moment.
struct FrameState {
    bool sessionLoaded = false;
    bool connecting = false;
    bool disconnecting = false;
    bool selectionMarked = false;
    bool printerInstance = false;
    int sessionType = 2; // 2 display; 0, 1, 3 printer
    int printJobState = 0;
    bool macroRecording = false;
    bool macroPlaying = false;
    bool tracing = false;
    bool printToFile = false; // [Printer] PrintTo is "File"
    bool hasSession = false;
    int connectionState = 0;
    int sessionState = 0;
    // Facts of the window and the desktop.
    bool clipboardHasText = false;
    bool toolBarVisible = false;
    bool statusBarVisible = false;
    bool ftpClientConfigured = false;
    bool helpAvailable = false;

    bool Connected() const { return hasSession && connectionState == 2; }
};

// The policy lookup: true when the administrator disabled the command of that code.
using PolicyQuery = bool (*)(int code);

inline constexpr int kNoPolicy = 0;

struct CommandInfo {
    unsigned id;
    int policy; // kNoPolicy when no switch guards the command
    bool (*enabled)(const FrameState&, PolicyQuery);
    bool (*checked)(const FrameState&); // nullptr: never checked
};

std::span<const CommandInfo> CommandTable();
const CommandInfo* FindCommand(unsigned id);

class CWndData;
struct HostSnapshot;

// The rules' inputs that the session record and the host hold; the window's own facts
// (clipboard, bars, help) stay as given in `window`.
FrameState ReadFrameState(const CWndData& wnd, const HostSnapshot& host, FrameState window = {});

// Enabled: known, its policy switch clear, and its rule holds. Unknown ids are disabled.
bool IsCommandEnabled(unsigned id, const FrameState& state, PolicyQuery policy);
bool IsCommandChecked(unsigned id, const FrameState& state);
