/*
 * Decides whether a command is enabled and whether it shows as checked. ReadFrameState condenses
 * the session record and a host snapshot into a FrameState; the table kCommands then ties a
 * command id to a policy number and to predicates over that state. IsCommandEnabled asks the
 * policy before the predicate, so a policy in force disables a command whatever the state. The
 * predicates change nothing, and a new command needs little more than a table row.
 */
#include "terminal/commands.h"

#include "core/wnd_data.h"
#include "platform/mutex.h"
#include "terminal/host_state.h"

#include <array>
#include <strings.h>

namespace {

using State = const FrameState&;

// Even a command with this predicate can be disabled, by the policy number in its row.
bool Always(State, PolicyQuery) { return true; }
bool NotPrinterInstance(State s, PolicyQuery) { return !s.printerInstance; }
bool SessionLoaded(State s, PolicyQuery) { return s.sessionLoaded; }
bool ConnectedWithSelection(State s, PolicyQuery) { return s.Connected() && s.selectionMarked; }
bool ConnectedWithClipboardText(State s, PolicyQuery) { return s.Connected() && s.clipboardHasText; }
bool Connected(State s, PolicyQuery) { return s.Connected(); }
bool HelpAvailable(State s, PolicyQuery) { return s.helpAvailable; }

bool CanConnect(State s, PolicyQuery)
{
    // A session object may outlive its connection, so one whose connectionState is 0 counts as not
    // connected.
    return s.sessionLoaded && !s.printerInstance && (!s.hasSession || s.connectionState == 0);
}

bool CanDisconnect(State s, PolicyQuery)
{
    // Any state but 0 will do, so an attempt that has not reached Connected() can be broken off
    // too. A disconnect already running blocks a second one.
    return !s.printerInstance && s.hasSession && !s.disconnecting && s.connectionState != 0;
}

bool CanToggleConnection(State s, PolicyQuery)
{
    // One button both connects and disconnects, so the connection state is not tested here;
    // ConnectionUnderway shows it as the check mark.
    return s.sessionLoaded && !s.printerInstance && !s.disconnecting;
}

bool CanTransferFiles(State s, PolicyQuery policy)
{
    // Policies 401 and 402 block the command only together: with 401 in force and 402 not, it
    // stays enabled. Policy 400, from the table row, blocks it alone.
    return s.Connected() && s.sessionState == 4 && !s.connecting && (!policy(401) || !policy(402));
}

// The handler's own switch is 403; the settings switch 504 greys the item as well.
bool CanOpenTransferSettings(State s, PolicyQuery policy) { return s.sessionLoaded && !policy(504); }

bool CanSetFont(State s, PolicyQuery)
{
    // Printing to a file rules out the font except for session type 2: type 1 with printToFile is
    // refused, type 2 is allowed. A job in state 2 blocks every type.
    return s.sessionLoaded && s.printJobState != 2 && !(s.sessionType != 2 && s.printToFile);
}

// Playing and recording exclude each other: this tests for a recording, CanRecord for a playing
// macro, and CanStop accepts either. A macro already playing does not disable the play command,
// which then shows as checked.
bool CanPlay(State s, PolicyQuery) { return s.Connected() && !s.macroRecording; }
bool CanStop(State s, PolicyQuery) { return s.hasSession && (s.macroPlaying || s.macroRecording); }
bool CanRecord(State s, PolicyQuery) { return s.Connected() && !s.macroPlaying; }
bool Recording(State s, PolicyQuery) { return s.macroRecording; }
bool NoJobRunning(State s, PolicyQuery) { return s.printJobState != 2; }
bool JobRunning(State s, PolicyQuery) { return s.printJobState == 2; }
bool SCSPrinterConnected(State s, PolicyQuery) { return s.Connected() && s.sessionType == 1; }
bool CanFormFeed(State s, PolicyQuery) { return !s.printToFile && s.printJobState != 2; }
bool FtpClientConfigured(State s, PolicyQuery) { return s.ftpClientConfigured; }

bool ToolBarShown(State s) { return s.toolBarVisible; }
bool StatusBarShown(State s) { return s.statusBarVisible; }
bool Tracing(State s) { return s.tracing; }
// Testing connecting as well shows the button as checked even while connectionState is still 0.
bool ConnectionUnderway(State s) { return s.connecting || s.connectionState != 0; }
bool Playing(State s) { return s.macroPlaying; }
bool RecordingChecked(State s) { return s.macroRecording; }

// Button ids repeat the policy number of their menu counterparts (350, 600 and 602), so one policy
// disables both. Ids must be unique, because FindCommand returns the first match; beyond that the
// order does not matter to the lookup. A null last member means the command is never checked.
const std::array kCommands = {
    CommandInfo{ID_NEW_SESSION, 100, Always, nullptr},
    CommandInfo{ID_OPEN_SESSION, 101, NotPrinterInstance, nullptr},
    CommandInfo{ID_OPEN_SESSION_NEW_WINDOW, 102, NotPrinterInstance, nullptr},
    CommandInfo{ID_SAVE_SESSION, 103, SessionLoaded, nullptr},
    CommandInfo{ID_SAVE_SESSION_AS, 104, SessionLoaded, nullptr},
    CommandInfo{ID_EXIT, 107, Always, nullptr},
    CommandInfo{ID_EDIT_CUT, 200, ConnectedWithSelection, nullptr},
    CommandInfo{ID_EDIT_COPY, 202, ConnectedWithSelection, nullptr},
    CommandInfo{ID_EDIT_PASTE, 201, ConnectedWithClipboardText, nullptr},
    CommandInfo{ID_EDIT_SELECT_ALL, 203, Connected, nullptr},
    CommandInfo{ID_VIEW_TOOL_BAR, 300, Always, ToolBarShown},
    CommandInfo{ID_VIEW_STATUS_BAR, 301, Always, StatusBarShown},
    CommandInfo{ID_CONNECT, 350, CanConnect, nullptr},
    CommandInfo{ID_DISCONNECT, 351, CanDisconnect, nullptr},
    CommandInfo{ID_TRACE, 352, SessionLoaded, Tracing},
    CommandInfo{ID_CONNECT_BUTTON, 350, CanToggleConnection, ConnectionUnderway},
    CommandInfo{ID_FILE_TRANSFER, 400, CanTransferFiles, nullptr},
    CommandInfo{ID_HELP_CONTENTS, 800, HelpAvailable, nullptr},
    CommandInfo{ID_ABOUT, 803, Always, nullptr},
    CommandInfo{ID_PRINT_SCREEN, 105, Always, nullptr},
    CommandInfo{ID_PREFERENCES, 506, SessionLoaded, nullptr},
    CommandInfo{ID_TRANSFER_SETTINGS, 403, CanOpenTransferSettings, nullptr},
    CommandInfo{ID_KEYBOARD_SETTINGS, 501, SessionLoaded, nullptr},
    CommandInfo{ID_COLOR_SETTINGS, 502, SessionLoaded, nullptr},
    CommandInfo{ID_SESSION_SETTINGS, 500, SessionLoaded, nullptr},
    CommandInfo{ID_FONT_SETTINGS, 503, CanSetFont, nullptr},
    CommandInfo{ID_PLAY_MACRO, 600, CanPlay, Playing},
    CommandInfo{ID_STOP_MACRO, 601, CanStop, nullptr},
    CommandInfo{ID_START_RECORDING, 602, CanRecord, RecordingChecked},
    CommandInfo{ID_STOP_RECORDING, 603, Recording, nullptr},
    CommandInfo{ID_MANAGE_MACROS, 604, Always, nullptr},
    CommandInfo{ID_SUPPORT, 801, Always, nullptr},
    CommandInfo{ID_PRINTER_SETTINGS, 508, NoJobRunning, nullptr},
    CommandInfo{ID_PRINTER_PA1, 1000, SCSPrinterConnected, nullptr},
    CommandInfo{ID_PRINTER_PA2, 1001, SCSPrinterConnected, nullptr},
    CommandInfo{ID_CANCEL_PRINT_JOB, 903, JobRunning, nullptr},
    CommandInfo{ID_FORM_FEED, 904, CanFormFeed, nullptr},
    CommandInfo{ID_PLAY_BUTTON, 600, CanPlay, Playing},
    CommandInfo{ID_HOT_SPOTS, 505, SessionLoaded, nullptr},
    CommandInfo{ID_FTP_CLIENT, 404, FtpClientConfigured, nullptr},
    CommandInfo{ID_NO_ACTION, kNoPolicy, Always, nullptr},
    CommandInfo{ID_PRINT_SETUP, 106, Always, nullptr},
    CommandInfo{ID_DEFINE_HOT_SPOT, 505, Always, nullptr},
    CommandInfo{ID_DEFAULT_KEY_TABLE, 303, Always, nullptr},
    CommandInfo{ID_CURRENT_KEY_MAP, 302, Always, nullptr},
    CommandInfo{ID_RECORD_BUTTON, 602, CanRecord, RecordingChecked},
    CommandInfo{ID_FILE_NEW, 100, Always, nullptr},
    CommandInfo{ID_FILE_OPEN, kNoPolicy, NotPrinterInstance, nullptr},
    CommandInfo{ID_HELP_FINDER, kNoPolicy, HelpAvailable, nullptr},
    CommandInfo{ID_CONTEXT_HELP, kNoPolicy, HelpAvailable, nullptr},
    CommandInfo{ID_HELP, kNoPolicy, HelpAvailable, nullptr},
    CommandInfo{ID_DEFAULT_HELP, kNoPolicy, HelpAvailable, nullptr},
};

} // namespace

