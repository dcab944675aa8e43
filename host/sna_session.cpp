/*
 * Carries a display or printer session over the FMI client library. Open() asks for the SSCP
 * connection and returns; from then on SnaReceiveRoutine drives the work, taking messages on the
 * client's thread, and DispatchFmiMessage hands each to an open, close, data or status handler. A
 * handler given a live message must release it or send it, and many turn the received message
 * itself into the reply. Received messages also supply the SSCP and PLU address pairs used for
 * sending. Initialize() has to succeed before anything is sent. Playback runs trace records
 * through some of the same handlers without sending or releasing.
 */
#include "host/sna_session.h"

#include "core/message_box.h"
#include "core/print_job_state.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/fmi_binding.h"
#include "host/presentation_space.h"
#include "host/session_messages.h"
#include "host/session_peers.h"
#include "host/trace_format.h"
#include "host/trace_masking.h"
#include "terminal/commands.h"
#include "terminal/messages.h"
#include "platform/ui_sink.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

// The static receive routine finds its object here, because the client's call carries no pointer
// to one. While this is null the routine returns without taking a message.
std::atomic<CSnaSession*> SnaSession{nullptr};

namespace {

// Process-wide, as the open-error table and the timers want them.
std::atomic<int> g_nOpenRetries{0};
// Set by StartConnectTimer and used up by the next Open(). A retry from the timer thus stays on
// the chosen LU with its count of activating retries, while an Open() without the flag begins
// again at LU 0.
std::atomic<bool> g_bKeepLuIndex{false};
std::atomic<bool> g_bLinkLost{false};
std::atomic<bool> g_bNoActivity{false};

const FmiEntryPoints& Fmi() { return FmiBinding().Entries(); }

// Every type but 2 counts as a printer, so a BIND with an unsupported LU type is treated as one
// too. Of these, type 1 alone goes to the SCS decoder.
bool PrinterSession() { return Wnd.nSessionType != 2; }
bool ScsPrinterSession() { return Wnd.nSessionType == 1; }

void StopNoActivityTimer()
{
    if (Wnd.nNoActivityTimeoutMs > 0)
        UiSink().StopTimer(UiTarget::View, IDT_NO_ACTIVITY);
}

// Runs again after each message sent or received, so it measures idle time. It stays off after a
// CLOSE in either direction, and received messages do not restart it while our own close is under
// way.
void StartNoActivityTimer()
{
    if (Wnd.nNoActivityTimeoutMs > 0)
        UiSink().StartTimer(UiTarget::View, IDT_NO_ACTIVITY, unsigned(Wnd.nNoActivityTimeoutMs));
}

// The connect command again in 200 ms, on the LU the session has chosen.
void StartConnectTimer()
{
    // Set before the timer starts, since Open() looks at it as soon as the connect command
    // arrives.
    g_bKeepLuIndex = true;
    UiSink().StartTimer(UiTarget::View, IDT_CONNECT, kConnectRetryMs);
}

void RefreshPanes() { CallPeer(Peers().RefreshConnectionStatus); }

const char* StatusControlName(std::uint8_t code)
{
    switch (code) {
    case 0x01: return "CLEAR";
    case 0x02: return "SDT";
    case 0x03: return "RQR";
    case 0x04: return "STSN";
    case 0x10: return "CANCEL";
    case 0x11: return "LUSTAT";
    case 0x12: return "SIGNAL";
    case 0x13: return "RSHUTD";
    case 0x14: return "BID";
    case 0x15: return "CHASE";
    case 0x16: return "SHUTC";
    case 0x17: return "SHUTD";
    case 0x18: return "RTR";
    case 0x20: return "QC";
    case 0x21: return "QEC";
    case 0x22: return "RELQ";
    default: return nullptr;
    }
}

const char* CloseReasonName(std::uint8_t code)
{
    static const char* const names[] = {"CLNORMAL", "CLBIND",   "CLCFAERR", "CLPUINAC", "CLLUINAC",
                                        "CLLNKERR", "CLBFSHRT", "CLRCVCHK", "CLSLUTRM"};
    // Codes count from 1: code 2 gives names[1], "CLBIND", while 0 and 10 give "unknown".
    return code >= 1 && code <= 9 ? names[code - 1] : "unknown";
}

const char* LuTypeName(int type)
{
    switch (type) {
    case 1: return "(SCS Printer)";
    case 2: return "(Display)";
    case 3: return "(DSC Printer)";
    default: return "(Unsupported)";
    }
}

// A missing element or an index past the data reads as 0, so callers need no checks of their own
// and take an absent field as zero.
std::uint8_t At(const FmiElement* e, std::size_t i) { return e && i < FMI_ELEMENT_DATA ? e->data[i] : 0; }

} // namespace

// The newest session becomes the one the receive routine serves.
CSnaSession::CSnaSession() { SnaSession = this; }

CSnaSession::~CSnaSession()
{
    // Comes first because it ends the client's thread; a receive routine still running would use
    // members that are being destroyed.
    UnInitialize();
    CSnaSession* self = this;
    // Clears the pointer only if it still names this object, so a session created in the meantime
    // stays registered. The copy is needed because a failed exchange overwrites its first
    // argument.
    SnaSession.compare_exchange_strong(self, nullptr);
}

// ---- binding and initialisation

bool CSnaSession::Initialize()
{
    if (!LoadFmiInterface())
        return false;
    std::int32_t rc = Fmi().sbpuinit("Orvane", nullptr, nullptr, nullptr);
    // The low 16 bits alone decide: 0x00010000 passes, 0x00010001 fails. The box is given the
    // whole value.
    if ((rc & 0xFFFF) != 0) {
        ShowFmiError(10126, std::uint32_t(rc));
        return false;
    }
    // Set before the receive routine is registered, so that if the registration fails
    // UnInitialize() still ends the client.
    m_bInitialized = true;
    if (Fmi().sepdrout(&CSnaSession::SnaReceiveRoutine) != 0) {
        ErrorBox(10126);
        return false;
    }
    return true;
}

