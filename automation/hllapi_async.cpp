// Completions and cancellation of asynchronous WinHLLAPI requests, and host events.
#include "automation/hllapi_server.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "host/session.h"
#include "terminal/close_sequence.h"

namespace {

// Finishes asynchronous requests: it polls the outstanding waits, tells a registered client of
// host and close events, and withdraws a client's request on demand. The records sit in the server
// (asyncWaits, notify, closeIntercept, keyIntercept) and are mirrored by Wnd flags that the
// function handlers test, so a record and its flags must change together. Results go out through
// PostAsync, which takes the owner record, so a post has to come before that record is erased or
// emptied.
constexpr std::int32_t kLockSystemWait = 6;
constexpr std::uint16_t kCancelled = 0xF002;
constexpr std::int32_t kNothingRunning = 0xF000;

void Trace(const std::string& line)
{
    if (Wnd.bTrace)
        WriteAuditLog(line);
}

// An empty owner matches no client, so a request that was never started cannot be cancelled.
bool Mine(const HllapiOwner& owner, HllapiClient client) { return owner && owner.client == client; }

} // namespace

void CHllapiServer::PollAsyncWaits()
{
    const bool connected = Session && Session->m_nConnectionState != 0;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = asyncWaits.begin(); it != asyncWaits.end();) {
        const AsyncWait& w = it->second;
        const bool unlocked = Wnd.nKeyboardLock == 0;
        // A wait goes on while the keyboard is locked and the session connected; the deadline ends
        // it in mode 60 alone.
        if (!unlocked && connected && !(w.mode == 60 && now >= w.deadline)) {
            ++it;
            continue;
        }
        // A lost connection outranks the keyboard state. With the session up and the deadline
        // passed, lock 6 gives 4 and another nonzero lock gives 5.
        const std::uint16_t code = !connected ? 1 : unlocked ? 0 : Wnd.nKeyboardLock == kLockSystemWait ? 4 : 5;
        Trace("Async Wait complete, wReturn = " + std::to_string(code) + ", hTask = " + std::to_string(it->first));
        // w refers into the map, so the post must precede the erase.
        PostAsync(w.owner, 4, code);
        it = asyncWaits.erase(it);
    }
    Wnd.bHllapiAsyncWait = !asyncWaits.empty();
}

void CHllapiServer::OnHostEvent()
{
    if (!notify || !notify.task || !Wnd.bHllapiNotify || !Wnd.bHllapiAsyncNotify)
        return;
    const int kind = Wnd.nHllapiNotifyKind;
    // Kind 0 looks at the presentation space alone, 1 at the OIA alone and 2 at both. The flags
    // are only read here; QueryHostUpdate clears them.
    const bool ps = Wnd.bHllapiPsUpdated && kind != 1, oia = Wnd.bHllapiOiaUpdated && kind != 0;
    if (!ps && !oia)
        return;
    Trace("Host notification event occurred");
    PostAsync(notify, 23, 0);
}

std::int32_t CancelHllapiRequest(CHllapiServer& server, HllapiClient client, std::uint16_t function)
{
    static const char* const names[] = {"Wait", "Start Host Notification", "Start Close Intercept",
                                        "Start Keystroke Intercept", "Send File", "Receive File"};
    auto logCancel = [](int index) { Trace(std::string("WinHLLAPI: Async '") + names[index] + "' cancelled"); };
    switch (function) {
    case 4: {
        // One client may have several waits: all of them go, and other clients' waits stay.
        const auto n = std::erase_if(server.asyncWaits, [client](const auto& w) { return w.second.owner.client == client; });
        Wnd.bHllapiAsyncWait = !server.asyncWaits.empty();
        if (!n)
            return kNothingRunning;
        logCancel(0);
        Trace("Async Wait cancelled");
        return 0;
    }
    case 23:
        if (!Wnd.bHllapiNotify || !Mine(server.notify, client))
            return kNothingRunning;
        logCancel(1);
        Wnd.bHllapiNotify = Wnd.bHllapiAsyncNotify = 0;
        // Posted while notify still names the client and task; the next line empties it.
        server.PostAsync(server.notify, 23, kCancelled);
        server.notify = {};
        return 0;
    case 41:
        if (!Wnd.bHllapiCloseIntercept || !Mine(server.closeIntercept, client))
            return kNothingRunning;
        logCancel(2);
        Wnd.bHllapiCloseIntercept = Wnd.bHllapiAsyncClose = 0;
        server.PostAsync(server.closeIntercept, 41, kCancelled);
        server.closeIntercept = {};
        return 0;
    case 50:
        if (!Wnd.nHllapiKeyIntercept || !Mine(server.keyIntercept, client))
            return kNothingRunning;
        logCancel(3);
        Wnd.nHllapiKeyIntercept = 0;
        Wnd.bHllapiAsyncKeys = 0;
        server.PostAsync(server.keyIntercept, 50, kCancelled);
        server.keyIntercept = {};
        return 0;
    default: // no transfer can run without the transfer engine
        return kNothingRunning;
    }
}

void HllapiCloseRequested(const CloseInterceptClient&)
{
    CHllapiServer* server = HllapiServer();
    // Code 26 is also what QueryCloseIntercept returns for a pending close.
    if (server && server->closeIntercept)
        server->PostAsync(server->closeIntercept, 41, 26);
}
