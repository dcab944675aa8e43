/*
 * Serves WinHLLAPI clients over a private socket. Readable data is cut into frames and decoded,
 * and each request is either answered at once or parked on its connection as a poll; OnTick calls
 * the parked polls and sends what they yield. What a client holds is kept as owners in the server
 * and mirrored by flags in Wnd, so closing a connection must release both. Host events can come
 * from other threads and cross over as a posted message.
 */
#include "automation/hllapi_server.h"
#include "automation/hllapi_functions.h"
#include "automation/hllapi_transfer.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "platform/runtime_socket.h"
#include "platform/ui_sink.h"
#include "terminal/messages.h"
#include "terminal/oia.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

CHllapiServer* g_server = nullptr;

// For messages wanted only while tracing; failures and refused clients go straight to
// WriteAuditLog and are recorded regardless.
void Log(const std::string& line)
{
    if (Wnd.bTrace)
        WriteAuditLog(line);
}

// Host writes and OIA changes arrive on any thread: the user-interface thread hears of
// them through a posted message.
void PostHostEvent() { UiSink().Post(UiTarget::Frame, WMU_HLLAPI_HOST_EVENT); }

class HostEventHooks : public IDataStreamHooks {
public:
    void HllapiHostEvent() override { PostHostEvent(); }
};

// Lives as long as the program, so the pointer registered by the constructor stays valid until the
// destructor takes it back.
HostEventHooks g_hooks;

} // namespace

CHllapiServer* HllapiServer() { return g_server; }
void SetHllapiServer(CHllapiServer* server) { g_server = server; }

CHllapiServer::CHllapiServer(IHllapiHost& host) : m_host(host)
{
    SetDataStreamHooks(HookOwner::Hllapi, &g_hooks);
    SetOiaHostEventHandler(PostHostEvent);
}

CHllapiServer::~CHllapiServer()
{
    // The event sources are unhooked before anything is torn down.
    SetOiaHostEventHandler(nullptr);
    SetDataStreamHooks(HookOwner::Hllapi, nullptr);
    // CloseConnection erases the entry it is given, so the loop takes the first one afresh each
    // time instead of stepping an iterator.
    while (!m_connections.empty())
        CloseConnection(m_connections.begin()->first);
    if (m_listen >= 0) {
        m_host.Watch(m_listen, false);
        close(m_listen);
        unlink(m_path.c_str());
    }
}

bool CHllapiServer::Listen(const std::string& folder)
{
    const std::string dir = folder.empty() ? RuntimeSocketDir() : folder;
    if (dir.empty() || !MakePrivateFolder(dir)) {
        WriteAuditLog("WinHLLAPI: no private runtime folder, the server does not listen");
        return false;
    }
    // The process id in the name gives each running instance a socket of its own.
    const std::string path = hllapi::SocketPath(dir, static_cast<long>(getpid()));
    const int fd = ListenPrivateSocket(path);
    if (fd < 0) {
        WriteAuditLog("WinHLLAPI: cannot listen on " + path);
        return false;
    }
    // Stored only after success: the destructor closes and unlinks by these two, so a failed
    // Listen leaves it nothing to remove.
    m_listen = fd;
    m_path = path;
    m_host.Watch(fd, true);
    Log("WinHLLAPI: listening on " + path);
    return true;
}

