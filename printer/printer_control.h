// The control socket of a printer instance: its display instance tells it to connect,
// disconnect or close (WMU_ASSOCPRINTERCONNECT, ...DISCONNECT, ...CLOSE) over the private
// runtime socket "printer-<pid of the printer instance>". A message is its number as four
// bytes in host order; connections from another user are refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>

// The socket name of the printer instance with process id `pid`.
std::string PrinterControlSocketName(pid_t pid);
// Whether `msg` is one of the three messages of the control socket.
bool IsPrinterControlMessage(std::uint32_t msg);

class CPrinterControl {
public:
    // Listens for this process; each message goes to `deliver` on the control thread. A
    // display whose connection ends without the close message has ended: that is a close.
    explicit CPrinterControl(std::function<void(unsigned msg)> deliver);
    ~CPrinterControl(); // the thread ends and the socket file is removed
    CPrinterControl(const CPrinterControl&) = delete;
    CPrinterControl& operator=(const CPrinterControl&) = delete;

    bool Listening() const { return m_listen >= 0; }

private:
    void Run();
    // Reads what `fd` holds; false when the connection is over.
    bool ReadMessages(int fd, std::string& pending);

    std::function<void(unsigned)> m_deliver;
    std::string m_name;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    bool m_closed = false; // the close message was delivered
    std::thread m_thread;
};