void CSnaSession::UnInitialize()
{
    // Must precede sbputerm, which joins the client's thread. That thread may be waiting in
    // LockHostUpdate for a lock this caller holds, and this flag is what makes it give up; without
    // it the two would wait for each other.
    m_bStopping = true;
    // The exchange lets one caller through per initialisation, so the destructor can call this
    // again after an explicit UnInitialize().
    if (m_bInitialized.exchange(false) && FmiBinding().Bound())
        Fmi().sbputerm(); // joins the client's thread: the routine does not run afterwards
}

// ---- messages

void CSnaSession::Release(FmiMessage* msg)
{
    if (msg)
        Fmi().sepdburl(msg);
}

void CSnaSession::TrimElements(FmiMessage* msg)
{
    // Each sbpiberl call is relied on to take an element off the message; the loop ends when none
    // is left and the message is a bare header.
    while (msg->first)
        Fmi().sbpiberl(msg);
}

void CSnaSession::NextSeq(FmiMessage* msg)
{
    // The message gets the value from before the increment. The counter is atomic because the
    // receive routine and other threads both send.
    FmiPut16(msg->seqno, m_nSeq.fetch_add(1));
}

void CSnaSession::SetAddress(FmiMessage* msg, const Pair& pair)
{
    msg->destl = pair.dest.l;
    msg->destp = pair.dest.p;
    msg->desti = pair.dest.i;
    msg->srcl = pair.origin.l;
    msg->srcp = pair.origin.p;
    msg->srci = pair.origin.i;
}

// Stores the addresses reversed: the sender of the received message becomes our destination and
// its destination our origin, so SetAddress can use the pair as it stands.
void CSnaSession::KeepPair(const FmiMessage& msg, Pair& pair)
{
    std::lock_guard<std::mutex> lock(m_PairLock);
    pair.dest = {msg.srcl, msg.srcp, msg.srci};
    pair.origin = {msg.destl, msg.destp, msg.desti};
}

// Returns a copy made under the lock, so a sender cannot mix half of an old address with half of a
// new one while the receive routine is storing a pair.
CSnaSession::Pair CSnaSession::GetPair(const Pair& pair) const
{
    std::lock_guard<std::mutex> lock(m_PairLock);
    return pair;
}

// The whole message, as the client has it; data of non-display fields in the record being
// sent are masked.
void CSnaSession::TraceFmiMessage(bool sent, const FmiMessage& msg, std::size_t recordOffset) const
{
    if (!Wnd.bBinaryTrace)
        return;
    std::vector<std::uint8_t> bytes(FmiSerializedSize(&msg));
    FmiWriteSerialized(&msg, bytes.data());
    if (!sent) {
        SessionTrace().Received(bytes.data(), bytes.size());
        return;
    }
    std::vector<std::size_t> secret;
    // Two positions run side by side. `at` counts serialized bytes and moves past skipped elements
    // as well, while `offset` counts record bytes and moves only over valid data. The masking
    // needs the record position to know which field a byte is in; the result is turned back into a
    // position in `bytes`.
    std::size_t at = FMI_HEADER_SIZE, offset = recordOffset;
    for (const FmiElement* e = msg.first; e && recordOffset != kNoRecord; e = e->next, at += FMI_ELEMENT_SIZE) {
        if (e->endd < e->startd || e->endd >= FMI_ELEMENT_DATA)
            continue;
        const std::size_t n = e->endd - e->startd + 1u;
        for (std::size_t i : TracedRecordSecrets(e->data + e->startd, n, offset))
            secret.push_back(at + 8 + e->startd + i);
        offset += n;
    }
    TracedInboundRecord traced(bytes, secret);
    SessionTrace().Sent(bytes.data(), bytes.size());
}

void CSnaSession::SendFmiMessage(FmiMessage* msg, std::size_t recordOffset)
{
    StopNoActivityTimer();
    // Read now because the message may not be touched after sbpusend; the trace is written before
    // the send for the same reason.
    const bool close = msg->msgtype == FMI_CLOSE;
    TraceFmiMessage(true, *msg, recordOffset);
    Fmi().sbpusend(msg); // the client owns the message now
    if (!close)
        StartNoActivityTimer();
}

bool CSnaSession::ExitOnDisconnectApplies() const
{
    return Wnd.bExitOnDisconnect && !Wnd.bConfigureMode && !Wnd.bPrinterInstance;
}

void CSnaSession::UnlockKeyboard()
{
    Wnd.nKeyboardLock = 0;
    CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
    UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
}

// ---- open and close

bool CSnaSession::Open()
{
    // These values hold until the PLU confirm replaces them: in bracket without the bracket
    // protocol, so Send() marks no bracket, and an RU size of 0, which stands for none known.
    m_bInBracket = 1;
    m_bBracketProtocol = 0;
    m_nMaxRuSize = 0;
    g_bNoActivity = false;
    m_bStopping = false;
    m_bCloseUnderWay = false;
    CSession::Open();
    if (!g_bKeepLuIndex.exchange(false)) {
        m_nLuIndex = 0;
        m_nActivatingRetries = 0;
    }
    return OpenSSCP();
}

bool CSnaSession::PickLuName(std::string& name)
{
    if (!Wnd.bAnyResource) {
        name = Wnd.szLUName;
        return true;
    }
    // Display and printer LUs share one index range, so 3 display and 2 printer LUs use 0 to 4.
    // The search includes the current index and passes over empty entries, and the index found is
    // kept as the starting point for TryNextLu.
    for (int i = m_nLuIndex; i < Wnd.nDisplayLUCount + Wnd.nPrinterLUCount; ++i)
        if (auto lu = GetLUEntry(i)) {
            m_nLuIndex = i;
            name = lu->name;
            return true;
        }
    return false;
}

