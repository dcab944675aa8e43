/*
 * Carries one LU's session over a TN3270E connection. An Open (SSCP) request starts a connection
 * thread, which connects, reads the socket and feeds the protocol object; the On methods turn what
 * the protocol reports into messages for the sink. Data from the emulator is gathered into whole
 * chains and sent as telnet records. m_StateLock covers the session's state, m_ProtoLock the
 * protocol object while it is reset or fed, and m_SendLock the socket during a send. Chains
 * delivered to the emulator wait in m_Pending until a response for them goes to the server.
 */
#include "snaclient/tn3270e_link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace snaclient {

using namespace telnet;

CTn3270eLink::CTn3270eLink(ILinkSink& sink, const LuConfig& config, std::size_t slot)
    : CLuLink(sink, config, slot), m_Protocol(*this)
{
}

// The connection thread uses this object, so it must be joined before the members go.
CTn3270eLink::~CTn3270eLink() { Stop(); }

std::uint16_t CTn3270eLink::OpenErrorForReject(std::uint8_t reason)
{
    switch (reason) {
    case 1: // DEVICE-IN-USE
        return FMI_OPEN_ALREADY_OPEN;
    case 0: // CONN-PARTNER
    case 2: // INV-ASSOCIATE
    case 3: // INV-NAME
        return FMI_OPEN_NOT_VERIFIED;
    default: // type errors, unknown errors, unsupported requests: no other LU helps
        return FMI_OPEN_NO_FREE_LU;
    }
}

// A BIND codes an RU size as a mantissa in the high four bits and a power of two in the low four:
// 0x87 is 8 * 128 = 1024, 0xF8 is 15 * 256 = 3840. With the top bit clear no size is given and the
// result is 0, which DeliverChain takes as no splitting.
std::uint16_t CTn3270eLink::RuSize(std::uint8_t code)
{
    if (!(code & 0x80))
        return 0;
    return std::uint16_t((code >> 4) << (code & 0x0F));
}

std::uint8_t CTn3270eLink::FunctionsFor(bool printer)
{
    // Bit n of the mask asks for the function numbered n.
    std::uint8_t mask = (1u << FN_BIND_IMAGE) | (1u << FN_RESPONSES) | (1u << FN_SYSREQ);
    if (printer)
        mask |= (1u << FN_SCS_CTL_CODES) | (1u << FN_DATA_STREAM_CTL);
    return mask;
}

Bytes CTn3270eLink::ConfirmBytes(const BindImage& bind)
{
    Bytes c(FMI_CONFIRM_LENGTH, 0);
    const Bytes& b = bind.image;
    // The indexes used below are the byte offsets of the BIND itself. Bytes past the end of a
    // short image read as 0, so with no image chaining, brackets and both RU sizes come out as 0.
    auto at = [&b](std::size_t i) -> std::uint8_t { return i < b.size() ? b[i] : 0; };
    c[FMI_CONFIRM_CHAINING] = (at(5) & 0x80) ? 1 : 0;     // the secondary sends multi-RU chains
    c[FMI_CONFIRM_BRACKETS] = (at(6) & 0x20) ? 1 : 0;     // brackets used
    c[FMI_CONFIRM_BETWEEN_BRACKETS] = 1;
    FmiPut16(c.data() + FMI_CONFIRM_SEND_RU, RuSize(at(10)));
    FmiPut16(c.data() + FMI_CONFIRM_RECV_RU, RuSize(at(11)));
    c[FMI_CONFIRM_LU_TYPE] = bind.luType;
    c[FMI_CONFIRM_SIZES + 0] = std::uint8_t(bind.basicRows);
    c[FMI_CONFIRM_SIZES + 1] = std::uint8_t(bind.basicCols);
    c[FMI_CONFIRM_SIZES + 2] = std::uint8_t(bind.alternateRows);
    c[FMI_CONFIRM_SIZES + 3] = std::uint8_t(bind.alternateCols);
    return c;
}

// ---- from the emulator

