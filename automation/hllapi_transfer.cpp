/*
 * Turns a client's send or receive request into one run of the session's file transfer.
 * TransferFile parses the data string, connects the session when needed and then calls Begin,
 * which fills Wnd.FileTransfer, arms the shared report slot and starts the transfer. The receive
 * thread leaves byte counts and the outcome in that slot, and polls on the user-interface thread
 * collect them, as the late answer of a blocking call or as completions for an asynchronous one.
 * The owner record and the async flag say whose transfer runs; a cancel clears both, so the client
 * hears of the end once.
 */
#include "automation/hllapi_transfer.h"

#include "automation/file_transfer.h"
#include "automation/hllapi_functions.h"
#include "automation/hllapi_transfer_string.h"

#include "core/wnd_data.h"
#include "host/session.h"
#include "terminal/commands.h"

#include <cstring>
#include <memory>
#include <mutex>

using namespace hllapi_fn;
using hllapi::Reply;
using hllapi::Request;

namespace {

enum : unsigned { ERR_PC_FILE = 10923, ERR_MEMORY = 10924 };
enum : std::uint32_t { KIND_SEND_PROGRESS = 0, KIND_SEND_DONE = 1, KIND_RECEIVE_PROGRESS = 2, KIND_RECEIVE_DONE = 3 };
constexpr std::int32_t kAborted = 27;
constexpr std::int32_t kNothingRunning = 0xF000;
constexpr auto kConnectLimit = std::chrono::milliseconds(30000);
constexpr auto kSettleAfterConnect = std::chrono::milliseconds(3000);
constexpr std::uint32_t kMaxTimeoutSeconds = 0xFFFF;

// What the transfer reports, called on the receive thread: kept until the user-interface
// thread takes it on its tick. One transfer runs at a time, so one observer serves.
class TransferReports final : public IFileTransferObserver {
public:
    struct Taken {
        std::optional<std::uint64_t> progress;
        std::optional<TransferOutcome> finished;
    };
    // A newer count replaces one not yet taken, so several calls between two ticks yield one
    // report with the latest value.
    void Progress(std::uint64_t bytes) override
    {
        std::lock_guard lock(m_mutex);
        m_progress = bytes;
    }
    // The outcome waits for Take, while m_ended stays set after it, so Ended and Arm still know
    // that the transfer is over.
    void Finished(const TransferOutcome& outcome) override
    {
        std::lock_guard lock(m_mutex);
        m_finished = outcome;
        m_ended = true;
    }
    // A new transfer reports here; false while the last one has not ended.
    bool Arm()
    {
        std::lock_guard lock(m_mutex);
        if (!m_ended)
            return false;
        // An outcome nobody took, as after a cancel, is dropped here; otherwise it would end the
        // new transfer's wait at once.
        m_progress.reset();
        m_finished.reset();
        m_ended = false;
        return true;
    }
    // The armed transfer did not start.
    void Disarm()
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    Taken Take()
    {
        std::lock_guard lock(m_mutex);
        // Copying and clearing under one lock hands out each report once.
        Taken t{m_progress, m_finished};
        m_progress.reset();
        m_finished.reset();
        return t;
    }
    bool Ended()
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

private:
    std::mutex m_mutex;
    std::optional<std::uint64_t> m_progress;
    std::optional<TransferOutcome> m_finished;
    bool m_ended = true;
};

// The session letter of the running transfer's data string, for its cancel's report.
std::uint32_t g_runningLetter = 0;

TransferReports& Reports()
{
    static TransferReports* reports = new TransferReports; // the receive thread may outlive static destruction
    return *reports;
}

bool Async(const Request& r) { return r.kind == hllapi::RequestKind::Async; }

std::uint32_t ConnectionState() { return Session ? Session->m_nConnectionState.load() : CS_NOT_CONNECTED; }

HllapiOutcome Now(std::int32_t code) { return {Code(code), nullptr}; }

// A file name into its block field; false when it does not fit.
bool SetName(char* field, std::size_t size, const std::string& name)
{
    // A name of exactly `size` characters is refused too: copy writes no terminator, so the zero
    // memset leaves in the last byte has to survive. A field of 8 bytes takes at most 7
    // characters.
    if (name.size() >= size)
        return false;
    std::memset(field, 0, size);
    name.copy(field, name.size());
    return true;
}

struct Parsed {
    HllapiTransferString text;
    bool receive = false;
    bool async = false;
    std::uint32_t timeout = 0;
    // The cast through an unsigned byte keeps a letter above 0x7F from being sign-extended into
    // the high bits of the report word: 0xC1 stays 0xC1.
    std::uint32_t Letter() const { return static_cast<std::uint8_t>(text.sessionLetter); }
    std::uint32_t DoneKind() const { return receive ? KIND_RECEIVE_DONE : KIND_SEND_DONE; }
};

HllapiOwner& OwnerOf(CHllapiServer& server, bool receive) { return receive ? server.receiveFile : server.sendFile; }
std::int32_t& AsyncFlag(bool receive) { return receive ? Wnd.bHllapiAsyncReceive : Wnd.bHllapiAsyncSend; }

// The asynchronous form's reports, posted to its client on the tick: false once the
// transfer ended or the client no longer listens.
bool PostReports(CHllapiServer& server, const Parsed& p, std::uint32_t task)
{
    // The task number ties this poll to its own transfer. After a cancel the owner is empty, and
    // after a later start it holds another task, so an old poll ends before it takes reports meant
    // for the new one.
    HllapiOwner& owner = OwnerOf(server, p.receive);
    if (!owner || owner.task != task)
        return false;
    const char* name = p.receive ? "Receive" : "Send";
    TransferReports::Taken t = Reports().Take();
    // Progress goes out before the end, so the last byte count precedes the completion. The first
    // word holds the letter above the kind: letter A (0x41) on a receive gives 0x410002 here and
    // 0x410003 at the end.
    if (t.progress) {
        server.PostTransfer(owner, p.Letter() << 16 | (p.receive ? KIND_RECEIVE_PROGRESS : KIND_SEND_PROGRESS),
                            static_cast<std::uint32_t>(*t.progress));
        Trace(std::string("Async ") + name + " File byte count status sent: " + std::to_string(*t.progress));
    }
    if (!t.finished)
        return true;
    Trace(std::string("Async ") + name + " File complete");
    server.PostTransfer(owner, p.Letter() << 16 | p.DoneKind(),
                        static_cast<std::uint32_t>(HllapiTransferEndCode(*t.finished, false)));
    // Cleared only after the last post, which needs the owner as its address; from here on a
    // cancel finds nothing running.
    owner = {};
    AsyncFlag(p.receive) = 0;
    return false;
}

// Arms the settings from the data string and starts the transfer.
HllapiOutcome Begin(CHllapiServer& server, HllapiClient client, const Parsed& p)
{
    // The settings of a transfer that runs are left alone.
    if (FileTransferState() != TransferState::Idle || !Reports().Arm())
        return Now(p.async ? 0 : 9);
    // The slot is armed from here on, so each path that fails must call Disarm, or Arm would
    // refuse later transfers. A failed asynchronous start answers code 0 with task 0, which tells
    // the client that none began.
    FileTransferBlock& block = Wnd.FileTransfer;
    if (!SetName(block.PcFileName, sizeof block.PcFileName, p.text.pcFile) ||
        !SetName(block.HostFileName, sizeof block.HostFileName, p.text.hostFile)) {
        Reports().Disarm();
        return Now(p.async ? 0 : 2);
    }
    block.PcAppend = p.receive && p.text.pcAppend;
    // A longer time-out is cut to 65535, so 70000 becomes 65535 and the signed field cannot turn
    // negative.
    block.Timeout = static_cast<std::int32_t>(std::min(p.timeout, kMaxTimeoutSeconds));
    block.Direction = p.receive ? 0 : 1;
    // The options follow the host file after one blank.
    const std::string options = p.text.options.empty() ? std::string() : " " + p.text.options;
    if (!StartFileTransfer({!p.receive, &Reports(), &options})) {
        Reports().Disarm();
        return Now(p.async ? 0 : HllapiTransferStartCode(FileTransferErrorId()));
    }
    HllapiOwner& owner = OwnerOf(server, p.receive);
    // Only the asynchronous form draws a task number; a blocking transfer keeps task 0, which a
    // cancel treats as nothing to stop.
    owner = {client, p.async ? server.NextTask() : 0};
    g_runningLetter = p.Letter();
    if (p.async) {
        AsyncFlag(p.receive) = 1;
        // The watch keeps its own copy of the task, because the owner record can be cleared or
        // given to another transfer between two ticks.
        const std::uint32_t task = owner.task;
        CHllapiServer* s = &server;
        server.WatchTransfer([s, p, task] { return PostReports(*s, p, task); });
        Reply reply;
        reply.task = task;
        return {reply, nullptr};
    }
    CHllapiServer* s = &server;
    // The blocking call stays unanswered until an outcome is there. Byte counts taken on the way
    // are dropped, since only the asynchronous form reports them.
    return {{}, [s, p]() -> std::optional<Reply> {
                std::optional<TransferOutcome> finished = Reports().Take().finished;
                if (!finished)
                    return std::nullopt;
                OwnerOf(*s, p.receive) = {};
                return Code(HllapiTransferEndCode(*finished, true));
            }};
}

} // namespace

