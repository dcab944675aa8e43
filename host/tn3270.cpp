/*
 * Runs a TN3270 connection over a TCP socket: a worker thread connects, a receive thread reads,
 * and sends run on the calling thread. ThreadProc feeds received bytes to the protocol object,
 * which reports records, text, session states and replies through the On methods. Senders frame
 * their data from a copy of the protocol's framing state, kept under m_FrameLock. m_SendLock keeps
 * each send whole and holds off the closing of the descriptor. Stopping sets m_bStopping, signals
 * the wake pipe and shuts the socket down, which ends the waits. Close and a disconnect by the
 * host both pass through EndConnection.
 */
#include "host/tn3270.h"

#include "core/message_box.h"
#include "core/print_job_state.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/nvt.h"
#include "host/presentation_space.h"
#include "host/session_messages.h"
#include "host/session_peers.h"
#include "host/socket_errors.h"
#include "terminal/commands.h"
#include "terminal/messages.h"
#include "platform/ui_sink.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

CTn3270* Tn3270 = nullptr;

namespace {

// Reasons 0 to 6 index the table, so reason 2 gives 10613. Reason 7 depends on whether the
// connection was still being made, and higher values share the message of reason 6.
unsigned RejectMessage(std::uint8_t reason, bool connecting)
{
    static const unsigned ids[] = {10603, 10612, 10613, 10614, 10615, 10616, 10617};
    if (reason < std::size(ids))
        return ids[reason];
    if (reason == 7)
        return connecting ? 10619 : 10618;
    return 10617;
}

// The receive thread changes the keyboard lock under the screen lock, under which the OIA
// reads it.
void SetKeyboardLockUnderScreenLock(int lock)
{
    MutexLock screen(Wnd.hPaintMutex);
    Wnd.nKeyboardLock = lock;
}

// The host-update lock, waited for only while the session is not closing, so that a
// close on another thread that holds it never waits on this thread.
class HostUpdateLock {
public:
    explicit HostUpdateLock(const std::atomic<bool>& stopping) : m_h(Wnd.hHostUpdateMutex)
    {
        // With no mutex in Wnd the loop is skipped and Held stays true, so the work goes ahead
        // unlocked. The stop flag is read only after a failed try, so a free lock is taken even
        // while stopping.
        while (m_h && !m_h->try_lock()) {
            if (stopping) {
                // Forgetting the handle keeps the destructor from unlocking a mutex this thread
                // does not own.
                m_h = nullptr;
                m_bHeld = false;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~HostUpdateLock()
    {
        if (m_h)
            m_h->unlock();
    }
    HostUpdateLock(const HostUpdateLock&) = delete;
    HostUpdateLock& operator=(const HostUpdateLock&) = delete;
    bool Held() const { return m_bHeld; }

private:
    MutexHandle m_h;
    bool m_bHeld = true;
};

} // namespace

CTn3270::CTn3270() : m_Protocol(*this) { Tn3270 = this; }

CTn3270::~CTn3270()
{
    // A wait in WaitForConnect ends through the cancel. The receive thread uses this object's
    // members, so it is stopped next, before they are destroyed.
    if (m_Lookup)
        CancelConnectAttempt(*m_Lookup);
    m_bStopping = true;
    StopReceiveThread();
    // A newer session may have taken the pointer over, and then it must stay.
    if (Tn3270 == this)
        Tn3270 = nullptr;
}

bool CTn3270::Initialize() { return true; }

void CTn3270::UnInitialize()
{
    SessionLog("Calling WSACleanup");
    SessionLog("Back from WSACleanup");
}

Tn3270Settings CTn3270::SettingsFromConfiguration() const
{
    Tn3270Settings s;
    s.bTN3270E = Wnd.bTN3270E;
    s.bResponses = Wnd.bResponses;
    // Each type other than 2, the display, counts as a printer.
    s.bPrinter = Wnd.nSessionType != 2;
    s.bConnectViaAssociate = Wnd.bConnectViaAssociate;
    s.modelName = Wnd.szModelName;
    s.deviceName = Wnd.szDeviceName;
    return s;
}

void CTn3270::Reset()
{
    m_Protocol.Reset(SettingsFromConfiguration());
    UpdateFrameState();
    m_bConnectFailed = false;
    m_bBracketProtocol = 0;
    Wnd.szLUName[0] = '\0';
    Wnd.bConnectCancelled = 0;
    // A refused option or device type in the last connection may have cleared this.
    m_bWaitForReceiveThread = true;
    // A replayed trace does not start the auto macro.
    m_bAutoMacroPending = !m_bReplay;
}

void CTn3270::UpdateFrameState()
{
    std::lock_guard<std::mutex> lock(m_FrameLock);
    // Senders on other threads read this copy, so it has to be refreshed whenever the protocol may
    // have changed state.
    m_Frame = m_Protocol.FrameState();
}

bool CTn3270::HasFunction(std::uint8_t function) const
{
    std::lock_guard<std::mutex> lock(m_FrameLock);
    // The function code is a bit position: FN_SYSREQ, 4, tests mask 0x10.
    return (m_Frame.functions >> function) & 1u;
}

bool CTn3270::IsNVT(bool strict)
{
    std::lock_guard<std::mutex> lock(m_FrameLock);
    // With TN3270E, or when the caller is strict, the mode flag decides. Otherwise the session
    // counts as NVT until both end-of-record and binary are agreed.
    if (m_Frame.bTN3270E || strict)
        return m_Frame.bNvtMode;
    return !(m_Frame.bEorAgreed && m_Frame.bBinaryAgreed);
}

// With no receive thread the stored id is the default one, which equals no running thread's id.
bool CTn3270::OnReceiveThread() const { return std::this_thread::get_id() == m_ReceiveThreadId; }

// ---- connecting

void CTn3270::SetConnectStatus(const std::string& name, const std::string& address)
{
    // The looked-up name is preferred, cut to 70 characters, then the bare address, then the
    // configured host name.
    if (!name.empty())
        m_szConnectStatus = name.substr(0, 70) + " (" + address + ")";
    else if (!address.empty())
        m_szConnectStatus = address;
    else
        m_szConnectStatus = Wnd.szHostName;
    SetStatusText(m_nConnectionState == CS_CONNECTED ? 10901 : 10904, m_szConnectStatus);
}

void CTn3270::OnHostLookupComplete(std::intptr_t lParam)
{
    // The pending flag lets a lookup be reported once only, and a call outside a connect does
    // nothing.
    if (!m_bLookupPending || !m_Lookup)
        return;
    m_bLookupPending = false;
    // The error sits in bits 16 to 31: a failed lookup passed as 11001 << 16 comes out as 11001.
    int error = int((lParam >> 16) & 0xFFFF);
    if (error != 0) {
        // WaitForConnect reads this flag later and returns without showing a second box for the
        // same failure.
        m_bConnectFailed = true;
        ShowWinsockError(error);
        return;
    }
    std::string name, address;
    {
        std::lock_guard<std::mutex> lock(m_Lookup->lock);
        name = m_Lookup->canonicalName;
        address = m_Lookup->address;
    }
    SetConnectStatus(name, address);
    CallPeer(Peers().RefreshConnectionStatus);
}

void CTn3270::ConnectFailed()
{
    m_bConnectFailed = true;
    m_nConnectionState = CS_NOT_CONNECTED;
    m_nSessionState = SS_NONE;
    m_bActive = 0;
    Wnd.bConnecting = 0;
    Wnd.bDisconnecting = 0;
    CallPeer(Peers().RefreshConnectionStatus);
    // A close asked for during the connect is carried out only now that the wait is over.
    if (m_bCloseAfterConnect)
        UiSink().Post(UiTarget::Frame, WM_CLOSE);
}

// Waits for the connect thread in 100 ms steps, letting window messages run between them.
bool CTn3270::WaitForConnect(const std::shared_ptr<ConnectAttempt>& attempt)
{
    // The thread gets its own shared pointer, so the attempt lives on if the thread is detached
    // below.
    std::thread worker(RunConnectAttempt, attempt);
    const bool connectCommand = Wnd.bConnecting; // cleared meanwhile when the program quits
    for (;;) {
        ConnectAttempt::Phase phase;
        int lookupError;
        bool cancelled;
        {
            std::unique_lock<std::mutex> lock(attempt->lock);
            // A phase change ends this wait early; otherwise it lasts 100 ms. The values are
            // copied out and the lock released before the calls below, as OnHostLookupComplete
            // takes the same lock and the mutex is not recursive.
            if (attempt->phase != ConnectAttempt::Phase::Done)
                attempt->changed.wait_for(lock, std::chrono::milliseconds(100));
            phase = attempt->phase;
            lookupError = attempt->nLookupError;
            cancelled = attempt->bCancelled;
        }
        if (!cancelled && phase != ConnectAttempt::Phase::LookingUp && m_bLookupPending)
            OnHostLookupComplete(std::intptr_t(lookupError) << 16);
        // An attempt that is both done and cancelled falls through to the cancel branch.
        if (phase == ConnectAttempt::Phase::Done && !cancelled)
            break;
        // A cancel can come from the attempt itself, from the user's flag, or from Wnd.bConnecting
        // being cleared during a connect command.
        if (cancelled || Wnd.bConnectCancelled || (connectCommand && !Wnd.bConnecting)) {
            CancelConnectAttempt(*attempt);
            worker.detach(); // a running lookup cannot be interrupted; it ends on its own
            Wnd.bConnectCancelled = 0;
            SessionLog("Connection attempt canceled");
            return false;
        }
        CallPeer(Peers().PumpMessages);
    }
    // The attempt is done, so the thread has little left to do and the join is short.
    worker.join();
    // A failed lookup has already shown its message.
    if (m_bConnectFailed)
        return false;
    std::lock_guard<std::mutex> lock(attempt->lock);
    if (attempt->nError != 0) {
        m_bConnectFailed = true;
        ShowWinsockError(attempt->nError);
        return false;
    }
    // The socket now belongs to the session; clearing the attempt's copy leaves one owner.
    m_Socket = attempt->fd;
    attempt->fd = -1;
    return true;
}

bool CTn3270::Open()
{
    if (Wnd.szHostName[0] == '\0') {
        SessionBox(MB_OK | MB_ICONEXCLAMATION, 61213);
        if (!IsSilentMode())
            CallPeer(Peers().OpenTn3270Settings);
        Wnd.bConnecting = 0;
        return false;
    }
    // An earlier receive thread may still be using the protocol object, so it is ended before
    // Reset changes it.
    StopReceiveThread();
    CSession::Open();
    Reset();
    CallPeer(Peers().PumpMessages);

    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->host = Wnd.szHostName;
    attempt->port = Wnd.nPortNumber ? Wnd.nPortNumber : 23;
    attempt->bNumericHost = IsNumericHost(attempt->host);
    m_nConnectionState = CS_CONNECTING;
    SetConnectStatus("", attempt->bNumericHost ? attempt->host : "");
    CallPeer(Peers().RefreshConnectionStatus);
    m_Lookup = attempt;
    // A numeric host has no lookup to report, so a failure there is shown once, through nError at
    // the end of the wait.
    m_bLookupPending = !attempt->bNumericHost;

    bool connected = WaitForConnect(attempt);
    m_bLookupPending = false;
    m_Lookup.reset();
    if (!connected) {
        ConnectFailed();
        return false;
    }
    ResetANSI();
    // connected before the receive thread runs, which may find the connection closed at once
    m_nConnectionState = CS_CONNECTED;
    m_nSessionState = SS_NONE;
    m_bActive = 1;
    Wnd.bConnecting = 0;
    SetStatusText(10901, m_szConnectStatus);
    SessionTrace().SessionState(*this); // a trace started before the connection plays at this size
    // StopReceiveThread above left the stop flag set and a byte in the wake pipe; either would end
    // the new receive thread at once.
    m_bStopping = false;
    m_bHostStalled = false;
    m_Wake.Clear();
    m_ReceiveThread = std::thread(&CTn3270::ThreadProc, this);
    CallPeer(Peers().RefreshConnectionStatus);
    if (Wnd.hWndAssocPrinter) {
        if (Wnd.bPrinterInstance)
            SessionLog("Sending connect message to associated printer");
        CallPeer(Peers().NotifyAssociatedPrinter, WMU_ASSOCPRINTERCONNECT);
    }
    return true;
}

// ---- receiving

void CTn3270::ThreadProc()
{
    // before anything here can close the session: Close then knows not to join this thread
    m_ReceiveThreadId = std::this_thread::get_id();
    SessionLog("Entering ThreadProc");
    std::vector<std::uint8_t> buffer(kReceiveBlock);
    for (;;) {
        pollfd fds[2] = {{m_Socket, POLLIN, 0}, {m_Wake.ReadFd(), POLLIN, 0}};
        int rc;
        while ((rc = ::poll(fds, 2, -1)) < 0 && errno == EINTR) {
        }
        // A close from this side is checked before the socket, so shutting the socket down is not
        // mistaken for a disconnect by the host.
        if (m_bStopping || fds[1].revents) {
            SessionLog("ThreadProc will exit: 1");
            break;
        }
        if (rc < 0) {
            SessionLog("ThreadProc will exit: 2");
            break;
        }
        ssize_t n = ::recv(m_Socket, buffer.data(), buffer.size(), 0);
        // The session may have been stopped between the poll and the end of the receive, and its
        // shutdown makes recv return 0 too.
        if (m_bStopping) {
            SessionLog("ThreadProc will exit: 1");
            break;
        }
        // Zero means the host closed the connection, a negative result an error. The stalled flag
        // comes from a sender that gave up on the host, and ends the connection the same way.
        if (n <= 0 || m_bHostStalled) {
            ServerClosed();
            break;
        }
        HostLog("recv complete, %d bytes read", int(n));
        TraceReceived(buffer.data(), std::size_t(n));
        ReceiveData(buffer.data(), std::size_t(n));
        // A record or a negotiation may have closed the session from within ReceiveData, and then
        // the socket must not be polled again.
        if (m_bStopping) {
            SessionLog("ThreadProc will exit: 1");
            break;
        }
        if (m_bHostStalled) {
            ServerClosed();
            break;
        }
    }
    SessionLog("Exiting ThreadProc");
}

// Trace playback reads received-data records of at most kTraceBlock bytes.
void CTn3270::TraceReceived(const std::uint8_t* data, std::size_t length)
{
    // A block is cut into pieces of kTraceBlock bytes, the last one holding the remainder.
    for (std::size_t at = 0; at < length; at += kTraceBlock)
        SessionTrace().Received(data + at, std::min(kTraceBlock, length - at));
}

// Runs on the receive thread, so it leaves the descriptor open and the thread unjoined; the next
// StopReceiveThread from another thread does both.
void CTn3270::ServerClosed()
{
    CallPeer(Peers().ClearSelection);
    CallPeer(Peers().ShowCursor, false); // a host disconnect leaves no cursor drawn
    SessionLog("Socket closed by TN3270 server");
    bool exit;
    {
        HostUpdateLock lock(m_bStopping);
        exit = EndConnection();
        // Without the host-update lock a closing thread may be at work, so the screen is left as
        // it is.
        if (lock.Held()) {
            MutexLock screen(Wnd.hPaintMutex);
            PS.Clear(false);
        }
    }
    CallPeer(Peers().InvalidatePresentation);
    CallPeer(Peers().UpdateOIA, OIA_CONNECTION | OIA_INPUT_INHIBIT);
    CallPeer(Peers().RefreshConnectionStatus);
    SessionLog("ThreadProc will exit: 3");
    // Leaving the program takes precedence over reconnecting. Both are posted, not called, so that
    // this thread can end and be joined by the thread that handles them.
    if (exit) {
        UiSink().Post(UiTarget::Frame, WM_CLOSE);
    } else if (Wnd.bAutoReconnect && !Wnd.bPrinterInstance) {
        SessionLog("Posting auto reconnect message");
        UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_CONNECT);
    }
}

void CTn3270::ReceiveData(const std::uint8_t* data, std::size_t length)
{
    m_Protocol.Receive(data, length);
    UpdateFrameState();
}

void CTn3270::OnWire(const Bytes& bytes) { SendRaw(bytes.data(), bytes.size()); }

void CTn3270::OnRecord(const Tn3270Record& record)
{
    // Interpreting the record may send data, which must be framed for the state the protocol has
    // reached by now.
    UpdateFrameState();
    {
        HostUpdateLock lock(m_bStopping);
        // The session is closing, so the record is dropped without a response.
        if (!lock.Held())
            return;
        ProcessRecord(record);
    }
    // The exchange makes the macro start once per connection, whether here or in OnStartAutoMacro.
    // The host-update lock has been released by this point.
    if (record.dataType == TN_HEADER_3270_DATA && m_bAutoMacroPending.exchange(false))
        CallPeer(Peers().StartAutoMacro);
}

void CTn3270::ProcessRecord(const Tn3270Record& r)
{
    if (m_nReadState != RS_RPQ_OUTSTANDING) // the record ends that wait itself, unlocking the keyboard
        m_nReadState = RS_NONE;
    // The interpreters may set a sense code for this record; one left from an earlier record would
    // turn a positive response into a negative one.
    m_nSenseCode = 0;
    bool printJobRunning = PrintJobState() == 2;
    if (r.dataType == TN_HEADER_SCS_DATA) {
        DataStreamHooks().DecodeSCSData(r.data, r.length, !printJobRunning, false);
    } else if (r.dataType == TN_HEADER_PRINT_EOJ) {
        // The end of a job goes to the SCS decoder for type 1, as a call with its last argument
        // set, and to the record printer for the other types.
        if (Wnd.nSessionType == 1)
            DataStreamHooks().DecodeSCSData(r.data, r.length, false, true);
        else
            DataStreamHooks().FinishPrintRecord(0, true);
    } else if (Wnd.nSessionType == 2) {
        PS.Outbound_3270(r.data, r.length, false, false);
    } else if (Wnd.nSessionType == 3) {
        PS.Outbound_3270(r.data, r.length, !printJobRunning, false);
    } else {
        SessionLog("** ERROR ** Unexpected session type processing telnet End of Record command");
        PS.Outbound_3270(r.data, r.length, false, false);
    }
    // The response is built after the record has been interpreted, since it depends on the sense
    // code. An empty result means that nothing is sent.
    Bytes rsp = m_Protocol.BuildResponse(m_nSenseCode);
    if (!rsp.empty()) {
        SessionLog(m_nSenseCode ? "Sending -RSP" : "Sending +RSP");
        SendRaw(rsp.data(), rsp.size());
    }
    // Input for a read the host has asked for follows the response, so the host sees the two in
    // that order.
    PS.AnswerPendingRead();
    if (Wnd.nSessionType == 2) {
        // Outside an LU-LU session nothing else in this method unlocks the keyboard, so it is done
        // after each record.
        if (r.bTN3270E && m_nSessionState != SS_LU_LU) {
            SetKeyboardLockUnderScreenLock(0);
            CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
        }
        CallPeer(Peers().OnHostUpdate);
    }
}

void CTn3270::OnNvtText(const std::uint8_t* data, std::size_t length)
{
    UpdateFrameState(); // keys typed on this text are framed for the mode it came in
    Outbound_ANSI(data, length);
}

void CTn3270::OnEraseReset()
{
    UpdateFrameState();
    HostUpdateLock lock(m_bStopping);
    if (!lock.Held())
        return;
    {
        // The screen lock covers only the erase and is released before the font refit is posted;
        // the host-update lock is held to the end.
        MutexLock screen(Wnd.hPaintMutex);
        PS.EraseReset(0);
    }
    PS.PostFontRefit();
}

void CTn3270::OnSessionState(std::uint32_t state)
{
    m_nSessionState = state;
    UpdateFrameState();
    CallPeer(Peers().UpdateOIA, OIA_CONNECTION);
}

void CTn3270::OnStartAutoMacro()
{
    // If a data record has already started the macro, the flag is clear and nothing happens.
    if (m_bAutoMacroPending.exchange(false))
        CallPeer(Peers().StartAutoMacro);
}

void CTn3270::OnBindImage(const BindImage& bind)
{
    {
        MutexLock screen(Wnd.hPaintMutex); // the window reads the session type under it
        Wnd.nSessionType = bind.luType;
    }
    // The conversion works in place, so it is given a copy and the BIND stays unchanged.
    Bytes app = bind.appName;
    EbcdicToAscii(app.data(), int(app.size()));
    SessionLog("BIND: Application: " + std::string(app.begin(), app.end()));
    static const char* const kinds[] = {"(Unsupported)", "(SCS Printer)", "(Display)", "(DSC Printer)"};
    // An LU type above 3 takes entry 0, which keeps the index inside the table.
    HostLog("BIND: Session type: LU Type %d %s", bind.luType, kinds[bind.luType <= 3 ? bind.luType : 0]);
    CallPeer(Peers().InvalidatePresentation);
    if (bind.luType == 1)
        DataStreamHooks().LoadForm();
    m_nBasicRowSize = bind.basicRows;
    m_nBasicColumnSize = bind.basicCols;
    m_nAlternateRowSize = bind.alternateRows;
    m_nAlternateColumnSize = bind.alternateCols;
    HostLog("BIND: Basic Row Size: %u", bind.basicRows);
    HostLog("BIND: Basic Column Size: %u", bind.basicCols);
    HostLog("BIND: Alternate Row Size: %u", bind.alternateRows);
    HostLog("BIND: Alternate Column Size: %u", bind.alternateCols);
    // The trace record is written only after the four sizes are set, so that it carries the new
    // ones.
    SessionTrace().SessionState(*this);
}

void CTn3270::OnAlternateSize(std::uint32_t rows, std::uint32_t cols)
{
    m_nAlternateRowSize = rows;
    m_nAlternateColumnSize = cols;
    SessionTrace().SessionState(*this);
}

void CTn3270::OnDeviceName(const std::string& name)
{
    SetText(Wnd.szLUName, name);
    CallPeer(Peers().RefreshConnectionStatus);
}

void CTn3270::OnDeviceTypeRejected(std::uint8_t reason)
{
    if (m_bReplay)
        return;
    // Read before the disconnect below changes the connection state, because the message for
    // reason 7 depends on it.
    bool connecting = m_nConnectionState == CS_CONNECTING;
    if (m_nConnectionState != CS_NOT_CONNECTED) {
        m_bWaitForReceiveThread = false;
        DisconnectSession(true);
    }
    SessionBox(MB_OK | MB_ICONSTOP, RejectMessage(reason, connecting));
}

void CTn3270::OnOptionRefused(std::uint8_t)
{
    if (m_bReplay)
        return;
    SessionBox(MB_OK | MB_ICONSTOP, 10920);
    // Close reads this flag when it logs whether it waited for the thread.
    m_bWaitForReceiveThread = false;
    Close();
}

void CTn3270::OnLog(const std::string& line) { SessionLog(line); }

bool CTn3270::Logging() const { return Wnd.bTrace != 0; }

// ---- sending

bool CTn3270::SendFramed(FrameFunction frame, const std::uint8_t* data, std::size_t length)
{
    // The state is copied and the lock released before the send, which may wait for the host;
    // holding it would stall the receive thread's updates.
    Tn3270FrameState state;
    {
        std::lock_guard<std::mutex> lock(m_FrameLock);
        state = m_Frame;
    }
    Bytes out = frame(state, data, length);
    return SendRaw(out.data(), out.size());
}

bool CTn3270::Send(const std::uint8_t* data, std::size_t length)
{
    return SendFramed(&CTn3270Protocol::FrameRecord, data, length);
}

bool CTn3270::SendNvt(const std::uint8_t* data, std::size_t length)
{
    return SendFramed(&CTn3270Protocol::FrameNvt, data, length);
}

namespace {

// Waits until `fd` takes bytes again; false when `deadline` passed or the wake pipe was
// signalled (the session is closing).
bool WaitWritable(int fd, int wakeFd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // The time left is worked out afresh on each round, so interrupted polls do not stretch
        // the deadline. Less than a millisecond rounds down to 0 and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        int rc = ::poll(fds, 2, int(left.count()));
        if (rc < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out. A signalled wake pipe gives false even if the socket is
        // writable.
        return rc > 0 && !fds[1].revents; // POLLERR and POLLHUP too: the next send tells
    }
}

} // namespace

// A send waits for the host to take the bytes at most m_SendTimeout in all; a host that
// does not read meanwhile loses the connection, which the receive thread then ends.
bool CTn3270::SendRaw(const std::uint8_t* data, std::size_t length)
{
    if (m_bReplay)
        return true;
    // Held until all the bytes are out, so that records sent from two threads cannot mix on the
    // wire.
    std::lock_guard<std::mutex> lock(m_SendLock);
    SessionTrace().Sent(data, length); // in the order the bytes go out
    const int fd = m_Socket;
    // One deadline covers the whole buffer; a partial send does not start it again.
    const auto deadline = std::chrono::steady_clock::now() + m_SendTimeout;
    std::size_t sent = 0;
    while (sent < length) {
        // The socket itself is blocking, so MSG_DONTWAIT makes a full send buffer return here and
        // be timed. MSG_NOSIGNAL turns a broken connection into an error, not a SIGPIPE.
        ssize_t n = fd < 0 ? -1 : ::send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitWritable(fd, m_Wake.ReadFd(), deadline))
                continue;
            // When the session is closing, the wait ended because of the wake pipe, not because
            // the host was slow.
            if (!m_bStopping)
                HostStoppedReading(fd, length - sent);
        }
        if (n <= 0) {
            HostLog("**ERROR**: Failed to send %d bytes on Winsock send()", int(length - sent));
            return false;
        }
        // Of 5000 bytes the system may take 3000; the next round then sends the remaining 2000.
        sent += std::size_t(n);
        HostLog("send complete, %d bytes sent", int(n));
        if (sent < length)
            HostLog("Still need to send %d bytes", int(length - sent));
    }
    return true;
}

