/*
 * Holds the table of peer operations, built on the first Peers() call, and the current trace sink,
 * an atomic pointer that is never null because NullTrace stands in for it.
 */
#include "host/session_peers.h"

#include <atomic>

namespace {

class NullTrace : public ISessionTrace {
public:
    void Sent(const std::uint8_t*, std::size_t) override {}
    void Received(const std::uint8_t*, std::size_t) override {}
    void SessionInfo(const std::uint8_t*, std::size_t) override {}
};

NullTrace g_nullTrace;
std::atomic<ISessionTrace*> g_trace{&g_nullTrace};

} // namespace

HostPeers& Peers()
{
    static HostPeers peers;
    return peers;
}

ISessionTrace& SessionTrace() { return *g_trace.load(); }

void SetSessionTrace(ISessionTrace* trace) { g_trace.store(trace ? trace : &g_nullTrace); }