// True means that the request went out, not that the session is connected; the answer arrives
// later through OnOpenMessage. On failure no message is left allocated.
bool CSnaSession::OpenSSCP()
{
    if (!FmiBinding().Bound() || !LoadFmiConfiguration())
        return false;
    // Two elements: the first takes the request fields with the LU name, the second the program
    // name.
    FmiMessage* msg = Fmi().sepdbubl(2);
    if (!msg) {
        ErrorBox(10127);
        return false;
    }
    msg->msgtype = FMI_OPEN;
    msg->srcl = 0;
    msg->srcp = FMI_EMULATOR_PARTNER;
    msg->srci = 0x0100;
    msg->qualifier = FMI_Q_REQUEST;
    msg->type = FMI_T_SSCP;
    msg->code = 2;
    msg->subcode = 0;
    msg->info1 = 1;
    msg->info2 = 1;
    std::string name;
    if (!PickLuName(name)) {
        RefreshPanes();
        ErrorBox(10141);
        Release(msg);
        return false;
    }
    // The name field holds ten bytes, so a longer name is cut to fit.
    name.resize(std::min<std::size_t>(name.size(), 10));
    FmiElement* e = msg->first;
    // Blanks fill bytes 1 to 20 and the name then goes over the second ten. "LU01" takes bytes 11
    // to 14 and leaves 15 to 20 blank.
    std::memset(e->data + 1, ' ', 20);
    std::memcpy(e->data + 11, name.data(), name.size());
    std::memset(e->data + 21, 0x01, 13);
    e->data[34] = 0x01;
    e->data[35] = 0x00;
    e->data[38] = 0x01;
    // Both bounds are inclusive, so 1 to 38 is 38 bytes and byte 0 is not part of the content.
    e->startd = 1;
    e->endd = 38;
    FmiElement* program = e->next;
    std::memcpy(program->data + 1, "Orvane", 6);
    program->startd = 1;
    program->endd = 6;
    SetStatusText(10904, name);
    // Set before the send, because the answers arrive on the client's thread and may be handled
    // before SendFmiMessage returns; a later store could overwrite CS_CONNECTED.
    m_nConnectionState = CS_CONNECTING;
    RefreshPanes();
    SessionLog("Sending Open (SSCP) Request");
    SendFmiMessage(msg);
    if (Wnd.hWndAssocPrinter)
        CallPeer(Peers().NotifyAssociatedPrinter, WMU_ASSOCPRINTERCONNECT);
    return true;
}

// Starts the close and returns; OnCloseSSCPResponse finishes it. False when the client is not
// bound or gives no message, and then no state has changed.
bool CSnaSession::Close()
{
    FmiMessage* msg = FmiBinding().Bound() ? Fmi().sepdbubl(0) : nullptr;
    if (!msg)
        return false;
    msg->msgtype = FMI_CLOSE;
    SetAddress(msg, GetPair(m_Sscp));
    msg->qualifier = FMI_Q_REQUEST;
    msg->type = FMI_T_SSCP;
    SetStatusText(10902);
    // Set before the send, so that messages still coming in do not start the no-activity timer
    // again.
    m_bCloseUnderWay = true;
    Wnd.bDisconnecting = 1;
    RefreshPanes();
    SessionLog("Sending Close (SSCP) Request from Close()");
    SendFmiMessage(msg);
    return true;
}

// ---- the receive routine

int CSnaSession::SnaReceiveRoutine()
{
    NoWaitingBoxes noWait; // sbputerm joins this thread
    StopNoActivityTimer();
    FmiMessage* msg = nullptr;
    CSnaSession* session = SnaSession.load();
    if (!session || session->m_bStopping || (Fmi().sbpurcvx(&msg, nullptr, 0) & 0xFFFF) != 0 || !msg)
        return 1;
    if (msg->destp != FMI_EMULATOR_PARTNER) {
        session->Release(msg); // not for us
        return 1;
    }
    session->TraceFmiMessage(false, *msg, kNoRecord);
    // Noted before the dispatch, which releases the message or gives it back to the client.
    const bool close = msg->msgtype == FMI_CLOSE;
    session->DispatchFmiMessage(msg);
    if (!close && !session->m_bCloseUnderWay)
        StartNoActivityTimer();
    return 1;
}

void CSnaSession::DispatchFmiMessage(FmiMessage* msg)
{
    switch (msg->msgtype) {
    case FMI_OPEN:
        OnOpenMessage(msg);
        break;
    case FMI_CLOSE:
        // A request is the host ending the PLU session; a positive response answers our own
        // Close().
        if (msg->qualifier == FMI_Q_REQUEST)
            OnClosePLURequest(msg, false);
        else if (msg->qualifier == FMI_Q_RESPONSE_OK)
            OnCloseSSCPResponse(msg);
        else
            Release(msg);
        break;
    case FMI_DATA:
        OnInboundData(msg, false);
        break;
    case FMI_STATUS_CONTROL:
        OnStatusControl(msg);
        break;
    default:
        Release(msg);
        break;
    }
}

void CSnaSession::OnOpenMessage(FmiMessage* msg)
{
    // The two opens run in opposite directions. We ask for the SSCP one and get an OK or an error
    // back. The PLU one comes in as a request, is answered by SendOpenPLUOK or SendOpenPLUError,
    // and is completed by a confirm that brings the session's settings.
    if (msg->type == FMI_T_SSCP && msg->qualifier == FMI_Q_RESPONSE_OK)
        OnOpenSSCPResponse(msg);
    else if (msg->type == FMI_T_SSCP && msg->qualifier == FMI_Q_ERROR)
        OnOpenSSCPError(msg);
    else if (msg->type == FMI_T_PLU && msg->qualifier == FMI_Q_REQUEST)
        OnOpenPLURequest(msg);
    else if (msg->type == FMI_T_PLU && msg->qualifier == FMI_Q_CONFIRM)
        OnOpenPLUConfirm(msg, false);
    else
        Release(msg);
}

// An OK settles just the address pair and the LU name. The state stays CS_CONNECTING until
// OnSessionStatus sees an active PU or LU.
void CSnaSession::OnOpenSSCPResponse(FmiMessage* msg)
{
    SessionLog("Received Open (SSCP) Response OK");
    KeepPair(*msg, m_Sscp);
    HostLog("Dest Locality: %d    Dest Partner: %d    Dest Index: %d", msg->srcl, msg->srcp, msg->srci);
    std::memset(m_szLuName, 0, sizeof m_szLuName);
    // A full ten-byte name may have no zero among those ten bytes, so readers have to limit the
    // length, as OnSessionStatus does with strnlen.
    if (msg->first)
        std::memcpy(m_szLuName, msg->first->data + 1, 10);
    m_nActivatingRetries = 0;
    Release(msg);
}