void CTn3270eLink::FromEmulator(FmiMessage* msg)
{
    // Frees the message on every path but the close, which hands it on as its own response.
    std::unique_ptr<FmiMessage, int32_t (*)(FmiMessage*)> owned(msg, sepdburl);
    switch (msg->msgtype) {
    case FMI_OPEN:
        if (msg->qualifier == FMI_Q_REQUEST && msg->type == FMI_T_SSCP) {
            {
                // The address must be stored before Connect starts the thread, since every message
                // to the emulator is addressed with it.
                std::lock_guard<std::mutex> lock(m_StateLock);
                m_EmuL = msg->srcl;
                m_EmuP = msg->srcp;
                m_EmuI = msg->srci;
            }
            Connect();
        } else if (msg->qualifier == FMI_Q_RESPONSE_OK && msg->type == FMI_T_PLU) {
            SendConfirm();
        }
        break;
    case FMI_CLOSE:
        if (msg->qualifier == FMI_Q_REQUEST && msg->type == FMI_T_SSCP) {
            // Joining the connection thread first means it can deliver nothing after the close
            // response.
            Disconnect();
            msg->qualifier = FMI_Q_RESPONSE_OK;
            FmiSwapAddresses(msg);
            m_Sink.Deliver(owned.release(), {});
        }
        break;
    case FMI_DATA:
        OnEmulatorData(msg);
        break;
    case FMI_STATUS_CONTROL:
        if (msg->qualifier == FMI_Q_SC_RESPONSE)
            OnEmulatorResponse(*msg);
        else if (msg->qualifier == FMI_Q_SC_REQUEST && msg->code == FMI_SC_SIGNAL)
            SendBytes({IAC, IP});
        break;
    default:
        break;
    }
}

// Gathers the RUs of a chain in m_Outbound and sends them as one record when the chain is
// complete. FIRST drops whatever an unfinished chain left behind.
void CTn3270eLink::OnEmulatorData(FmiMessage* msg)
{
    std::vector<std::uint8_t> record;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        if (msg->flags & FMI_F_FIRST)
            m_Outbound.clear();
        auto data = MessageData(*msg);
        m_Outbound.insert(m_Outbound.end(), data.begin(), data.end());
        // A message with neither flag is a middle RU inside a chain, but a whole record outside
        // one. So FIRST, none, LAST sends once, at the LAST, and a lone unflagged message is sent
        // at once.
        bool whole = (msg->flags & FMI_F_LAST) || (!(msg->flags & FMI_F_FIRST) && !m_bInChain);
        m_bInChain = !whole;
        // The local record is empty, so the swap also leaves m_Outbound empty for the next chain.
        if (whole)
            record.swap(m_Outbound);
        else
            return;
    }
    SendRecord(record, msg->qualifier == FMI_Q_SSCP_LU);
}

// Answers the oldest pending chain. Taking its entry out is what keeps AfterChain from sending a
// second response for it; with nothing pending the response is dropped.
void CTn3270eLink::OnEmulatorResponse(const FmiMessage& msg)
{
    Bytes rsp;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        if (m_Pending.empty())
            return;
        PendingResponse p = m_Pending.front();
        m_Pending.pop_front();
        std::uint32_t sense = msg.type == FMI_T_NEGATIVE ? std::uint32_t(FmiGet16(msg.sense1)) : 0;
        // Sense 0 is what a positive response passes on, so a negative one without a sense code
        // needs a nonzero value.
        if (msg.type == FMI_T_NEGATIVE && sense == 0)
            sense = 0x1003;
        rsp = CTn3270Protocol::BuildResponseFor(p.seq, p.flag, sense);
    }
    if (!rsp.empty())
        SendBytes(rsp);
}

void CTn3270eLink::SendConfirm()
{
    Bytes confirm;
    FmiMessage* m = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        confirm = ConfirmBytes(m_Bind);
        m = NewTo(m_EmuL, m_EmuP, m_EmuI, true, FMI_OPEN, 0);
    }
    if (!m)
        return;
    m->qualifier = FMI_Q_CONFIRM;
    m->type = FMI_T_PLU;
    // Data starts at index 0, not at the usual 13, so the FMI_CONFIRM_ offsets are also the
    // element's data indexes. The 50 bytes fit one element.
    if (!AppendData(m, confirm.data(), confirm.size(), 0, FMI_ELEMENT_DATA)) {
        sepdburl(m);
        return;
    }
    m_Sink.Deliver(m, {});
}

