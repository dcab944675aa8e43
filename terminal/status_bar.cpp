/*
 * Keeps the texts of the three status-bar panes and the frame's status text behind one mutex, and
 * works out the connection, device and macro texts from a host snapshot and the Wnd record. An
 * update runs from a StatusBar_ method to SetStatusPaneText, which stores the text and posts the
 * pane's index to the frame; the frame then fetches the text with StatusPaneText. The StatusBar_
 * methods write nothing until the session, the main window and the status bar exist. The remaining
 * functions are text rules without shared state.
 */
#include "terminal/status_bar.h"

#include "core/audit_log.h"
#include "core/print_job_state.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"
#include "terminal/host_state.h"
#include "terminal/messages.h"
#include "terminal/oia.h"

#include <mutex>
#include <strings.h>

namespace {

// Guards g_panes and g_frameStatus. The getters return copies, so a caller holds no reference into
// them once the lock is released.
std::mutex g_lock;
std::string g_panes[kPaneCount];
std::string g_frameStatus;

// What keeps the panes from being written, in the order it is looked for; nullptr when
// the session, the main window and the status bar all exist.
const char* MissingPaneOwner(const HostSnapshot& host)
{
    if (!host.hasSession)
        return "Session == NULL";
    if (!Wnd.hWnd)
        return "IsWindow(Wnd.hWnd) == 0";
    if (!Wnd.hWndStatusBar)
        return "Wnd.hWndStatusBar == NULL";
    return nullptr;
}

bool PanesReachable(const HostSnapshot& host) { return MissingPaneOwner(host) == nullptr; }

void Trace(const std::string& text)
{
    if (Wnd.bTrace)
        WriteAuditLog(text);
}

std::string ResText(unsigned id) { return LoadResString(id).value_or(""); }

// An empty part counts as not found. ResText gives "" for a string that cannot be loaded, and
// without this test that would match any text.
bool ContainsNoCase(const std::string& text, const std::string& part)
{
    if (part.empty())
        return false;
    // The sum on the left keeps the unsigned arithmetic from wrapping when the text is shorter
    // than the part; the loop then does not run.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (::strncasecmp(text.c_str() + i, part.c_str(), part.size()) == 0)
            return true;
    return false;
}

} // namespace

std::string StatusPaneText(int pane)
{
    if (pane < 0 || pane >= kPaneCount)
        return {};
    std::lock_guard lock(g_lock);
    return g_panes[pane];
}

void SetStatusPaneText(int pane, const std::string& text)
{
    if (pane < 0 || pane >= kPaneCount)
        return;
    {
        std::lock_guard lock(g_lock);
        g_panes[pane] = text;
    }
    // Posted after the lock is released. The message carries the index and not the text, so the
    // receiver reads whatever is stored by the time it handles the post.
    UiSink().Post(UiTarget::Frame, WMU_STATUS_PANE_CHANGED, static_cast<std::uintptr_t>(pane));
}

std::string FrameStatusText()
{
    std::lock_guard lock(g_lock);
    return g_frameStatus;
}

void SetFrameStatusText(const std::string& text)
{
    std::lock_guard lock(g_lock);
    g_frameStatus = text;
}

unsigned MacroPaneStringId(bool recording, bool playing)
{
    if (recording)
        return playing ? IDS_MACRO_RECORDING_PLAYING : IDS_MACRO_RECORDING;
    return playing ? IDS_MACRO_PLAYING : 0;
}

// The idle text gives 0 whatever the state was. States 2, 4 and 5 survive any other text, and a
// text containing the busy string keeps the state it finds. So state 3 stays 3 with a busy text
// and becomes 1 with an unrelated one.
int PrintJobStateForStatus(const std::string& text, int jobState)
{
    if (::strcasecmp(text.c_str(), ResText(IDS_PRINTER_IDLE).c_str()) == 0)
        return 0;
    if (jobState == 2 || jobState == 4 || jobState == 5 || ContainsNoCase(text, ResText(IDS_PRINTER_STATUS_BUSY)))
        return jobState;
    return 1;
}

std::string FitStatusText(std::string text, int paneWidth, const std::function<int(const std::string&)>& width)
{
    static const std::string kEllipsis = "...";
    // The first pass makes the text longer: "Connected" becomes "Connecte...", then "Connect...",
    // and from there one character less per pass. At the latest it ends at "...", whose three
    // characters stop the loop.
    while (text.size() > 3 && width(text) > paneWidth - 4) {
        const bool ellipsis = text.compare(text.size() - 3, 3, kEllipsis) == 0;
        text.resize(text.size() - (ellipsis ? 4 : 1));
        text += kEllipsis;
    }
    return text;
}

// Without a line feed find gives npos, and substr then returns the whole text, while the tool tip
// is empty.
std::string PromptOfCommandString(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string ToolTipOfCommandString(const std::string& text)
{
    const auto nl = text.find('\n');
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

void CStatusBarTools::StatusBar_Connection()
{
    Trace("Entering CStatusBarTools::StatusBar_Connection()...");
    const HostSnapshot host = ReadHostSnapshot();
    if (const char* missing = MissingPaneOwner(host)) {
        Trace(std::string("CStatusBarTools::StatusBar_Connection():") + missing);
        return;
    }
    Trace("CStatusBarTools::StatusBar_Connection(): check for connection...");
    std::string text = host.connectionState == 0 ? ResText(host.sessionType == 2 ? IDS_NOT_CONNECTED : IDS_PRINTER_IDLE)
                                                 : host.statusText;
    if (text.size() > 255)
        text.resize(255);
    Trace("CStatusBarTools::StatusBar_Connection(): check for SessionType...");
    // Sessions of a type other than 2 also show this text in the view. The idle text and the job
    // state are stored and the screen image marked invalid before the repaint is posted.
    if (host.sessionType != 2) {
        SetText(Wnd.szIdleStatusText, text);
        UpdatePrintJobState([&](int state) { return PrintJobStateForStatus(text, state); });
        Wnd.bScreenBitmapValid = 0;
        UiSink().Post(UiTarget::View, WMU_REPAINT, 0, 0);
    }
    SetStatusPaneText(kPaneConnection, text);
    Trace("Exiting CStatusBarTools::StatusBar_Connection()...");
}

void CStatusBarTools::StatusBar_DeviceName()
{
    const HostSnapshot host = ReadHostSnapshot();
    if (!PanesReachable(host))
        return;
    // Writing "" when there is no connection clears the name left from the last one.
    SetStatusPaneText(kPaneDevice, Wnd.nConnection == 1 && host.Connected() ? Wnd.szLUName : "");
}

void CStatusBarTools::StatusBar_Macro()
{
    if (!PanesReachable(ReadHostSnapshot()))
        return;
    const unsigned id = MacroPaneStringId(Wnd.bMacroRecording, Wnd.bMacroPlaying);
    SetStatusPaneText(kPaneMacro, id ? ResText(id) : "");
}

void RefreshConnectionStatus()
{
    if (Wnd.nConnection == 1)
        CStatusBarTools::StatusBar_DeviceName();
    CStatusBarTools::StatusBar_Connection();
    UpdateOIA(OIA_SESSION_OWNER);
}
