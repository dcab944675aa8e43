// The installed host session and data-stream hooks, and the data stream's log lines.
#include "host/data_stream_hooks.h"
#include "host/host_session.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<IDataStreamHooks*> g_hooks{nullptr};
std::atomic<IHostSession*> g_session{nullptr};

// Never destroyed: a thread that is still ending while the program exits may log through it.
IDataStreamHooks& NoHooks()
{
    static IDataStreamHooks* hooks = new IDataStreamHooks;
    return *hooks;
}
} // namespace

IHostSession* HostSession() { return g_session.load(); }
void SetHostSession(IHostSession* session) { g_session.store(session); }

void IDataStreamHooks::Log(const std::string& line) { WriteAuditLog(line); }

IDataStreamHooks& DataStreamHooks()
{
    IDataStreamHooks* hooks = g_hooks.load();
    return hooks ? *hooks : NoHooks();
}

void SetDataStreamHooks(IDataStreamHooks* hooks) { g_hooks.store(hooks); }

void HostLogV(const char* format, va_list args)
{
    if (!Wnd.bTrace)
        return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    DataStreamHooks().Log(line);
}

void HostLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HostLogV(format, args);
    va_end(args);
}