void CTn3270eLink::SendRecord(const std::vector<std::uint8_t>& data, bool sscp)
{
    Tn3270FrameState state;
    {
        std::lock_guard<std::mutex> lock(m_ProtoLock);
        state = m_Protocol.FrameState();
    }
    // The frame follows the flow of this message, not the state the protocol is in now: 3 is
    // SSCP-LU, 4 is LU-LU. Only the local copy is changed.
    state.sessionState = sscp ? 3 : 4;
    state.bNvtMode = false;
    SendBytes(CTn3270Protocol::FrameRecord(state, data.data(), data.size()));
}

void CTn3270eLink::SendBytes(const Bytes& bytes)
{
    // Held for the whole buffer, since send may take only part of it and another thread's bytes
    // must not land in the middle of a record. It also keeps ThreadProc from closing the
    // descriptor during a send.
    std::lock_guard<std::mutex> lock(m_SendLock);
    int fd = m_Socket.load();
    // Without a connection the descriptor is -1 and the bytes are dropped.
    for (std::size_t done = 0; fd >= 0 && done < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the connection thread sees the failure and reports it
        done += std::size_t(n);
    }
}

// ---- the connection

void CTn3270eLink::Connect()
{
    // The previous thread must have ended before the protocol and the session state are reset for
    // a new one.
    Disconnect();
    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->host = m_Config.host;
    attempt->port = m_Config.port;
    attempt->bNumericHost = IsNumericHost(m_Config.host);
    Tn3270Settings settings;
    settings.bTN3270E = true;
    settings.bResponses = true;
    settings.bPrinter = m_Config.bPrinter;
    settings.modelName = CTn3270Protocol::ModelNameOf(m_Config.bPrinter ? "IBM-3287-1" : "IBM-3278-" + m_Config.model);
    settings.deviceName = m_Config.deviceName.empty() ? m_Config.name : m_Config.deviceName;
    settings.functions = FunctionsFor(m_Config.bPrinter);
    {
        std::lock_guard<std::mutex> lock(m_ProtoLock);
        m_Protocol.Reset(settings);
    }
    std::lock_guard<std::mutex> lock(m_StateLock);
    m_bOpenAnswered = m_bBound = m_bClosing = m_bInChain = false;
    m_Pending.clear();
    m_Outbound.clear();
    m_LuName = settings.deviceName;
    m_Attempt = attempt;
    // Disconnect has left the wake signal set; uncleared, it would end the new thread's read loop
    // at once.
    m_Wake.Clear();
    // The thread holds its own reference to the attempt, so the attempt outlives a later change of
    // m_Attempt.
    m_Thread = std::thread([this, attempt] { ThreadProc(attempt); });
}

// Ends the connection thread in whichever stage it is: the cancel reaches a connect in progress,
// the wake signal a poll. It must not run on the connection thread, which would then join itself.
void CTn3270eLink::Disconnect()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        m_bClosing = true;
        if (m_Attempt)
            CancelConnectAttempt(*m_Attempt);
        // Taken out under the lock but joined after it, because ThreadProc needs m_StateLock to
        // finish. A second call finds no thread and does nothing.
        thread.swap(m_Thread);
    }
    m_Wake.Signal();
    if (thread.joinable())
        thread.join();
}

void CTn3270eLink::Stop() { Disconnect(); }

