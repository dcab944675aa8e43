// The socket side of a TN3270 connection: name lookup and connect on a worker thread, any
// address family the lookup returns, cancellable at any time, and a wake-up pipe that ends
// a receive thread's wait at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A self-pipe: Signal makes its read end readable until Clear.
class CWakePipe {
public:
    CWakePipe();
    ~CWakePipe();
    CWakePipe(const CWakePipe&) = delete;
    CWakePipe& operator=(const CWakePipe&) = delete;
    int ReadFd() const { return m_fd[0]; }
    void Signal();
    void Clear();

private:
    int m_fd[2] = {-1, -1};
};

// One connect attempt, shared between the thread that waits for it and the worker thread
// that runs it, so that an abandoned lookup outlives its session harmlessly.
struct ConnectAttempt {
    enum class Phase { LookingUp, LookedUp, Done };

    std::string host;
    std::uint16_t port = 23;
    bool bNumericHost = false; // the host is a numeric address: no lookup

    std::mutex lock;
    std::condition_variable changed;
    Phase phase = Phase::LookingUp;
    bool bCancelled = false;
    int nLookupError = 0;       // Winsock number of a failed lookup
    int nError = 0;             // Winsock number of the lookup or connect failure; 0 on success
    std::string canonicalName;  // the looked-up name
    std::string address;        // the numeric address tried last
    int fd = -1;                // the connected socket, handed over on success
    CWakePipe cancel;
};

// True when `host` is a numeric IPv4 or IPv6 address.
bool IsNumericHost(const std::string& host);
// Runs the attempt on the calling thread: lookup, then a connect to each address in turn.
void RunConnectAttempt(const std::shared_ptr<ConnectAttempt>& attempt);
// Ends the wait of the attempt's connect; a running lookup finishes on its own.
void CancelConnectAttempt(ConnectAttempt& attempt);