void CSnaSession::OnOpenSSCPError(FmiMessage* msg)
{
    const std::uint16_t code = FmiGet16(msg->sense1);
    Release(msg); // every path below is done with it
    auto log = [](const char* text) { SessionLog(std::string("Open (SSCP) Error Response: ") + text); };
    switch (code) {
    case FMI_OPEN_RETRY:
        log("");
        // Counts 1 to 5 retry the same LU; the sixth such answer sets the count back to 0 and
        // moves on.
        if (++g_nOpenRetries <= 5)
            return RetryOpen("");
        g_nOpenRetries = 0;
        return TryNextLu(10113);
    case FMI_OPEN_NOT_VERIFIED:
        log("LU not verified (make sure LU is in Configured Users) (0x0053)");
        return TryNextLu(10140);
    case FMI_OPEN_ALREADY_OPEN:
        log("SSCP connection already open (0x0055)");
        return TryNextLu(10111);
    case FMI_OPEN_NO_FREE_LU:
        log("There's no free LU in the group (0x0057)");
        return GiveUp(10112);
    case FMI_OPEN_NO_CONTROL_BLOCK:
        log("No free session control block is available (0x0812)");
        return GiveUp(0);
    case FMI_OPEN_ACTIVATING:
    case FMI_OPEN_LINK_INACTIVE:
        log(code == FMI_OPEN_ACTIVATING ? "Connection is in the process of activating from another process (0x1009)"
                                        : "Link service is active, but connection is not active (0x100B)");
        // This count has to outlast the Open() that the timer brings about, which is why that
        // Open() keeps it. It returns to 0 on an SSCP OK, on a change of LU and once the limit is
        // passed.
        if (++m_nActivatingRetries <= kMaxActivatingRetries)
            return RetryOpen("");
        m_nActivatingRetries = 0;
        return TryNextLu(10113);
    default:
        log(""); // the attempt stays pending until the user disconnects
        return;
    }
}

void CSnaSession::RetryOpen(const char*)
{
    SessionLog("Retrying Open (SSCP) request...");
    StartConnectTimer();
}

void CSnaSession::EndAttempt()
{
    m_nConnectionState = CS_NOT_CONNECTED;
    Wnd.bConnecting = 0;
    Wnd.bDisconnecting = 0;
    RefreshPanes();
    if (ExitOnDisconnectApplies())
        UiSink().StartTimer(UiTarget::View, IDT_CLOSE, kDelayedCloseMs);
}

void CSnaSession::TryNextLu(unsigned message)
{
    // With one fixed LU there is no other to try, so the error is final.
    if (!Wnd.bAnyResource)
        return GiveUp(message);
    ErrorBox(message);
    // Taking the flag here ends this attempt without cancelling the next one.
    if (Wnd.bConnectCancelled) {
        Wnd.bConnectCancelled = 0;
        return EndAttempt();
    }
    // Starts behind the current LU so that the one that failed is not tried again. With five
    // entries and index 3 only entry 4 is left; if that is empty the attempt ends with 10141.
    for (int i = m_nLuIndex + 1; i < Wnd.nDisplayLUCount + Wnd.nPrinterLUCount; ++i)
        if (GetLUEntry(i)) {
            m_nLuIndex = i;
            m_nActivatingRetries = 0;
            return StartConnectTimer();
        }
    GiveUp(10141);
}

void CSnaSession::GiveUp(unsigned message)
{
    // A printer instance shows no box and does not disconnect here; it just ends the attempt. A
    // message of 0 means that there is no box to show.
    if (!Wnd.bPrinterInstance) {
        if (message)
            ErrorBox(message);
        DisconnectSession(true);
    }
    EndAttempt();
}

void CSnaSession::OnCloseSSCPResponse(FmiMessage* msg)
{
    Release(msg);
    SessionLog("Received Close (SSCP) Response OK");
    m_bCloseUnderWay = false;
    Wnd.nKeyboardLock = 0;
    CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
    m_nConnectionState = CS_NOT_CONNECTED;
    Wnd.bDisconnecting = 0;
    m_bActive = 0;
    CallPeer(Peers().ShowCursor, false);
    RefreshPanes();
    if (g_bNoActivity.exchange(false))
        InfoBox(10138);
    // Exiting takes precedence: a pending reconnect is considered only when the program is not
    // about to close.
    if (ExitOnDisconnectApplies()) {
        UiSink().StartTimer(UiTarget::View, IDT_CLOSE, kDelayedCloseMs);
    } else if (m_bAutoReconnectPending.exchange(false)) {
        SessionLog("Posting auto reconnect message");
        // Posted to the frame, so the new connection is not opened from inside the receive
        // routine.
        UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_CONNECT);
    }
}

// ---- the PLU session

void CSnaSession::OnOpenPLURequest(FmiMessage* msg)
{
    // Kept before answering, because both replies take their source index from this pair.
    KeepPair(*msg, m_Plu);
    SessionLog("Received Open (PLU) Request");
    const bool display = At(msg->first, 14) == 2;
    // True when the BIND and the configuration agree. Byte 14 = 2 with session type 2 compares
    // true with true and is accepted; byte 14 = 1 with type 3 compares false with false and is
    // accepted too, so the two printer types are not told apart here.
    if (display == !PrinterSession())
        return SendOpenPLUOK(msg);
    SessionLog(display ? "** ERROR **: Display session type specified in BIND, but printer session configured"
                       : "** ERROR **: Printer session type specified in BIND, but display session configured");
    SendOpenPLUError(msg);
}

void CSnaSession::SendOpenPLUOK(FmiMessage* msg)
{
    msg->qualifier = FMI_Q_RESPONSE_OK;
    FmiSwapAddresses(msg);
    msg->srci = GetPair(m_Plu).origin.i;
    // The reply needs an element to carry its data. If the request had none and none can be added,
    // no reply is sent.
    if (!msg->first && !Fmi().sbpibegt(msg)) {
        Release(msg);
        return;
    }
    FmiElement* e = msg->first;
    // The request's element goes back with its other bytes as received; bytes 21 to 25 are
    // rewritten and the end is set to take them in.
    e->endd = 25;
    e->data[21] = 0;
    e->data[22] = 0;
    e->data[23] = 1;
    e->data[24] = 0;
    e->data[25] = PrinterSession() ? 1 : 2;
    SessionLog("Sending Open (PLU) OK Response");
    SendFmiMessage(msg);
}

