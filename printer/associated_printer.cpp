/*
 * Starts a printer session as a child process and steers it over that child's control socket.
 * Start checks the session file, spawns the program and hands the process id to a
 * CAssociatedPrinterLink, whose own thread connects with retries and then sends the queued
 * messages in order. The link and the callback for the child's end share a LinkState, with one
 * lock and one condition variable for everything in it. Notify only queues, so the caller does not
 * wait for the socket.
 */
#include "printer/associated_printer.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/session.h"
#include "host/session_messages.h"
#include "host/session_peers.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/private_profile.h"
#include "platform/runtime_socket.h"
#include "platform/ui_sink.h"
#include "printer/printer_control.h"
#include "terminal/messages.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(200);
constexpr int kRetries = 10;
constexpr std::size_t kMaxPath = 260;

// What the link thread and the child's reaper share.
struct LinkState {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::uint32_t> queue;
    bool childEnded = false;
    bool finishing = false; // the owner is going: deliver what is queued, then end
};

} // namespace

// One child and its control connection, made on a thread of its own so that the window
// never waits for the child's start.
class CAssociatedPrinterLink {
public:
    explicit CAssociatedPrinterLink(pid_t pid, std::shared_ptr<LinkState> state)
        : m_pid(pid), m_state(std::move(state)), m_thread(&CAssociatedPrinterLink::Run, this)
    {
    }
    ~CAssociatedPrinterLink()
    {
        {
            std::lock_guard<std::mutex> guard(m_state->lock);
            m_state->finishing = true;
        }
        m_state->wake.notify_all();
        // Waits until the queue is sent, the connection fails or the child ends. With nothing
        // queued the thread stops at once, even between two retries. After the join no other
        // thread uses m_fd.
        m_thread.join();
        std::lock_guard<std::mutex> guard(m_state->lock);
        // Skipped once the child has ended, because the system may have given its process id to
        // another process.
        if (m_fd < 0 && !m_state->childEnded)
            TerminateChild(m_pid); // it never listened: it must not outlive its display
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void Send(std::uint32_t msg)
    {
        {
            std::lock_guard<std::mutex> guard(m_state->lock);
            m_state->queue.push_back(msg);
        }
        m_state->wake.notify_all();
    }
    pid_t Pid() const { return m_pid; }

private:
    // Waits `pause`; false when the child ended or the owner goes with nothing queued.
    bool Pause(std::chrono::milliseconds pause)
    {
        std::unique_lock<std::mutex> lock(m_state->lock);
        // A wake-up from Send alone does not shorten the pause, since the wait goes on until
        // Over() holds or the time is up.
        m_state->wake.wait_for(lock, pause, [&] { return Over(); });
        return !Over();
    }
    // Call with the state's lock held. While a message is still queued, a departing owner does not
    // stop the retries.
    bool Over() const { return m_state->childEnded || (m_state->finishing && m_state->queue.empty()); }

    // Our child's socket only: the listening process must be the child we started.
    int ConnectToChild() const
    {
        const int fd = ConnectRuntimeSocket(PrinterControlSocketName(m_pid));
        PeerCredentials peer;
        if (fd >= 0 && ReadPeerCredentials(fd, peer) && peer.pid == m_pid && peer.uid == ::geteuid())
            return fd;
        if (fd >= 0) {
            SessionLog("Refused a printer control socket of another process");
            ::close(fd);
        }
        return -1;
    }

    bool Connect()
    {
        // Each attempt comes after a pause, so the child has 200 ms before the first. Attempts 0
        // to 10 make eleven, which gives up after about 2.2 seconds of pauses.
        for (int attempt = 0; Pause(kRetryPause); ++attempt) {
            m_fd = ConnectToChild();
            if (m_fd >= 0) {
                SessionLog("Got handle to associated printer window");
                return true;
            }
            if (attempt == kRetries) {
                SessionLog("**ERROR** Did not get handle to associated printer window");
                return false;
            }
            SessionLog("Failed to get handle to associated printer window, retrying...");
        }
        return false;
    }

    void Run()
    {
        // Messages queued by now or later then stay unsent.
        if (!Connect())
            return;
        std::unique_lock<std::mutex> lock(m_state->lock);
        for (;;) {
            // finishing alone does not end the loop: it returns only when the queue is empty, so
            // waiting messages go out first.
            m_state->wake.wait(lock, [&] { return !m_state->queue.empty() || m_state->finishing; });
            if (m_state->queue.empty())
                return;
            const std::uint32_t msg = m_state->queue.front();
            m_state->queue.pop_front();
            // Unlocked while sending, so that a full socket cannot block Send() on the caller's
            // thread.
            lock.unlock();
            // The message goes out as four bytes in the machine's own order, since both ends run
            // on one machine. MSG_NOSIGNAL turns a vanished child into a failed send instead of a
            // SIGPIPE that would end the program.
            const bool sent = ::send(m_fd, &msg, sizeof msg, MSG_NOSIGNAL) == ssize_t(sizeof msg);
            lock.lock();
            if (!sent || msg == WMU_ASSOCPRINTERCLOSE)
                return;
        }
    }

    pid_t m_pid;
    std::shared_ptr<LinkState> m_state;
    int m_fd = -1;
    // Must stay the last member: the thread starts during construction and uses the members above,
    // which have to be initialised by then.
    std::thread m_thread;
};

CAssociatedPrinter::CAssociatedPrinter(std::string program) : m_program(std::move(program)) {}

CAssociatedPrinter::~CAssociatedPrinter() = default;

void CAssociatedPrinter::Start()
{
    if (Wnd.nSessionType != 2 || !Wnd.bAssociatedPrinterDefined || !Wnd.szAssociatedPrinter[0])
        return;
    std::error_code error;
    std::string path = std::filesystem::absolute(std::string(Wnd.szAssociatedPrinter), error).string();
    if (error)
        path = Wnd.szAssociatedPrinter;
    path = path.substr(0, kMaxPath);
    const std::string type = GetPrivateProfileString("Connection", "SessionType", "", path);
    // Checked before a process is started; a file without a SessionType entry fails here as well.
    if (strcasecmp(type.c_str(), "Printer") != 0) {
        if (!IsSilentMode())
            MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, 61273, path);
        return;
    }
    SessionLog("Starting associated printer session: " + path);
    // Held by both the link and the callback, so the state lives until the later of the two is
    // gone.
    auto state = std::make_shared<LinkState>();
    const pid_t pid = SpawnProgram(m_program, {path, "-printer"}, [state] {
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->childEnded = true;
        }
        state->wake.notify_all();
    });
    if (pid == 0) {
        SessionLog("Failed to start associated printer session");
        return;
    }
    // Destroying the old link here would join its thread and could hold up the window while it
    // retries, so it is kept until this object goes.
    if (m_link)
        m_retired.push_back(std::move(m_link));
    m_link = std::make_unique<CAssociatedPrinterLink>(pid, std::move(state));
    Wnd.hWndAssocPrinter = m_link.get();
}

void CAssociatedPrinter::Notify(unsigned msg)
{
    if (m_link && IsPrinterControlMessage(msg))
        m_link->Send(msg);
}

pid_t CAssociatedPrinter::ChildPid() const { return m_link ? m_link->Pid() : 0; }

namespace {
std::unique_ptr<CAssociatedPrinter> g_associated;
} // namespace

void InstallAssociatedPrinter()
{
    g_associated = std::make_unique<CAssociatedPrinter>(ProgramPath());
    Peers().StartAssociatedPrinter = [] { g_associated->Start(); };
    Peers().NotifyAssociatedPrinter = [](unsigned msg) { g_associated->Notify(msg); };
}

void EndAssociatedPrinter()
{
    // Cleared first, so that no peer call reaches g_associated while reset() destroys it and its
    // links send their last messages.
    Peers().StartAssociatedPrinter = nullptr;
    Peers().NotifyAssociatedPrinter = nullptr;
    g_associated.reset();
}
