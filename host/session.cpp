/*
 * Runs the life cycle of the one current session. StartSession clears away a running session when
 * asked to, creates the object for the configured connection type, initialises it and may connect
 * it at once. DisconnectSession closes the connection but keeps the object, so ConnectSession can
 * open it again; DestroySession ends the object itself. Because window messages run while Open
 * waits, a destroy can arrive in the middle of a connect: g_pOpening and g_bDestroyWhenOpened then
 * put the deletion off until Open has returned.
 */
#include "host/session.h"

#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/session_file_host.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/inbound_3270.h"
#include "host/presentation_space.h"
#include "host/session_messages.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "terminal/commands.h"
#include "terminal/messages.h"
#include "terminal/type_ahead.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"

#include <chrono>
#include <strings.h>
#include <thread>
#include <unistd.h>

CSession* Session = nullptr;

namespace {

// The session whose Open is running (it lets window messages run while it waits), and
// whether it was destroyed meanwhile: it is deleted once its Open has returned.
CSession* g_pOpening = nullptr;
bool g_bDestroyWhenOpened = false;

// UnInitialize is virtual and has to run while the derived object is still whole, so it can't be
// left to the base destructor.
void Delete(CSession* session)
{
    session->UnInitialize();
    delete session;
}

// The type-ahead buffer is the UI thread's; a disconnect on the receive thread (a rejected
// device type) leaves it alone.
void ResetTypeAheadWhenOn(int size)
{
    if (TypeAheadInUse() && UiSink().IsUiThread())
        CallPeer(Peers().ResetTypeAhead, size);
}

// May return nullptr: for an unknown connection type, a missing playback entry, or an SNA session
// file whose client is unavailable. Callers must test the result.
CSession* CreateSession()
{
    switch (Wnd.nConnection) {
    case 0:
        // The entries are tested before they are called, since calling an empty std::function
        // throws.
        if (Peers().LoadFmiInterface && Peers().LoadFmiInterface() && Peers().CreateSnaSession) {
            Wnd.bFmiBound = 1;
            CallPeer(Peers().StartAssociatedPrinter);
            return Peers().CreateSnaSession();
        }
        Wnd.bSnaUnavailable = 1;
        // With a session file loaded the user is told and no session is made. Without one the
        // connection type changes from 0 to 1 and control falls through to create a TN3270
        // session.
        if (Wnd.bSessionLoaded) {
            MsgBoxFormat(MB_OK | MB_ICONSTOP, 61212, std::string(Wnd.szSessionFile));
            return nullptr;
        }
        Wnd.nConnection = 1;
        CallPeer(Peers().UpdateOIA, OIA_CONNECTION);
        [[fallthrough]];
    case 1:
        CallPeer(Peers().StartAssociatedPrinter);
        return new CTn3270;
    case 2:
        return Peers().CreateTracePlayback ? Peers().CreateTracePlayback() : nullptr;
    default:
        return nullptr;
    }
}

// The diagnostic log takes the name of the session file now loaded.
void RenameLog()
{
    // The old file is closed before the name changes; the new one is opened only while tracing is
    // on.
    CloseAuditFile();
    SetAuditFileName();
    if (Wnd.bTrace)
        OpenAuditFile(szAuditFileName);
}

// Steps of a replacing start before the new file is loaded; false when the user stopped it.
bool ReplaceRunningSession(const std::string& file)
{
    // A refused disconnect stops the replacement here, while the old session is still intact.
    if (Session && Session->m_nConnectionState != CS_NOT_CONNECTED && !DisconnectSession(false))
        return false;
    if (Session) {
        SessionLog("Calling Session->UnInitialize() from CSession::StartSession");
        DestroySession();
    }
    CallPeer(Peers().StorePlacementInSessionFile);
    if (Peers().PromptSaveIfModified && !Peers().PromptSaveIfModified())
        return false;
    // Copies are taken because loading may overwrite both fields. If it fails they are put back
    // and the function still returns true, so the start goes on under the old name.
    std::string oldFile = Wnd.szSessionFile;
    std::string oldTitle = Wnd.szSessionTitle;
    bool loaded = Peers().LoadSessionFile && Peers().LoadSessionFile(file);
    if (!loaded) {
        SetText(Wnd.szSessionFile, oldFile);
        SetText(Wnd.szSessionTitle, oldTitle);
    } else if (strcasecmp(oldFile.c_str(), Wnd.szSessionFile) != 0) {
        // Reached only when the name differs by more than letter case; loading the same file again
        // leaves the log and traces running.
        RenameLog();
        CallPeer(Peers().ReopenTraces);
    }
    return true;
}

} // namespace

