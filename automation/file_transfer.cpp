/*
 * Runs one IND$FILE transfer at a time between a PC file and the host. StartFileTransfer builds
 * the command, opens the file and arms the engine under the host-update lock, then releases the
 * lock and types the command. From then on the data stream hooks feed the host's fields to the
 * engine and send its replies, and the engine reports back through the event methods of the same
 * object. That single FileTransfer object holds all state, and its engine is used only under
 * Wnd.hHostUpdateMutex. InstallFileTransferHooks must have run for host data to reach it.
 */
#include "automation/file_transfer.h"

#include "automation/host_wait.h"
#include "automation/transfer_command.h"
#include "automation/transfer_file.h"
#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "platform/mutex.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"
#include "terminal/key_actions.h"
#include "terminal/key_dispatch.h"
#include "terminal/messages.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

namespace {

enum : unsigned { ERR_PC_FILE = 10923, ERR_REFUSED = 10925, ERR_BUSY = 10926 };
enum : std::int32_t { MONITOR_TSO = 1 };
constexpr unsigned kDefaultTimeoutSeconds = 30;

// The hook methods take the lock themselves. The event methods (Status, Progress, RestartTimer,
// Finished) do not, because they run inside engine calls or StartFileTransfer, where it is already
// held.
class FileTransfer final : public IDataStreamHooks, public ITransferEvents {
public:
    void ProcessFileTransferSF(const std::uint8_t* field, std::size_t length) override
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        engine.ProcessField(field, length);
    }

    void SendFileTransferReply() override
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        reply.clear();
        // TakeReply fills the buffer and returns the text to log, or null when there is nothing to
        // send. If the session is gone by then, the reply is dropped.
        const char* log = engine.TakeReply(reply);
        if (!log)
            return;
        HostLog("%s", log);
        if (IHostSession* session = HostSession())
            session->Send(reply.data(), reply.size());
    }

    // Asked only while a transfer starts: the size it took at its start.
    std::uint16_t StructuredFieldSize() override
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        return static_cast<std::uint16_t>(engine.FieldSize());
    }

    bool FileTransferStarting() override
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        return engine.State() == TransferState::Starting;
    }

    void Status(const std::string& text) override
    {
        HostLog("FT:  %s", text.c_str());
        if (observer)
            observer->Status(text);
    }

    void Progress(std::uint64_t bytes) override
    {
        if (observer)
            observer->Progress(bytes);
    }

    void RestartTimer() override { UiSink().StartTimer(UiTarget::View, IDT_FILE_TRANSFER, timeoutMs); }

    void Finished(const TransferOutcome& outcome) override
    {
        UiSink().StopTimer(UiTarget::View, IDT_FILE_TRANSFER);
        errorId = outcome.errorId;
        HostLog("File transfer %s", outcome.success ? "complete" : "failed");
        if (!outcome.message.empty())
            ErrorBoxText(FailureText(outcome));
        // Detached before it is told, so it hears nothing after Finished, and an observer
        // registered from inside that call is not wiped out afterwards.
        IFileTransferObserver* told = observer;
        observer = nullptr;
        if (told)
            told->Finished(outcome);
    }

    // For kErrorFailedHere the message is only the detail, so the general text of the id goes
    // above it with a blank line between. With other ids the message stands alone.
    static std::string FailureText(const TransferOutcome& outcome)
    {
        if (outcome.errorId != CTransferEngine::kErrorFailedHere)
            return outcome.message;
        return LoadResString(outcome.errorId).value_or("") + "\n\n" + outcome.message;
    }

    CTransferEngine engine;
    IFileTransferObserver* observer = nullptr;
    unsigned errorId = 0;
    unsigned timeoutMs = kDefaultTimeoutSeconds * 1000;
    bool typing = false;
    std::function<void(const FileTransferBlock&)> listener;
    std::vector<std::uint8_t> reply;
};

FileTransfer& Transfer()
{
    static FileTransfer* transfer = new FileTransfer; // the receive thread may outlive static destruction
    return *transfer;
}

// Records and shows the reason; returns false so that a caller can return the result directly. It
// takes no lock, as StartFileTransfer holds it.
bool Refuse(unsigned id)
{
    Transfer().errorId = id;
    ErrorBox(id);
    return false;
}