std::span<const CommandInfo> CommandTable() { return kCommands; }

const CommandInfo* FindCommand(unsigned id)
{
    for (const auto& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The state comes in by value and goes out completed: fields not assigned here, such as
// clipboardHasText, helpAvailable and the two bar flags, keep what the caller put in.
FrameState ReadFrameState(const CWndData& wnd, const HostSnapshot& host, FrameState s)
{
    s.sessionLoaded = wnd.bSessionLoaded != 0;
    s.connecting = wnd.bConnecting != 0;
    s.disconnecting = wnd.bDisconnecting != 0;
    s.selectionMarked = wnd.bSelectionMarked != 0;
    s.printerInstance = wnd.bPrinterInstance != 0;
    {
        // The inner block limits the lock to this single read.
        MutexLock screen(Wnd.hPaintMutex); // a BIND sets it on the receive thread
        s.sessionType = wnd.nSessionType;
    }
    s.printJobState = wnd.nPrintJobState;
    s.macroRecording = wnd.bMacroRecording != 0;
    s.macroPlaying = wnd.bMacroPlaying != 0;
    // Any one of the three trace kinds is enough to show the trace command as checked.
    s.tracing = wnd.bTrace || wnd.bBinaryTrace || wnd.bTextTrace;
    // The comparison ignores case, so "FILE" and "file" also mean printing to a file.
    s.printToFile = ::strcasecmp(wnd.szPrintTo, "File") == 0;
    s.ftpClientConfigured = wnd.FileTransfer.FtpClientPath[0] != '\0';
    s.hasSession = host.hasSession;
    s.connectionState = host.connectionState;
    s.sessionState = host.sessionState;
    return s;
}

// For ID_CONNECT_BUTTON this asks policy 350 first; a true answer means forbidden and ends it,
// otherwise CanToggleConnection decides. An id missing from the table is disabled.
bool IsCommandEnabled(unsigned id, const FrameState& state, PolicyQuery policy)
{
    const CommandInfo* c = FindCommand(id);
    if (!c)
        return false;
    if (c->policy != kNoPolicy && policy(c->policy))
        return false;
    return c->enabled(state, policy);
}

bool IsCommandChecked(unsigned id, const FrameState& state)
{
    const CommandInfo* c = FindCommand(id);
    // An unknown id or a row without a check predicate gives false. Whether the command is enabled
    // plays no part.
    return c && c->checked && c->checked(state);
}