CSession::CSession() { SetHostSession(this); }

CSession::~CSession()
{
    // Another session may have registered itself by now: when a session is replaced during its own
    // Open, it is deleted after its successor was constructed, and must not clear the successor's
    // registration.
    if (HostSession() == this)
        SetHostSession(nullptr);
}

// Puts the shared state back to an unconnected 24 x 80 session; it makes no connection itself.
bool CSession::Open()
{
    m_nBasicRowSize = m_nAlternateRowSize = 24;
    m_nBasicColumnSize = m_nAlternateColumnSize = 80;
    m_nSessionState = SS_NONE;
    m_nConnectionState = CS_NOT_CONNECTED;
    m_bActive = 0;
    m_bAlternateSize = 0;
    m_bSysReqMode = 0;
    m_nRecvLength = 0;
    m_RecvBuffer.clear();
    SetStatusText(0);
    m_nSSCPInputStart = 0;
    Wnd.nLastAid = AID_NONE;
    return true;
}

void CSession::OnNameLookupComplete(std::intptr_t) {}
void CSession::OnHostLookupComplete(std::intptr_t) {}
int CSession::GetCommCheckCode() { return 0; }

std::string CSession::GetStatusText() { return StatusText(); }

std::string CSession::StatusText() const
{
    std::lock_guard<std::mutex> lock(m_StatusLock);
    return m_strStatus;
}

void CSession::SetStatusText(unsigned id, const std::string& suffix)
{
    // Without a resource string the suffix is dropped too, and the status becomes empty.
    auto text = id ? LoadResString(id) : std::nullopt;
    std::string status = text ? *text + suffix : std::string();
    {
        // The lock covers only the assignment. The peer is called after its release, with the
        // local copy, so a peer that reads the status back can't deadlock on this non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(m_StatusLock);
        m_strStatus = status;
    }
    CallPeer(Peers().SetFrameStatusText, status);
}

bool CSession::SysReq()
{
    m_bInBracket = 0;
    m_nReadState = RS_NONE;
    // The macro step and the OIA update are sent only when a lock was really lifted.
    if (Wnd.nKeyboardLock != 0) {
        Wnd.nKeyboardLock = 0;
        UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
        CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
    }
    return false;
}