void CHllapiServer::Accept()
{
    // The non-blocking flag keeps a later recv from stalling the thread, and close-on-exec keeps
    // the descriptor out of child programs.
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    if (!PeerIsOurUser(fd)) {
        WriteAuditLog("WinHLLAPI: refused a client of another user");
        close(fd);
        return;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    PeerCredentials peer;
    if (ReadPeerCredentials(fd, peer))
        c->pid = peer.pid;
    c->id = m_nextClient++;
    m_connections[fd] = std::move(c);
    m_host.Watch(fd, true);
}

void CHllapiServer::CloseConnection(int fd)
{
    auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    // The id is copied out because the erase below destroys the Connection, while the release of
    // its holdings still needs it.
    const HllapiClient id = it->second->id;
    // The watch ends before the close, since the system may give the same descriptor number to the
    // next socket opened.
    m_host.Watch(fd, false);
    close(fd);
    m_connections.erase(it);
    ReleaseHoldings(id);
    UpdateTick();
}

void CHllapiServer::OnReadable(int fd)
{
    if (fd == m_listen) {
        Accept();
        return;
    }
    auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    Connection& c = *it->second;
    std::uint8_t buffer[16384];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero bytes mean that the peer hung up; this, a read error and a refused Feed all end in the
    // close at the bottom.
    bool ok = n > 0 && c.reader.Feed(buffer, static_cast<std::size_t>(n));
    // One read may bring several frames or only part of one. Whole frames are served in order, and
    // the loop stops when the reader has none left.
    while (ok) {
        auto payload = c.reader.Next();
        if (!payload)
            break;
        ok = Serve(c, *payload);
    }
    // Closing waits until the loop is over, because it destroys the Connection that `c` refers to.
    if (!ok)
        CloseConnection(fd);
}

bool CHllapiServer::Serve(Connection& c, const std::vector<std::uint8_t>& payload)
{
    auto request = hllapi::DecodeRequest(payload);
    if (!request || c.busy) // malformed, or a second request while one is outstanding
        return false;
    hllapi::Reply reply;
    switch (request->kind) {
    case hllapi::RequestKind::Hello:
        reply.data = {static_cast<std::uint8_t>(HllapiShortName())};
        break;
    case hllapi::RequestKind::Cancel:
        reply.code = CancelHllapiRequest(*this, c.id, static_cast<std::uint16_t>(request->option & 0xFFFF));
        break;
    default: {
        HllapiOutcome outcome = RunHllapiRequest(*this, c.id, *request);
        // The request stays open: nothing is sent now, the tick is switched on, and OnTick sends
        // the reply when the poll gives one.
        if (outcome.pending) {
            c.busy = true;
            c.pending = std::move(outcome.pending);
            UpdateTick();
            return true;
        }
        reply = std::move(outcome.reply);
        break;
    }
    }
    return Send(c, reply);
}

bool CHllapiServer::Send(Connection& c, const hllapi::Reply& reply)
{
    const std::vector<std::uint8_t> frame = hllapi::EncodeReply(reply);
    return hllapi::WriteAll(c.fd, frame.data(), frame.size());
}

CHllapiServer::Connection* CHllapiServer::Find(HllapiClient id)
{
    for (auto& [fd, c] : m_connections)
        if (c->id == id)
            return c.get();
    return nullptr;
}

void CHllapiServer::OnTick()
{
    std::vector<int> failed;
    // A poll may change the connections (a request that closes the program): walk a copy.
    std::vector<HllapiClient> waiting;
    for (auto& [fd, c] : m_connections)
        if (c->busy)
            waiting.push_back(c->id);
    for (HllapiClient id : waiting) {
        // Looked up again by id, because the poll of an earlier client may have removed this
        // connection.
        Connection* c = Find(id);
        if (!c || !c->busy)
            continue;
        std::optional<hllapi::Reply> reply = c->pending();
        if (!reply)
            continue;
        // Cleared before the reply goes out, so the client's next request is not taken for a
        // second one at the same time.
        c->busy = false;
        c->pending = nullptr;
        if (!Send(*c, *reply))
            failed.push_back(c->fd);
    }
    // Failed connections are closed after the walk, which also releases what their clients held.
    for (int fd : failed)
        CloseConnection(fd);
    PollAsyncWaits();
    // The watch returns true while it wants more ticks and is dropped after its first false.
    if (m_transferWatch && !m_transferWatch())
        m_transferWatch = nullptr;
    UpdateTick();
}

void CHllapiServer::WatchTransfer(std::function<bool()> poll)
{
    m_transferWatch = std::move(poll);
    UpdateTick();
}

// Call this after any change to busy, asyncWaits or m_transferWatch: the host ticks only while one
// of them has something to poll.
void CHllapiServer::UpdateTick()
{
    bool waiting = !asyncWaits.empty() || m_transferWatch;
    for (auto& [fd, c] : m_connections)
        waiting = waiting || c->busy;
    m_host.Tick(waiting);
}

void CHllapiServer::PostAsync(const HllapiOwner& owner, std::uint16_t function, std::uint16_t code)
{
    Connection* c = Find(owner.client);
    if (!c)
        return;
    hllapi::Reply r;
    r.kind = hllapi::ReplyKind::Async;
    r.task = owner.task;
    // The function goes in the low half and the code in the high half: function 4 with code 5
    // gives 0x00050004.
    r.code = static_cast<std::int32_t>(std::uint32_t(function) | std::uint32_t(code) << 16);
    Send(*c, r); // a failed write shows as a hang-up on the next read
}

void CHllapiServer::PostTransfer(const HllapiOwner& owner, std::uint32_t wParam, std::uint32_t lParam)
{
    Connection* c = Find(owner.client);
    if (!c)
        return;
    hllapi::Reply r;
    r.kind = hllapi::ReplyKind::AsyncFileTransfer;
    r.task = wParam;
    r.code = static_cast<std::int32_t>(lParam);
    Send(*c, r);
}

pid_t CHllapiServer::PeerPid(HllapiClient client)
{
    Connection* c = Find(client);
    return c ? c->pid : 0;
}

std::uint32_t CHllapiServer::NextTask()
{
    const auto task = static_cast<std::uint32_t>(Wnd.nHllapiTask);
    // The sum is done unsigned, so the counter wraps instead of overflowing.
    Wnd.nHllapiTask = static_cast<std::int32_t>(task + 1);
    return task;
}

// Client 0 stands for all clients. Each owner is cleared with its flags, so that Wnd does not
// claim a holding nobody has; empty owners are passed over.
void CHllapiServer::ReleaseHoldings(HllapiClient client)
{
    auto held = [client](const HllapiOwner& o) { return o && (client == 0 || o.client == client); };
    if (held(reserve)) {
        reserve = {};
        Wnd.bHllapiReserved = 0;
    }
    if (held(keyIntercept)) {
        keyIntercept = {};
        Wnd.nHllapiKeyIntercept = 0;
        Wnd.bHllapiAsyncKeys = 0;
        // The state of the interception goes with its owner, so the next one starts afresh.
        keys = {};
    }
    if (held(notify)) {
        notify = {};
        Wnd.bHllapiNotify = 0;
        Wnd.bHllapiAsyncNotify = 0;
    }
    if (held(closeIntercept)) {
        closeIntercept = {};
        Wnd.bHllapiCloseIntercept = 0;
        Wnd.bHllapiAsyncClose = 0;
        Wnd.bHllapiClosePending = 0;
    }
    if (held(windowServices)) {
        windowServices = {};
        Wnd.bHllapiWindowServices = 0;
    }
    if (held(sendFile) || held(receiveFile)) { // nobody is left to hear of the transfer
        StopHllapiTransfer();
        sendFile = receiveFile = {};
        Wnd.bHllapiAsyncSend = Wnd.bHllapiAsyncReceive = 0;
    }
    std::erase_if(asyncWaits, [&](const auto& w) { return held(w.second.owner); });
    // Worked out again rather than set to 0, since waits of other clients may remain.
    Wnd.bHllapiAsyncWait = !asyncWaits.empty();
}