std::int32_t HllapiTransferStartCode(unsigned errorId)
{
    switch (errorId) {
    case ERR_PC_FILE: return 305;
    case ERR_MEMORY: return 308;
    case CTransferEngine::kErrorAborted: return kAborted;
    default: return 9;
    }
}

std::int32_t HllapiTransferEndCode(const TransferOutcome& outcome, bool synchronous)
{
    if (outcome.success)
        return synchronous ? 3 : 0;
    return outcome.errorId == CTransferEngine::kErrorAborted ? kAborted : 9;
}

std::int32_t CancelHllapiTransfer(CHllapiServer& server, HllapiClient client, bool receive)
{
    HllapiOwner& owner = OwnerOf(server, receive);
    // Refused for a blocking transfer (task 0), for another client's transfer and for one whose
    // end was already posted.
    if (!AsyncFlag(receive) || !owner || owner.client != client || !owner.task)
        return kNothingRunning;
    Trace(std::string("WinHLLAPI: Async '") + (receive ? "Receive File" : "Send File") + "' cancelled");
    // The completion does not wait for the receive thread. With the owner empty, the thread's own
    // outcome stays unread in the slot, and the next Arm succeeds only after that outcome has
    // arrived.
    StopHllapiTransfer();
    server.PostTransfer(owner, g_runningLetter << 16 | (receive ? KIND_RECEIVE_DONE : KIND_SEND_DONE), kAborted);
    owner = {};
    AsyncFlag(receive) = 0;
    return 0;
}