void CSnaSession::SendOpenPLUError(FmiMessage* msg)
{
    msg->qualifier = FMI_Q_ERROR;
    FmiPut16(msg->sense1, 0x0835);
    FmiPut16(msg->sense2, 0x0E00);
    FmiSwapAddresses(msg);
    msg->srci = GetPair(m_Plu).origin.i;
    // Unlike the OK, the error reply returns none of the request's data.
    TrimElements(msg);
    SessionLog("Sending Open (PLU) Error Response");
    SendFmiMessage(msg);
}

void CSnaSession::OnOpenPLUConfirm(FmiMessage* msg, bool playback)
{
    SessionLog("Received Open (PLU) Confirm");
    const FmiElement* e = msg->first;
    m_bChaining = At(e, FMI_CONFIRM_CHAINING) != 0;
    m_bBracketProtocol = At(e, FMI_CONFIRM_BRACKETS) != 0;
    // Only the value 1 starts the session between brackets; anything else, a missing field
    // included, starts it in bracket. m_bInitialBracket remembers the choice for a later CLEAR.
    const bool between = At(e, FMI_CONFIRM_BETWEEN_BRACKETS) == 1;
    m_bInitialBracket = !between;
    m_bInBracket = !between;
    // High byte first: 0x07 0x00 gives 1792. Two zero bytes give 0, which Send() takes as no known
    // limit.
    m_nMaxRuSize = std::uint16_t(At(e, FMI_CONFIRM_SEND_RU) << 8 | At(e, FMI_CONFIRM_SEND_RU + 1));
    m_nRecvRuSize = std::uint16_t(At(e, FMI_CONFIRM_RECV_RU) << 8 | At(e, FMI_CONFIRM_RECV_RU + 1));
    const int luType = At(e, FMI_CONFIRM_LU_TYPE);
    // Replaces the configured type, so PrinterSession() and ScsPrinterSession() follow the BIND
    // from here on.
    Wnd.nSessionType = std::int16_t(luType);
    HostLog("BIND: Session type: LU Type %d %s", luType, LuTypeName(luType));
    CallPeer(Peers().InvalidatePresentation);
    m_bScsJobOpen = false; // a job of an earlier session ended with its connection
    if (luType == 1)
        DataStreamHooks().LoadForm();
    // A size of 0 falls back to the default: the bytes 0, 0, 43, 80 give a basic screen of 24 by
    // 80 and an alternate one of 43 by 80.
    auto size = [e](int i, std::uint32_t fallback) {
        std::uint8_t v = At(e, std::size_t(FMI_CONFIRM_SIZES + i));
        return v ? std::uint32_t(v) : fallback;
    };
    m_nBasicRowSize = size(0, 24);
    m_nBasicColumnSize = size(1, 80);
    m_nAlternateRowSize = size(2, 24);
    m_nAlternateColumnSize = size(3, 80);
    HostLog("Session->m_nAlternateRowSize = %d, Session->m_nAlternateColumnSize = %d", int(m_nAlternateRowSize),
            int(m_nAlternateColumnSize));
    {
        // Held while the sizes change, so that painting under the same mutex does not meet a
        // half-resized screen.
        MutexLock screen(Wnd.hPaintMutex);
        PS.Resize(m_nBasicRowSize, m_nBasicColumnSize);
    }
    m_bCleared = false;
    m_nSessionState = SS_LU_LU;
    CallPeer(Peers().UpdateOIA, OIA_CONNECTION);
    if (!playback) {
        SessionTrace().SessionState(*this); // a trace plays back at the BIND's size
        Release(msg);
    }
}

void CSnaSession::OnClosePLURequest(FmiMessage* msg, bool playback)
{
    SessionLog(std::string("Received Close (PLU) Request: ") + CloseReasonName(msg->code));
    if (msg->code == 2) {
        m_nSessionState = SS_SSCP_LU;
        CallPeer(Peers().UpdateOIA, OIA_CONNECTION);
    }
    EndPLUSession(msg, playback);
}

void CSnaSession::EndPLUSession(FmiMessage* msg, bool playback)
{
    if (!playback) {
        // The request itself becomes the positive reply, so `msg` may not be used after the send.
        // In playback it is left untouched.
        TrimElements(msg);
        msg->qualifier = FMI_Q_RESPONSE_OK;
        msg->type = FMI_T_PLU;
        FmiSwapAddresses(msg);
        SendFmiMessage(msg);
    }
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Clear(false);
    }
    m_nSessionState = SS_NONE;
    CallPeer(Peers().UpdateOIA, OIA_CONNECTION);
}

// ---- inbound data

