// The installed host session and data-stream hooks, and the data stream's log lines.
#include "host/data_stream_hooks.h"
#include "host/host_session.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {
// Count has to remain the last enumerator, since its value sizes the table.
constexpr std::size_t kOwners = static_cast<std::size_t>(HookOwner::Count);
// One slot for each owner, null while nothing is installed. The atomics guard the pointers only:
// the table does not own the hooks, so an installed object must outlive calls already running in
// it.
std::atomic<IDataStreamHooks*> g_hooks[kOwners] = {};
std::atomic<IHostSession*> g_session{nullptr};

// Never destroyed: a thread that is still ending while the program exits may log through it.
IDataStreamHooks& NoHooks()
{
    static IDataStreamHooks* hooks = new IDataStreamHooks;
    return *hooks;
}

// Loads the slot once, so the null test and the call use the same pointer even if another thread
// replaces it in between.
IDataStreamHooks& Of(HookOwner owner)
{
    IDataStreamHooks* hooks = g_hooks[static_cast<std::size_t>(owner)].load();
    return hooks ? *hooks : NoHooks();
}

// The one object that callers of DataStreamHooks get; it holds no state and looks up the slot on
// every call. A method added to IDataStreamHooks needs an override here, or the base version runs
// and the installed hooks never see the call.
class HookRouter : public IDataStreamHooks {
public:
    void Log(const std::string& line) override { Of(HookOwner::Log).Log(line); }
    void DecodeSCSData(const std::uint8_t* data, std::size_t length, bool beginJob, bool endJob) override
    {
        Of(HookOwner::Printer).DecodeSCSData(data, length, beginJob, endJob);
    }
    void LoadForm() override { Of(HookOwner::Printer).LoadForm(); }
    bool StartPrintJob(bool beginOfJob) override { return Of(HookOwner::Printer).StartPrintJob(beginOfJob); }
    void FlushPrintBuffer(std::uint32_t address) override { Of(HookOwner::Printer).FlushPrintBuffer(address); }
    void FinishPrintRecord(std::uint32_t address, bool endOfJob) override
    {
        Of(HookOwner::Printer).FinishPrintRecord(address, endOfJob);
    }
    // Goes to two owners, the printer first. One object installed for every owner therefore
    // receives it twice.
    void ConnectionEnded() override
    {
        Of(HookOwner::Printer).ConnectionEnded();
        Of(HookOwner::Macro).ConnectionEnded();
    }
    void ProcessFileTransferSF(const std::uint8_t* field, std::size_t length) override
    {
        Of(HookOwner::FileTransfer).ProcessFileTransferSF(field, length);
    }
    void SendFileTransferReply() override { Of(HookOwner::FileTransfer).SendFileTransferReply(); }
    std::uint16_t StructuredFieldSize() override { return Of(HookOwner::FileTransfer).StructuredFieldSize(); }
    bool FileTransferStarting() override { return Of(HookOwner::FileTransfer).FileTransferStarting(); }
    void HllapiHostEvent() override { Of(HookOwner::Hllapi).HllapiHostEvent(); }
    void MacroAidKeySent() override { Of(HookOwner::Macro).MacroAidKeySent(); }
    void HostUpdated() override { Of(HookOwner::HostWait).HostUpdated(); }
};
} // namespace

// Null until a session is installed.
IHostSession* HostSession() { return g_session.load(); }
void SetHostSession(IHostSession* session) { g_session.store(session); }

// Unlike the other defaults this one acts: with no Log hooks installed, lines go to the audit log.
void IDataStreamHooks::Log(const std::string& line) { WriteAuditLog(line); }

IDataStreamHooks& DataStreamHooks()
{
    static IDataStreamHooks* router = new HookRouter; // never destroyed, as NoHooks
    return *router;
}

void SetDataStreamHooks(HookOwner owner, IDataStreamHooks* hooks)
{
    g_hooks[static_cast<std::size_t>(owner)].store(hooks);
}

// Slots are stored one after another, so a call on another thread may meet a mix of old and new
// hooks. Passing nullptr empties them all.
void SetDataStreamHooks(IDataStreamHooks* hooks)
{
    for (auto& h : g_hooks)
        h.store(hooks);
}

void HostLogV(const char* format, va_list args)
{
    if (!Wnd.bTrace)
        return;
    char line[512];
    // Text beyond 511 characters is cut; the last byte is for the terminator.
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

void HostLogBytes(const std::uint8_t* data, std::size_t length)
{
    constexpr std::size_t kDumpBytes = 32, kLineBytes = 16;
    if (!Wnd.bTrace || !data)
        return;
    // A length of 20 gives a line of 16 bytes and one of 4; 40 is cut to 32 and gives two full
    // lines; 0 logs nothing.
    const std::size_t n = std::min(length, kDumpBytes);
    for (std::size_t start = 0; start < n; start += kLineBytes) {
        std::string line;
        // Exactly a space, two digits and the terminator.
        char hex[4];
        for (std::size_t i = start; i < std::min(n, start + kLineBytes); ++i) {
            std::snprintf(hex, sizeof hex, " %.2X", data[i]);
            line += hex;
        }
        DataStreamHooks().Log(line);
    }
}
