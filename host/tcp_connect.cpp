/*
 * Looks up a host and connects to it on a worker thread, passing the outcome back through a shared
 * ConnectAttempt. The attempt moves from LookingUp to LookedUp to Done, and each change is made
 * under its lock and announced on its condition variable. A cancel sets a flag and signals the
 * attempt's pipe, which the connect wait polls together with the socket. The result is a blocking
 * socket or a Winsock error number.
 */
#include "host/tcp_connect.h"

#include "host/session_messages.h"
#include "host/socket_errors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CWakePipe::CWakePipe()
{
    // Both ends are non-blocking: Signal cannot hang on a full pipe, and the read loop in Clear
    // ends once the pipe is empty. On failure both stay -1, which the destructor skips.
    if (::pipe2(m_fd, O_CLOEXEC | O_NONBLOCK) != 0)
        m_fd[0] = m_fd[1] = -1;
}

CWakePipe::~CWakePipe()
{
    for (int fd : m_fd)
        if (fd >= 0)
            ::close(fd);
}

void CWakePipe::Signal()
{
    // The result does not matter when the pipe is full, because the read end is then readable
    // already.
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(m_fd[1], &b, 1);
}

void CWakePipe::Clear()
{
    char buf[64];
    // Several signals may have piled up, so everything is read, not just one byte.
    while (::read(m_fd[0], buf, sizeof buf) > 0) {
    }
}

bool IsNumericHost(const std::string& host)
{
    unsigned char buf[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), buf) == 1 || ::inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

namespace {

std::string NumericAddress(const sockaddr* sa, socklen_t len)
{
    char text[NI_MAXHOST] = "";
    ::getnameinfo(sa, len, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    return text;
}

void Finish(ConnectAttempt& a, int error, int fd)
{
    std::lock_guard<std::mutex> lock(a.lock);
    a.nError = error;
    a.fd = fd;
    // After a cancel nobody takes the socket over, so it is closed here and not handed on.
    if (a.bCancelled && fd >= 0) {
        ::close(fd);
        a.fd = -1;
    }
    a.phase = ConnectAttempt::Phase::Done;
    a.changed.notify_all();
}

// A non-blocking connect waited for together with the cancel pipe; 0, or a Winsock number.
int ConnectOne(ConnectAttempt& a, const addrinfo* ai, int& fdOut)
{
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0)
        return WinsockErrorFromErrno(errno);
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    int err = rc == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
        // There is no time limit here: the wait ends when the system settles the connect or when a
        // cancel arrives.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {a.cancel.ReadFd(), POLLIN, 0}};
        while ((rc = ::poll(fds, 2, -1)) < 0 && errno == EINTR) {
        }
        // The cancel is looked at first, so it wins over a connect that completes at the same
        // moment. Its number, 10004, also stops the caller's loop over the addresses.
        if (fds[1].revents) {
            ::close(fd);
            return WinsockErrorFromErrno(EINTR);
        }
        // A writable socket only means the connect has ended; SO_ERROR replaces EINPROGRESS in err
        // with the outcome, 0 for success.
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    }
    if (err != 0) {
        ::close(fd);
        return WinsockErrorFromErrno(err);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Without Nagle's delay, short records go out at once.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fdOut = fd;
    return 0;
}

void LookUpAndConnect(ConnectAttempt& a)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = a.bNumericHost ? AI_NUMERICHOST : AI_CANONNAME;
    addrinfo* list = nullptr;
    std::string port = std::to_string(a.port);
    int gai = ::getaddrinfo(a.host.c_str(), port.c_str(), &hints, &list);
    int err = gai == 0 ? 0 : WinsockErrorFromLookup(gai, errno);
    {
        std::lock_guard<std::mutex> lock(a.lock);
        if (gai == 0) {
            a.canonicalName = list->ai_canonname ? list->ai_canonname : a.host;
            a.address = NumericAddress(list->ai_addr, list->ai_addrlen);
        }
        a.nLookupError = a.nError = err;
        a.phase = ConnectAttempt::Phase::LookedUp;
        a.changed.notify_all();
        // Done follows within the same lock hold, so the waiting thread never sees LookedUp for a
        // failed or cancelled lookup.
        if (a.bCancelled || gai != 0) {
            if (list)
                ::freeaddrinfo(list);
            a.phase = ConnectAttempt::Phase::Done;
            a.changed.notify_all();
            return;
        }
    }
    int fd = -1;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        {
            std::lock_guard<std::mutex> lock(a.lock);
            a.address = NumericAddress(ai->ai_addr, ai->ai_addrlen);
        }
        // A failure moves on to the next address, so the error reported is that of the last
        // address tried.
        err = ConnectOne(a, ai, fd);
        if (err == 0 || err == WinsockErrorFromErrno(EINTR))
            break;
    }
    ::freeaddrinfo(list);
    Finish(a, err, fd);
}

// A cancelled attempt's thread is left to end on its own, perhaps after the program has
// begun to exit, so from the cancel on it touches nothing outside its attempt. The lock
// makes a cancel wait for a line being written.
void LogUnlessCancelled(ConnectAttempt& a, const char* text)
{
    std::lock_guard<std::mutex> lock(a.lock);
    if (!a.bCancelled)
        SessionLog(text);
}

} // namespace

void RunConnectAttempt(const std::shared_ptr<ConnectAttempt>& attempt)
{
    LogUnlessCancelled(*attempt, "Entering ConnectThread");
    LookUpAndConnect(*attempt);
    LogUnlessCancelled(*attempt, "Exiting ConnectThread");
}

void CancelConnectAttempt(ConnectAttempt& a)
{
    // The signal ends a connect wait; the flag is what the worker reads after a lookup and in
    // Finish.
    std::lock_guard<std::mutex> lock(a.lock);
    a.bCancelled = true;
    a.cancel.Signal();
}