// The connection thread: connects, reads until the socket, the protocol or a wake signal ends the
// loop, then reports the loss unless the end was asked for.
void CTn3270eLink::ThreadProc(std::shared_ptr<ConnectAttempt> attempt)
{
    RunConnectAttempt(attempt);
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(attempt->lock);
        if (attempt->nError == 0 && !attempt->bCancelled) {
            fd = attempt->fd;
            // The descriptor changes owner here, so that it is closed once, by this thread.
            attempt->fd = -1;
        }
    }
    if (fd >= 0) {
        m_Socket.store(fd);
        std::uint8_t buf[4096];
        for (;;) {
            // Built anew on each pass, so revents is 0 after an interrupted poll and the loop
            // simply goes round again.
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_Wake.ReadFd(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents)
                break;
            if (!fds[0].revents)
                continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            std::lock_guard<std::mutex> lock(m_ProtoLock);
            if (!m_Protocol.Receive(buf, std::size_t(n)))
                break;
        }
        {
            // Waits for a send in progress and hides the descriptor before it is closed; otherwise
            // a sender could write to a number the system has already given to another file.
            std::lock_guard<std::mutex> lock(m_SendLock);
            m_Socket.store(-1);
        }
        ::close(fd);
    }
    bool closing, answered;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        closing = m_bClosing;
        answered = m_bOpenAnswered;
        m_bOpenAnswered = false;
    }
    // Set by Disconnect, and by OnDeviceTypeRejected, which has already delivered its own error.
    if (closing)
        return;
    // Once the open was answered, the loss is a line error on a working session; when no
    // connection came about, it is the answer to the open itself.
    if (answered)
        DeliverStatus(FMI_SS_LINERR, 0);
    else if (fd < 0)
        DeliverOpenError(FMI_OPEN_NO_FREE_LU); // no server to carry the LU
}

// ---- to the emulator

void CTn3270eLink::DeliverOpenError(std::uint16_t code)
{
    FmiMessage* m;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        m = NewTo(m_EmuL, m_EmuP, m_EmuI, false, FMI_OPEN, 0);
    }
    if (!m)
        return;
    m->qualifier = FMI_Q_ERROR;
    m->type = FMI_T_SSCP;
    FmiPut16(m->sense1, code);
    m_Sink.Deliver(m, {});
}

void CTn3270eLink::DeliverStatus(std::uint8_t code, std::uint8_t subcode)
{
    FmiMessage* m;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        m = NewTo(m_EmuL, m_EmuP, m_EmuI, false, FMI_STATUS_CONTROL, 0);
    }
    if (!m)
        return;
    m->qualifier = FMI_Q_SC_STATUS;
    m->code = code;
    m->subcode = subcode;
    m_Sink.Deliver(m, {});
}

void CTn3270eLink::OnDeviceName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_StateLock);
    // An empty name leaves the one asked for in Connect to be reported in the open response.
    if (!name.empty())
        m_LuName = name;
}

void CTn3270eLink::OnDeviceTypeRejected(std::uint8_t reason)
{
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        m_bClosing = true; // the open error below says it all
    }
    DeliverOpenError(OpenErrorForReject(reason));
}

void CTn3270eLink::OnSessionState(std::uint32_t state)
{
    FmiMessage* m = nullptr;
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        // the first 3270 state, SSCP-LU or (a server that settled the functions with a
        // request of its own goes there straight) LU-LU, answers the open
        if ((state == 3 || state == 4) && !m_bOpenAnswered) {
            m_bOpenAnswered = opened = true;
            m = NewTo(m_EmuL, m_EmuP, m_EmuI, false, FMI_OPEN, 1);
            if (m) {
                m->qualifier = FMI_Q_RESPONSE_OK;
                m->type = FMI_T_SSCP;
                // The name fills data bytes 1 to 10, padded with blanks: a name of 4 characters is
                // followed by 6 blanks, and one over 10 is cut.
                std::memset(m->first->data + 1, ' ', 10);
                std::memcpy(m->first->data + 1, m_LuName.data(), std::min<std::size_t>(m_LuName.size(), 10));
                m->first->startd = 1;
                m->first->endd = 10;
            }
        } else if (state == 3 && m_bBound) {
            // Falling back to SSCP-LU while bound means the LU-LU session has ended, so the
            // emulator gets one Close (PLU) request; clearing the flag keeps a repeated state 3
            // from sending another.
            m_bBound = false;
            m = NewTo(m_EmuL, m_EmuP, m_EmuI, true, FMI_CLOSE, 0);
            if (m) {
                m->qualifier = FMI_Q_REQUEST;
                m->type = FMI_T_PLU;
                m->code = FMI_CL_NORMAL;
            }
        }
    }
    if (m)
        m_Sink.Deliver(m, {});
    // Only after the open response, so the emulator sees its open answered before the status.
    // DeliverStatus takes m_StateLock itself, so these calls must stay outside the block above.
    if (opened) {
        DeliverStatus(FMI_SS_PU, FMI_SS_PUACT);
        DeliverStatus(FMI_SS_LUACT, 0);
    }
}

