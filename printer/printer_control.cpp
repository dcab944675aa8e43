/*
 * Listens on a per-process runtime socket and passes the printer control messages it receives to a
 * callback, which runs on this object's own thread. One poll loop serves the wake pipe, the
 * listening socket and the accepted connections, keeping each connection's incomplete bytes
 * between reads. Once a close has been delivered, whether sent as a message or implied by a
 * connection ending, nothing more is delivered.
 */
#include "printer/printer_control.h"

#include "host/session_messages.h"
#include "platform/runtime_socket.h"
#include "terminal/messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

std::string PrinterControlSocketName(pid_t pid) { return "printer-" + std::to_string(pid); }

bool IsPrinterControlMessage(std::uint32_t msg)
{
    return msg == WMU_ASSOCPRINTERCONNECT || msg == WMU_ASSOCPRINTERDISCONNECT || msg == WMU_ASSOCPRINTERCLOSE;
}

CPrinterControl::CPrinterControl(std::function<void(unsigned msg)> deliver)
    : m_deliver(std::move(deliver)), m_name(PrinterControlSocketName(::getpid()))
{
    m_listen = ListenRuntimeSocket(m_name);
    if (m_listen < 0) {
        SessionLog("The printer control socket could not be opened: " + std::string(std::strerror(errno)));
        return;
    }
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listen);
        // A negative m_listen tells the destructor that no thread was started and nothing is left
        // to release.
        m_listen = -1;
        RemoveRuntimeSocket(m_name);
        return;
    }
    // Started last, because Run uses both the listening socket and the pipe at once.
    m_thread = std::thread(&CPrinterControl::Run, this);
}

CPrinterControl::~CPrinterControl()
{
    if (m_listen < 0)
        return;
    // The poll has no timeout, so this byte is what wakes it; its value is not looked at. The join
    // must precede the closes, or the thread could poll closed descriptors. Destroying the object
    // from inside m_deliver would make the thread join itself.
    const char stop = 0;
    (void)!::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    RemoveRuntimeSocket(m_name);
}

void CPrinterControl::Run()
{
    std::map<int, std::string> peers; // connection and its unread bytes
    for (;;) {
        // Rebuilt each round with the pipe and listener fixed at 0 and 1, so connections start at
        // index 2. One accepted in this round is first polled in the next.
        std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const auto& p : peers)
            fds.push_back({p.first, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && PeerIsOurUser(fd))
                peers.emplace(fd, std::string());
            else if (fd >= 0) {
                SessionLog("Refused a printer control connection of another user");
                ::close(fd);
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            auto it = peers.find(fds[i].fd);
            // A hang-up also sets revents and comes through here, where the read reports the end.
            // Looping over fds instead of peers keeps the erase from disturbing the iteration.
            if (!ReadMessages(it->first, it->second)) {
                ::close(it->first);
                peers.erase(it);
                if (!m_closed) {
                    SessionLog("The display instance has ended");
                    m_closed = true;
                    m_deliver(WMU_ASSOCPRINTERCLOSE);
                }
            }
        }
    }
    for (const auto& p : peers)
        ::close(p.first);
}

bool CPrinterControl::ReadMessages(int fd, std::string& pending)
{
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR)
        return true;
    // Zero is the peer's orderly end; other errors are treated the same way.
    if (n <= 0)
        return false;
    pending.append(buffer, std::size_t(n));
    // A stream can split or join messages: 6 bytes give one message and leave 2 pending for the
    // next read.
    while (pending.size() >= sizeof(std::uint32_t)) {
        std::uint32_t msg = 0;
        std::memcpy(&msg, pending.data(), sizeof msg);
        pending.erase(0, sizeof msg);
        if (!IsPrinterControlMessage(msg) || m_closed)
            continue;
        // Set before the delivery, so later messages in the buffer are consumed but dropped, and
        // the connection's end does not report a second close.
        m_closed = msg == WMU_ASSOCPRINTERCLOSE;
        m_deliver(msg);
    }
    return true;
}