void StopHllapiTransfer()
{
    // CancelFileTransfer is not told which transfer to stop; this test keeps it from hitting one
    // that was not started through this slot.
    if (!Reports().Ended())
        CancelFileTransfer();
}

namespace hllapi_fn {

// Both forms may be answered late: without a connection, even an asynchronous request gets its
// task number only once the transfer has begun.
HllapiOutcome TransferFile(CHllapiServer& server, HllapiClient client, const Request& r, bool receive)
{
    Trace(std::string("WinHLLAPI: ") + (receive ? "Receive File (91) (" : "Send File (90) (") +
          (Async(r) ? "Async)" : "Blocking)"));
    Parsed p;
    p.text = ParseHllapiTransferString(StringOf(r), receive);
    p.receive = receive;
    p.async = Async(r);
    p.timeout = r.option;
    Wnd.chHllapiSessionLetter = p.text.sessionLetter;
    if (receive) {
        Wnd.FileTransfer.PcAppend = 0;
        Trace("FT timeout: " + std::to_string(r.option));
    }
    if (ConnectionState() == CS_CONNECTED)
        return Begin(server, client, p);
    // Connect first; once connected the host is given a moment before the command.
    server.Host().RunCommand(ID_CONNECT);
    CHllapiServer* s = &server;
    // These outlive a single poll and are shared by copies of the function object: `connected`
    // holds the time at which settling ends, `begun` the blocking transfer's own poll once it
    // runs.
    auto connected = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
    auto begun = std::make_shared<HllapiPoll>();
    const auto giveUp = std::chrono::steady_clock::now() + kConnectLimit;
    return {{}, [=]() -> std::optional<Reply> {
                if (*begun)
                    return (*begun)();
                const auto now = std::chrono::steady_clock::now();
                if (!*connected) {
                    // Connecting is waited out for up to 30 seconds; a state that is neither
                    // connecting nor connected ends the request on this poll.
                    const std::uint32_t state = ConnectionState();
                    if (state == CS_CONNECTING && now < giveUp)
                        return std::nullopt;
                    if (state != CS_CONNECTED || !Session)
                        return Code(p.async ? 0 : 9);
                    *connected = now + kSettleAfterConnect;
                }
                // A connection first seen at 1.2 s starts the transfer at the first poll from 4.2
                // s on. The state is then read again, because the session can drop while it
                // settles.
                if (now < **connected)
                    return std::nullopt;
                if (ConnectionState() != CS_CONNECTED)
                    return Code(p.async ? 0 : 9);
                HllapiOutcome outcome = Begin(*s, client, p);
                // No pending poll means Begin has settled the answer: a failure, or an
                // asynchronous start with its task number. Otherwise its poll takes over from the
                // next line on and is asked at once.
                if (!outcome.pending)
                    return outcome.reply;
                *begun = std::move(outcome.pending);
                return (*begun)();
            }};
}

} // namespace hllapi_fn