void CTn3270::HostStoppedReading(int fd, std::size_t unsent)
{
    HostLog("**ERROR**: The host took no data for %d ms, %d bytes unsent; closing the connection",
            int(m_SendTimeout.count()), int(unsent));
    // Set before the shutdown, so that the receive thread finds it when its wait ends.
    m_bHostStalled = true;
    ::shutdown(fd, SHUT_RDWR); // later sends fail at once; the receive thread's wait ends
}

bool CTn3270::Attn()
{
    // Attention goes out as the telnet Interrupt Process command, outside the record framing.
    const std::uint8_t ip[] = {telnet::IAC, telnet::IP};
    SendRaw(ip, sizeof ip);
    return false;
}

bool CTn3270::SysReq()
{
    // SYSREQ needs the host's agreement to that function; without it nothing is sent and the mode
    // stays as it is.
    if (!HasFunction(telnet::FN_SYSREQ))
        return false;
    // Each use switches the mode, so a second one returns to the first mode.
    m_bSysReqMode = !m_bSysReqMode;
    const std::uint8_t ao[] = {telnet::IAC, telnet::AO};
    SendRaw(ao, sizeof ao);
    CSession::SysReq();
    return false;
}

void CTn3270::TraceSessionInfo()
{
    if (m_nConnectionState == CS_CONNECTED)
        SessionTrace().SessionInfo(reinterpret_cast<const std::uint8_t*>(Wnd.szModelName), 42);
}