// Clear before the command: the host answers it before the command may be typed. The host
// wait watches the keyboard under the host-update lock, for at most its time-out; events
// are dispatched meanwhile, so a box from the receive thread is never left waiting.
void WaitForKeyboardUnlock()
{
    struct Waiting {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    // Shared with the callback, because this function can return early while the callback still
    // exists; a local object would then be gone when it ran.
    auto waiting = std::make_shared<Waiting>();
    const HostWaitStart start = HostWait.WaitForKeyboardUnlock([waiting](bool) {
        std::lock_guard<std::mutex> l(waiting->lock);
        waiting->done = true;
        waiting->ended.notify_all();
    });
    if (start != HostWaitStart::Armed)
        return;
    std::unique_lock<std::mutex> l(waiting->lock);
    while (!waiting->done) {
        // Released while events are dispatched: the callback takes the same lock, and would
        // deadlock if it ran on this thread from within PumpMessages.
        l.unlock();
        if (!UiSink().PumpMessages())
            return HostWait.Cancel();
        l.lock();
        // The callback ends this wait early; otherwise events are dispatched again after about 10
        // ms.
        waiting->ended.wait_for(l, std::chrono::milliseconds(10));
    }
}

// Clear first where it is asked for and the host takes it. False when the transfer ended
// while the host answered (its time-out): then nothing more is typed.
bool ClearBeforeCommand(const FileTransferBlock& block)
{
    if (!block.IssueClear || block.TransactionMonitor == MONITOR_TSO)
        return true;
    Kbd_Clear();
    WaitForKeyboardUnlock();
    return FileTransferState() == TransferState::Starting;
}

void TypeCommand(const std::string& command, const FileTransferBlock& block)
{
    FileTransfer& t = Transfer();
    // Set before the clear, so the flag covers Kbd_Clear as well as the characters, and reset even
    // when nothing is typed.
    t.typing = true;
    if (ClearBeforeCommand(block)) {
        for (char c : command)
            OnChar(static_cast<std::uint8_t>(c), 1, true);
        OnChar('\r', 1, true);
    }
    t.typing = false;
}

// The time-out of a block in milliseconds: 0 or less takes the default of 30 seconds, and
// the longest is the longest a timer takes (so no product wraps to a short time-out).
unsigned TransferTimeoutMs(const FileTransferBlock& block)
{
    // 2147483647 / 1000 gives 2147483 seconds. A Timeout of 5000000 is therefore cut to 2147483000
    // ms, where the plain product would not fit 32 bits; a Timeout of -5 gives 30000 ms.
    constexpr unsigned kLongestSeconds = std::numeric_limits<std::int32_t>::max() / 1000;
    const unsigned seconds = block.Timeout > 0 ? static_cast<unsigned>(block.Timeout) : kDefaultTimeoutSeconds;
    return std::min(seconds, kLongestSeconds) * 1000;
}

} // namespace

bool StartFileTransfer(const FileTransferRequest& request)
{
    FileTransfer& t = Transfer();
    // A copy, because events are dispatched during the clear and could change the settings before
    // the command is typed.
    const FileTransferBlock block = request.block ? *request.block : Wnd.FileTransfer;
    std::optional<std::string> command;
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        if (t.engine.Active())
            return Refuse(ERR_BUSY);
        // Built before the file is opened, so a refused command leaves the PC file untouched.
        command = BuildTransferCommand(block, request.send, request.optionsText);
        if (!command)
            return Refuse(ERR_REFUSED);
        const std::string path = BlockText(block.PcFileName, sizeof block.PcFileName);
        std::unique_ptr<ITransferFile> file =
            request.send ? OpenUploadFile(path) : OpenDownloadFile(path, block.PcAppend != 0);
        if (!file)
            return Refuse(ERR_PC_FILE);
        // Must precede RestartTimer, which reads it.
        t.timeoutMs = TransferTimeoutMs(block);
        t.errorId = 0;
        // A negative field size would turn into a huge std::size_t, so it becomes 0. The engine
        // takes ownership of the file.
        t.engine.Begin(request.send, static_cast<std::size_t>(std::max(0, block.StructuredFieldSize)), std::move(file), t);
        t.observer = request.observer;
        t.Status("Initializing...");
        t.RestartTimer();
    }
    if (t.listener)
        t.listener(block);
    // Typed without the lock, since the wait for the keyboard needs the host-update lock to be
    // free. The engine is armed already, so even an immediate answer from the host finds it
    // starting. The result is true even if the transfer ended during the clear; its observer
    // learns that from Finished.
    TypeCommand(*command, block);
    return true;
}

void CancelFileTransfer()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Transfer().engine.UserAbort();
}

void FileTransferTimedOut()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    // A timer event may still arrive after the transfer ended; it must not end it a second time.
    if (!Transfer().engine.Active())
        return;
    HostLog("File transfer timeout");
    Transfer().Status("File transfer time out.");
    Transfer().engine.TimeOut();
}

void ForgetFileTransferObserver(const IFileTransferObserver* observer)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    // Compared first, so a late call from an earlier observer does not detach the one of the
    // current transfer.
    if (Transfer().observer == observer)
        Transfer().observer = nullptr;
}

TransferState FileTransferState()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    return Transfer().engine.State();
}

unsigned FileTransferErrorId()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    const FileTransfer& t = Transfer();
    // A recorded id wins. Only while a transfer runs with none recorded is the engine asked; after
    // a successful start and no failure the result is 0 unless the engine has an id.
    return t.errorId || !t.engine.Active() ? t.errorId : t.engine.ErrorId();
}

std::uint64_t FileTransferBytes()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    return Transfer().engine.Bytes();
}

bool TypingTransferCommand() { return Transfer().typing; }

void SetFileTransferStartListener(std::function<void(const FileTransferBlock&)> listener)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Transfer().listener = std::move(listener);
}

void InstallFileTransferHooks() { SetDataStreamHooks(HookOwner::FileTransfer, &Transfer()); }