// Returns 1 even when CreateSession gave no object, so a caller must look at `Session` to learn
// whether there is one.
int CSession::StartSession(const std::string& file, bool replace)
{
    if (replace && !ReplaceRunningSession(file))
        return 0;
    SessionFileHost().UpdateWindowTitle();
    CallPeer(Peers().ApplyConfigurationToWindow);
    Session = CreateSession();
    if (Wnd.bColorSchemeLoaded)
        Wnd.bModified = 0;
    SessionFileHost().UpdateWindowTitle();
    // The code page is selected before the session is initialised or connected, so host data
    // doesn't meet the previous one.
    SelectCodePage(std::uint32_t(Wnd.nHostCodePageID));
    ResetTypeAheadWhenOn(Wnd.nTypeAheadSize);
    if (Session) {
        Session->Initialize();
        if (Wnd.bAutoConnect && !Wnd.bConfigureMode && !Wnd.bPrinterInstance && !Wnd.bHllapiMode) {
            Wnd.bConnecting = 1;
            if (ConnectSession())
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    if (Wnd.nSessionType != 2)
        CallPeer(Peers().InvalidatePresentation);
    return 1;
}

// Not re-entrant: a second call made from a window message during Open is refused through
// g_pOpening.
bool ConnectSession()
{
    if (!Session) {
        SessionBox(MB_OK | MB_ICONSTOP, 10930);
        return false;
    }
    if (g_pOpening) {
        SessionLog("Connect refused: a connect is under way");
        return false;
    }
    // Held locally because DestroySession may set `Session` to null, or a new start may replace
    // it, before Open returns.
    CSession* session = Session;
    g_pOpening = session;
    bool ok = session->Open();
    g_pOpening = nullptr;
    // The destroy that came during Open is carried out now. The result is false whatever Open
    // returned, since the object is gone.
    if (g_bDestroyWhenOpened) {
        g_bDestroyWhenOpened = false;
        Delete(session);
        return false;
    }
    CallPeer(Peers().ShowCursor, true);
    return ok;
}

bool ConnectUnderWay() { return g_pOpening != nullptr; }

bool DisconnectSession(bool noQuestions)
{
    ResetTypeAheadWhenOn(Wnd.nTypeAheadSize);
    if (Wnd.hWndAssocPrinter) {
        CallPeer(Peers().NotifyAssociatedPrinter, WMU_ASSOCPRINTERDISCONNECT);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // Without questions, macros are simply switched off. Otherwise a macro being recorded or
    // played refuses the disconnect, even after the user has answered yes.
    if (noQuestions) {
        Wnd.bMacroRecording = 0;
        Wnd.bMacroPlaying = 0;
    } else {
        // Yes stands when no prompt is due: prompting off, silent mode or a printer instance.
        int answer = IDYES;
        if (Wnd.bPromptOnClose && !IsSilentMode() && !Wnd.bPrinterInstance)
            answer = MsgBoxFormat(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 10912, std::string(Wnd.szSessionTitle));
        if (Wnd.bMacroRecording) {
            SessionBox(MB_OK | MB_ICONEXCLAMATION, 10943);
            return false;
        }
        if (Wnd.bMacroPlaying) {
            SessionBox(MB_OK | MB_ICONEXCLAMATION, 10944);
            return false;
        }
        if (answer == IDNO)
            return false;
    }
    CallPeer(Peers().ShowCursor, false);
    if (Session)
        Session->Close();
    {
        // The paint mutex keeps painting away from a half-cleared screen; it is released before
        // the peers are called.
        MutexLock screen(Wnd.hPaintMutex);
        PS.Clear(false);
    }
    CallPeer(Peers().ClearSelection);
    CallPeer(Peers().InvalidatePresentation);
    CallPeer(Peers().StopViewTimers);
    CallPeer(Peers().ClearHllapiIntercepts);
    CallPeer(Peers().ClearHotSpotsAndCrosshairs);
    return true;
}

void DestroySession()
{
    if (!Session)
        return;
    // Deleting now would pull the object from under its running Open. ConnectSession deletes it
    // later, while `Session` becomes null at once in both cases.
    if (Session == g_pOpening) {
        g_bDestroyWhenOpened = true;
    } else {
        Delete(Session); // its threads have ended before the pointer changes
    }
    Session = nullptr;
}

pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args, std::function<void()> onExit)
{
    return StartChild(program, args, Wnd.strProgramDir, std::move(onExit));
}

bool ShellOpen(const std::string& program, const std::vector<std::string>& args)
{
    return SpawnProgram(program, args) != 0;
}

bool StartInstance(const std::string& path, bool printer)
{
    std::string file = path;
    if (file.empty()) {
        // An empty name from the wizard, or no wizard installed, means nothing is started.
        file = Peers().CreateNewSession ? Peers().CreateNewSession() : std::string();
        if (file.empty())
            return false;
    }
    std::string self = ProgramPath();
    if (self.empty())
        return false;
    std::vector<std::string> args = {file};
    if (printer)
        args.push_back("-printer");
    return ShellOpen(self, args);
}