void CTn3270eLink::OnBindImage(const BindImage& bind)
{
    FmiMessage* m;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        // Kept for SendConfirm, which runs when the emulator accepts this open, and for the RU
        // size in DeliverChain.
        m_Bind = bind;
        m_bBound = true;
        m = NewTo(m_EmuL, m_EmuP, m_EmuI, true, FMI_OPEN, 0);
    }
    if (!m)
        return;
    m->qualifier = FMI_Q_REQUEST;
    m->type = FMI_T_PLU;
    // Capped at the 269 bytes of one element. The image starts at data index 0, so BIND offsets
    // and data indexes agree.
    std::size_t n = std::min<std::size_t>(bind.image.size(), FMI_ELEMENT_DATA);
    if (!AppendData(m, bind.image.data(), n, 0, FMI_ELEMENT_DATA)) {
        sepdburl(m);
        return;
    }
    m_Sink.Deliver(m, {});
}

void CTn3270eLink::OnRecord(const Tn3270Record& record)
{
    bool sscp = record.dataType == TN_HEADER_SSCP_LU_DATA;
    // Only SSCP-LU, 3270 and SCS data become chains; records of other types end here.
    if (!sscp && record.dataType != TN_HEADER_3270_DATA && record.dataType != TN_HEADER_SCS_DATA)
        return;
    DeliverChain(record.data, record.length, sscp);
}

// Splits a record into RUs of the bound size and delivers them as one chain. With 1024-byte RUs,
// 2500 bytes become 1024 with FIRST, 1024 with no flag and 452 with LAST.
void CTn3270eLink::DeliverChain(const std::uint8_t* data, std::size_t length, bool sscp)
{
    std::uint64_t id;
    std::size_t ruSize;
    std::vector<FmiMessage*> rus;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        id = m_nNextChain++;
        // The response is built later, when the protocol may be on another record, so the sequence
        // number and response flag are saved now. The id lets AfterChain recognise its own entry.
        m_Pending.push_back({id, m_Protocol.SeqNumber(), m_Protocol.ResponseFlag()});
        ruSize = sscp ? 0 : RuSize(m_Bind.image.size() > 11 ? m_Bind.image[11] : 0);
        // With no size given, or on the SSCP flow, the record goes as one RU. The minimum of 1
        // keeps the step of the loop above zero for an empty record.
        if (ruSize == 0)
            ruSize = std::max<std::size_t>(length, 1);
        // The second condition lets an empty record through once, as a single RU without data
        // bearing both FIRST and LAST.
        for (std::size_t done = 0; done < length || rus.empty(); done += ruSize) {
            FmiMessage* m = NewTo(m_EmuL, m_EmuP, m_EmuI, !sscp, FMI_DATA, 0);
            std::size_t n = std::min(ruSize, length - std::min(done, length));
            if (!m || !AppendData(m, data + done, n)) {
                if (m)
                    sepdburl(m);
                break;
            }
            m->qualifier = sscp ? FMI_Q_SSCP_LU : FMI_Q_LU_LU;
            m->flags = std::uint8_t((done == 0 ? FMI_F_FIRST : 0) | (done + ruSize >= length ? FMI_F_LAST : 0));
            rus.push_back(m);
            if (n == 0)
                break;
        }
    }
    for (std::size_t i = 0; i < rus.size(); ++i) {
        std::function<void()> after;
        // Only the last RU carries the callback, so the automatic response waits until the receive
        // routine has returned for the whole chain.
        if (i + 1 == rus.size())
            after = [this, id] { AfterChain(id); };
        m_Sink.Deliver(rus[i], std::move(after));
    }
}

// Sends the positive response for a chain the emulator did not answer itself. An answer given
// earlier has removed the entry, so the front is then missing or has another id.
void CTn3270eLink::AfterChain(std::uint64_t id)
{
    Bytes rsp;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        if (m_Pending.empty() || m_Pending.front().id != id)
            return; // the session answered it
        PendingResponse p = m_Pending.front();
        m_Pending.pop_front();
        rsp = CTn3270Protocol::BuildResponseFor(p.seq, p.flag, 0);
    }
    if (!rsp.empty())
        SendBytes(rsp);
}

} // namespace snaclient