// The host-update lock, waited for until the session stops: a thread that ends the
// client (and joins this one) may hold it.
bool CSnaSession::LockHostUpdate() const
{
    // Polls with try_lock because a blocking wait could not notice m_bStopping. On false the lock
    // is not held and the caller must not unlock it.
    for (MutexHandle h = Wnd.hHostUpdateMutex; h && !h->try_lock();) {
        if (m_bStopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An SCS print job is a bracket: a chain that begins one ends the job before it, and the
// end of the bracket (STBETB) ends it. Without brackets the first chain begins the job. The
// caller holds the host-update lock.
void CSnaSession::InterpretRecord()
{
    if (!ScsPrinterSession()) {
        PS.Outbound_3270(m_RecvBuffer.data(), m_RecvBuffer.size(), m_bChainBeginsBracket, false);
        return;
    }
    if (m_bChainBeginsBracket)
        EndScsJob();
    // The third argument is true for the first chain of a job. A chain that begins a bracket has
    // just closed the old job, so it passes true; the next chain in that bracket finds the job
    // open and passes false.
    DataStreamHooks().DecodeSCSData(m_RecvBuffer.data(), m_RecvBuffer.size(), !m_bScsJobOpen, false);
    m_bScsJobOpen = true;
}

void CSnaSession::EndScsJob()
{
    // The end can be signalled twice, by STBETB and by the next bracket's first chain; the second
    // call finds no open job and does nothing.
    if (!m_bScsJobOpen)
        return;
    m_bScsJobOpen = false;
    HostLog("End of bracket, ending the print job");
    DataStreamHooks().DecodeSCSData(nullptr, 0, false, true);
}

void CSnaSession::OnInboundData(FmiMessage* msg, bool playback)
{
    if (PrinterSession() && Wnd.nPrinterTimeout > 0 && PrintJobState() == 2)
        UiSink().StartTimer(UiTarget::View, IDT_PRINTERTIMEOUT, unsigned(Wnd.nPrinterTimeout) * 1000u);
    // Each data message refreshes the pair of the session it belongs to, chosen by the current
    // state, so replies follow the latest addresses.
    KeepPair(*msg, m_nSessionState == SS_LU_LU ? m_Plu : m_Sscp);
    if (msg->flags & FMI_F_FIRST) {
        // a new chain: nothing of the last one (nor of a BID) is answered against it
        m_RecvBuffer.clear();
        m_bChainLatch = false;
        m_bChainTooLong = false;
        m_bChainBeginsBracket = false;
        m_nSenseCode = 0;
        m_nSenseInfo = 0;
    }
    // Latched: the flag on any RU of the chain still counts when the last one arrives.
    if (msg->flags & FMI_F_CHAIN_LATCH)
        m_bChainLatch = true;
    // Such a message is answered with the sense code held at that moment, and its data is not
    // added to the record.
    if (msg->flags & FMI_F_ANSWER) {
        if (!playback)
            SendResponse(msg);
        return;
    }
    if (msg->flags & FMI_F_BRACKET) // begin bracket, on the chain's first RU
        m_bChainBeginsBracket = true;
    for (const FmiElement* e = msg->first; e; e = e->next)
        if (e->endd >= e->startd && e->endd < FMI_ELEMENT_DATA) {
            // A chain that would pass kMaxRecord is marked but still followed to its last RU. It
            // is then dropped as a whole, since interpreting a record with a piece missing could
            // garble the screen or the print job.
            if (m_RecvBuffer.size() + (e->endd - e->startd + 1u) > kMaxRecord)
                m_bChainTooLong = true;
            else
                m_RecvBuffer.insert(m_RecvBuffer.end(), e->data + e->startd, e->data + e->endd + 1);
        }
    const bool last = (msg->flags & FMI_F_LAST) != 0;
    // Held to the end of the method, so the record, the response and any pending read are handled
    // as one host update. Failure means the session is stopping; the data is then given up.
    if (!LockHostUpdate()) {
        if (!playback)
            Release(msg);
        return;
    }
    if (last && m_bChainTooLong) {
        SessionLog("** ERROR ** Chain longer than the record buffer, dropped");
        m_nSenseCode = 0x1002;
    } else if (last) {
        InterpretRecord();
    }
    // a sense code is answered at the end of its chain
    if (msg->qualifier == FMI_Q_SSCP_LU || (last && m_nSenseCode != 0)) {
        // SSCP data is answered message by message, LU-LU data only when a chain ends with a sense
        // code. The send gives the message away, so nothing below may read it.
        if (!playback)
            SendResponse(msg);
        if (Wnd.nKeyboardLock != 0 && !ScsPrinterSession())
            UnlockKeyboard();
    } else if (!playback) {
        Release(msg);
    }
    if (m_nSessionState != SS_LU_LU) {
        m_nReadState = RS_NONE;
        UnlockKeyboard();
    } else if (last) {
        // Done after the response, so the host gets the answer to its chain before the data it
        // asked to read.
        PS.AnswerPendingRead();
        if (m_bChainLatch && m_nReadState != RS_RPQ_OUTSTANDING)
            m_nReadState = RS_NONE;
    }
    if (m_nReadState == RS_NONE)
        CallPeer(Peers().OnHostUpdate);
    Wnd.hHostUpdateMutex->unlock();
}

// Turns the received message into its own response. The sense members decide the kind: 0 gives a
// positive one, and 0x1002, as set for a chain that is too long, a negative one.
void CSnaSession::SendResponse(FmiMessage* msg)
{
    TrimElements(msg);
    msg->msgtype = FMI_STATUS_CONTROL;
    FmiSwapAddresses(msg);
    msg->qualifier = FMI_Q_SC_RESPONSE;
    const bool negative = m_nSenseCode != 0;
    msg->type = negative ? FMI_T_NEGATIVE : FMI_T_POSITIVE;
    FmiPut16(msg->sense1, std::uint16_t(negative ? m_nSenseCode : 0));
    FmiPut16(msg->sense2, std::uint16_t(negative ? m_nSenseInfo : 0));
    SendFmiMessage(msg);
}

// ---- outbound data

bool CSnaSession::SendRu(const std::uint8_t* data, std::size_t length, std::uint8_t qualifier, std::uint8_t flags,
                         const Pair& pair, std::size_t recordOffset)
{
    const std::size_t maxRu = m_nMaxRuSize;
    // An element never carries more than one RU's worth; a maximum of 0 leaves just the element's
    // own limit.
    const std::size_t perElement = std::min<std::size_t>(FMI_RU_PER_ELEMENT, maxRu ? maxRu : FMI_RU_PER_ELEMENT);
    // Rounds up: 600 bytes at 256 per element need (600 + 255) / 256 = 3 elements, which carry
    // 256, 256 and 88 bytes.
    FmiMessage* msg = Fmi().sepdbubl(std::uint32_t((length + perElement - 1) / perElement));
    if (!msg)
        return false;
    msg->msgtype = FMI_DATA;
    SetAddress(msg, pair);
    msg->qualifier = qualifier;
    msg->flags = flags;
    NextSeq(msg);
    std::size_t done = 0;
    for (FmiElement* e = msg->first; e; e = e->next) {
        std::size_t n = std::min(perElement, length - done);
        std::memcpy(e->data + FMI_RU_START, data + done, n);
        e->startd = FMI_RU_START;
        e->endd = std::uint16_t(FMI_RU_START + n - 1);
        done += n;
    }
    // The offset tells the trace where this RU lies in the record, so that hidden fields in a
    // later RU are masked at the right place.
    SendFmiMessage(msg, recordOffset);
    return true;
}

bool CSnaSession::Send(const std::uint8_t* data, std::size_t length)
{
    // Playback has no partner; success is reported so that callers carry on as in a live session.
    if (m_bPlaybackOnly)
        return true;
    if (!FmiBinding().Bound() || !m_bInitialized)
        return false;
    if (m_nSessionState != SS_LU_LU)
        return SendRu(data, length, FMI_Q_SSCP_LU, 0x62, GetPair(m_Sscp), 0);
    // Copied once, so that every RU of the record goes to the same partner even if the receive
    // routine stores a new pair meanwhile.
    const Pair plu = GetPair(m_Plu);
    // an RU size of 0 (none known) sends the whole record as one RU
    const std::size_t maxRu = m_nMaxRuSize;
    const std::size_t ruSize = maxRu ? maxRu : std::max<std::size_t>(length, 1);
    const bool chained = length > ruSize; // several RUs always carry the chain flags
    std::size_t done = 0;
    do {
        // With an RU size of 1024 a record of 2500 bytes goes out as 1024, 1024 and 452: the first
        // carries FIRST, the second no chain flag, the third LAST and CHAIN_LATCH. A record that
        // fits one RU gets all three when chaining is on.
        const std::size_t n = std::min(ruSize, length - done);
        std::uint8_t flags = 0;
        if (m_bChaining || chained) {
            flags |= done == 0 ? FMI_F_FIRST : 0;
            flags |= done + n >= length ? FMI_F_LAST | FMI_F_CHAIN_LATCH : 0;
        }
        // Setting m_bInBracket at once keeps the flag to the first RU; later RUs and records stay
        // in that bracket until STBETB or a CLEAR.
        if (m_bBracketProtocol && !m_bInBracket) {
            flags |= FMI_F_BRACKET;
            m_bInBracket = 1;
        }
        if (!SendRu(data + done, n, FMI_Q_LU_LU, flags, plu, done))
            return false;
        done += n;
    } while (done < length);
    return true;
}

// Uses the SSCP pair during an LU-LU session too, and asks for a response with rqr = 1. A negative
// one is logged by OnStatusControl.
bool CSnaSession::Attn()
{
    FmiMessage* msg = FmiBinding().Bound() ? Fmi().sepdbubl(0) : nullptr;
    if (!msg)
        return false;
    msg->msgtype = FMI_STATUS_CONTROL;
    SetAddress(msg, GetPair(m_Sscp));
    msg->qualifier = FMI_Q_SC_REQUEST;
    msg->type = 1;
    msg->code = FMI_SC_SIGNAL;
    msg->subcode = 0x01;
    msg->info1 = 0x60;
    msg->info2 = 0x00;
    msg->rqr = 1;
    msg->reserved = 0;
    NextSeq(msg);
    SendFmiMessage(msg);
    return true;
}

// ---- status control and session status

void CSnaSession::OnStatusControl(FmiMessage* msg)
{
    if (msg->qualifier == FMI_Q_SC_RESPONSE) {
        if (msg->type == FMI_T_NEGATIVE) {
            HostLog("Negative status-control response: 0x%04X 0x%04X", FmiGet16(msg->sense1), FmiGet16(msg->sense2));
            LogFmiReturnCode(FmiGet16(msg->sense1), FmiGet16(msg->sense2));
        }
        Release(msg);
    } else if (msg->qualifier == FMI_Q_SC_REQUEST && msg->type == 1) {
        OnStatusControlRequest(msg);
    } else if (msg->qualifier == FMI_Q_SC_STATUS) {
        OnSessionStatus(msg);
    } else {
        Release(msg);
    }
}

void CSnaSession::OnStatusControlRequest(FmiMessage* msg)
{
    // Cleared first, so that the acknowledgement reports on this request and not on earlier data.
    m_nSenseCode = 0;
    m_nSenseInfo = 0;
    const char* name = StatusControlName(msg->code);
    SessionLog(name ? std::string(name) + " received" : "Unknown Status Control Request message received");
    switch (msg->code) {
    case 0x01: // CLEAR
        m_bCleared = true;
        // Back to the bracket state the confirm gave, whatever has happened since.
        m_bInBracket = m_bInitialBracket;
        break;
    case 0x02: // SDT
        m_bCleared = false;
        break;
    case FMI_SC_SIGNAL:
        if (FmiGet16(msg->sense1) == 1) {
            SessionLog("SIGNAL received (ctlnumb1 == 1)");
            // The received message is reused as an LU-LU data message without elements: new
            // addresses, flags and sequence number.
            TrimElements(msg);
            msg->msgtype = FMI_DATA;
            SetAddress(msg, GetPair(m_Plu));
            msg->qualifier = FMI_Q_LU_LU;
            msg->flags = 0x62;
            NextSeq(msg);
            SendFmiMessage(msg);
            return; // sent: neither acknowledged nor released here
        }
        break;
    case 0x14: // BID
        // Between brackets the BID is accepted: the host now owns the bracket and the keyboard is
        // locked. In bracket it is refused with 0x0813. With neither bracket nor protocol nothing
        // changes and the sense code stays 0.
        if (m_bBracketProtocol && !m_bInBracket) {
            m_bInBracket = 1;
            Wnd.nKeyboardLock = 6;
            CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
        } else if (m_bInBracket) {
            m_nSenseCode = 0x0813;
            SessionLog("**ERROR**  Already in bracket, setting sense code to: 0x0813");
        }
        break;
    default:
        break;
    }
    // Just a request that asks for a response gets one, so a refused BID with another rqr value
    // leaves its sense code unsent.
    if (msg->rqr == 1)
        SendAck(msg);
    else
        Release(msg);
}

void CSnaSession::SendAck(FmiMessage* msg)
{
    const char* name = StatusControlName(msg->code);
    // The request goes back with its code and elements in place; SendResponse, by contrast, strips
    // them.
    FmiSwapAddresses(msg);
    msg->qualifier = FMI_Q_SC_REQUEST;
    const bool negative = m_nSenseCode != 0;
    msg->type = negative ? FMI_T_NEGATIVE : FMI_T_POSITIVE;
    FmiPut16(msg->sense1, std::uint16_t(negative ? m_nSenseCode : 0));
    FmiPut16(msg->sense2, std::uint16_t(negative ? m_nSenseInfo : 0));
    msg->flags = 0;
    HostLog(negative ? "Sending ACKNEG1 (-RSP) to %s" : "Sending ACKPOS (+RSP) to %s", name ? name : "(unknown)");
    SendFmiMessage(msg);
}

void CSnaSession::OnSessionStatus(FmiMessage* msg)
{
    // Copied because the message is released before the status is handled.
    const std::uint8_t code = msg->code, subcode = msg->subcode;
    Release(msg);
    auto connected = [this] {
        m_bActive = 1;
        m_nCommCheckCode = 0;
        // The exchange tells a real change from a repeated status, so the trace gets one state
        // record per connection.
        if (m_nConnectionState.exchange(CS_CONNECTED) != CS_CONNECTED)
            SessionTrace().SessionState(*this); // a trace started before connecting

        SetStatusText(10901, std::string(m_szLuName, strnlen(m_szLuName, 10)));
        CallPeer(Peers().UpdateOIA, OIA_CONNECTION | OIA_INPUT_INHIBIT);
        RefreshPanes();
    };
    switch (code) {
    case FMI_SS_PU:
        if (subcode == FMI_SS_PUACT) {
            SessionLog("Received STPUACT session status");
            m_nSessionState = SS_PU_ACTIVE;
            connected();
        } else if (subcode == FMI_SS_PUINAC) {
            SessionLog("Received STPUINAC session status");
            m_nCommCheckCode = 510;
            CallPeer(Peers().UpdateOIA, OIA_CONNECTION | OIA_INPUT_INHIBIT);
        } else if (subcode == FMI_SS_LUINAC) {
            SessionLog("Received STLUINAC session status");
        }
        break;
    case FMI_SS_LINERR:
        HostLog("Received STLINERR session status, session qualifer: 0x%.2X", subcode);
        OnLineError(subcode);
        break;
    case FMI_SS_LUACT:
    case FMI_SS_LUREAC:
        SessionLog(code == FMI_SS_LUACT ? "Received STLUACT session status" : "Received STLUREAC session status");
        m_nSessionState = SS_LU_ACTIVE;
        Wnd.bConnecting = 0;
        connected();
        // Not run for LUREAC, so an LU that is merely reactivated does not start the macro a
        // second time.
        if (code == FMI_SS_LUACT)
            CallPeer(Peers().StartAutoMacro);
        break;
    case FMI_SS_BETB:
        SessionLog("Received STBETB session status");
        m_bInBracket = 0;
        // Ending the job runs the SCS decoder, which needs the host-update lock. If the session is
        // stopping the lock is not obtained and the job is left as it is.
        if (m_bScsJobOpen && LockHostUpdate()) {
            EndScsJob();
            Wnd.hHostUpdateMutex->unlock();
        }
        m_nReadState = RS_NONE;
        if (Wnd.nKeyboardLock != 0)
            UnlockKeyboard();
        break;
    default:
        break;
    }
}

void CSnaSession::OnLineError(std::uint8_t qualifier)
{
    // This qualifier sets the communication check and leaves the session standing.
    if (qualifier == 0x14) {
        m_nCommCheckCode = 510;
        return;
    }
    // With no connection to end, or the loss already noted, just the screen is cleared; this
    // avoids a second disconnect and box.
    if (g_bLinkLost || m_nConnectionState != CS_CONNECTED) {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Clear(false);
        return;
    }
    g_bLinkLost = true;
    if (Wnd.bPrinterInstance)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    DisconnectSession(true);
    if (!Wnd.bPrinterInstance && !Wnd.bAutoReconnect)
        InfoBox(10139);
    // Only noted here. OnCloseSSCPResponse posts the connect command once the close has been
    // answered.
    if (Wnd.bAutoReconnect)
        m_bAutoReconnectPending = true;
}

// ---- playback and traces

// One FMI message of a trace, relinked in place: the confirm, a PLU close or data are
// interpreted; nothing is sent or released.
void CSnaSession::ProcessReceivedData(const std::uint8_t* data, std::size_t length)
{
    // The element count is read from the header, so anything shorter is ignored.
    if (length < FMI_HEADER_SIZE)
        return;
    // Sized once, for at most 255 elements, and not resized afterwards: the list links point into
    // this vector. It belongs to this call, which is why the handlers are told not to release the
    // message.
    std::vector<FmiElement> elements(data[4]);
    FmiMessage msg{};
    // Linked from the back, so that the list runs in order: with three elements 2, 1 and 0 are put
    // in front in turn and `first` ends at element 0.
    for (std::size_t i = elements.size(); i-- > 0;) {
        elements[i].next = msg.first;
        msg.first = &elements[i];
    }
    msg.nelem = data[4];
    if (!FmiReadSerialized(data, length, &msg))
        return;
    if (msg.msgtype == FMI_OPEN && msg.type == FMI_T_PLU && msg.qualifier == FMI_Q_CONFIRM)
        OnOpenPLUConfirm(&msg, true);
    else if (msg.msgtype == FMI_CLOSE && msg.qualifier == FMI_Q_REQUEST)
        OnClosePLURequest(&msg, true);
    else if (msg.msgtype == FMI_DATA)
        OnInboundData(&msg, true);
}

void CSnaSession::TraceSessionInfo()
{
    if (m_nConnectionState != CS_CONNECTED)
        return;
    std::uint8_t info[2];
    const int index = m_nLuIndex;
    // 0xFFFF marks an index without an LU entry. The two bytes are copied as they lie in memory,
    // in the machine's byte order.
    std::uint16_t value = GetLUEntry(index) ? std::uint16_t(index) : 0xFFFF;
    std::memcpy(info, &value, sizeof value);
    SessionTrace().SessionInfo(info, sizeof info);
}

void InstallSnaPeers()
{
    Peers().LoadFmiInterface = LoadFmiInterface;
    Peers().CreateSnaSession = [] { return static_cast<CSession*>(new CSnaSession); };
    Peers().CreateSnaPlaybackSession = [] {
        auto* session = new CSnaSession;
        // Marked before the pointer is handed out, so that no caller gets an unmarked playback
        // session.
        session->PlaybackOnly();
        return static_cast<CSession*>(session);
    };
}