// ---- closing

// Ends the receive thread: wakes its wait, shuts the socket so that a send or receive under
// way returns, joins it unless this is the receive thread itself, and closes the socket.
void CTn3270::StopReceiveThread()
{
    // The flag comes before the signal, so a thread woken by the pipe already finds it set.
    m_bStopping = true;
    m_Wake.Signal();
    int fd = m_Socket;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    // A thread cannot join itself. The descriptor and the thread object stay until a later call
    // from another thread.
    if (OnReceiveThread())
        return;
    if (m_ReceiveThread.joinable())
        m_ReceiveThread.join();
    // The system may give an ended thread's id to a new thread, which must not be taken for the
    // receive thread.
    m_ReceiveThreadId = std::thread::id();
    {
        std::lock_guard<std::mutex> lock(m_SendLock); // no send is using the descriptor
        // Sends that follow find -1 and fail, and cannot reach a descriptor number that has been
        // reused.
        fd = m_Socket.exchange(-1);
    }
    if (fd >= 0 && ::close(fd) != 0)
        SessionLog(std::string("**ERROR**  closesocket() failed: ") + CloseErrorName(WinsockErrorFromErrno(errno)));
}

bool CTn3270::Close()
{
    SessionLog("Enter CTn3270::Close()");
    if (m_Lookup)
        CancelConnectAttempt(*m_Lookup); // a close inside the connect wait ends that wait
    // After a disconnect by the host the descriptor and the ended thread are still there, so this
    // branch cleans them up too.
    if (m_Socket >= 0 || m_ReceiveThread.joinable()) {
        Wnd.bDisconnecting = 1;
        SessionLog("Calling closesocket()");
        // This decides only what is logged; StopReceiveThread works out for itself whether to
        // join.
        bool wait = m_bWaitForReceiveThread && !OnReceiveThread();
        SessionLog(wait ? "Waiting for ThreadProc..." : "Didn't wait on ThreadProc");
        StopReceiveThread();
        if (wait)
            SessionLog("ThreadProc finished");
    }
    AfterDisconnect();
    SessionLog("Exit CTn3270::Close()");
    return true;
}

void CTn3270::AfterDisconnect()
{
    const bool exit = EndConnection();
    {
        std::lock_guard<std::mutex> lock(m_FrameLock);
        // Only the copy is changed; the protocol object is reset by the next Open.
        m_Frame.bNvtMode = false;
    }
    CallPeer(Peers().RefreshConnectionStatus);
    // Posted last, once the connection state has been cleared and the status display refreshed.
    if (exit)
        UiSink().Post(UiTarget::Frame, WM_CLOSE);
}

// Puts the state back to unconnected for both ways of ending, and returns whether the program
// should exit. The callers post the close themselves, after their own clean-up. Configure mode and
// a printer instance are exempt from that exit.
bool CTn3270::EndConnection()
{
    m_nConnectionState = CS_NOT_CONNECTED;
    m_nSessionState = SS_NONE;
    SetKeyboardLockUnderScreenLock(0);
    Wnd.bConnecting = 0;
    Wnd.bDisconnecting = 0;
    m_bActive = 0;
    m_bAutoMacroPending = true; // the next connection runs the auto macro again
    DataStreamHooks().ConnectionEnded();
    return Wnd.bExitOnDisconnect && !Wnd.bConfigureMode && !Wnd.bPrinterInstance;
}
