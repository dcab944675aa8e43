// From a key event to the record handed to the socket, in process: the Qt key press of Enter
// goes through the view's key handling, the key-down path and the Read Modified of a logon
// screen into a TN3270 session connected to a loopback host that only counts the records.
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "platform/mutex.h"
#include "terminal/key_translation.h"
#include "terminal/ui/view_keyboard.h"

#include "fake_tn3270_host.h"

#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using fakehost::Bytes;
constexpr std::uint8_t IAC = 0xFF, EOR = 0xEF, SB = 0xFA, SE = 0xF0, WILL = 0xFB, DO = 0xFD;
constexpr quint32 kX11Return = 36;
constexpr std::uint32_t kInputField = 81; // the logon screen's input data

// Negotiates plain TN3270, sends the logon screen and counts the records that come back.
class CountingHost {
public:
    CountingHost()
    {
        m_listen = fakehost::ListenOnLoopback(1, m_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CountingHost()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
        ::close(m_listen);
    }
    std::uint16_t Port() const { return m_port; }
    long Records() const { return m_records; }

private:
    void Run()
    {
        m_socket = ::accept(m_listen, nullptr, nullptr);
        if (m_socket < 0)
            return;
        Bytes out = {IAC, DO, 24, IAC, SB, 24, 1, IAC, SE, IAC, DO, 25, IAC, WILL, 25, IAC, DO, 0, IAC, WILL, 0};
        const Bytes screen = fakehost::LogonScreen("KEY BENCH");
        out.insert(out.end(), screen.begin(), screen.end());
        out.insert(out.end(), {IAC, EOR});
        if (::send(m_socket, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size()))
            return;
        std::uint8_t buf[4096];
        bool iac = false;
        for (ssize_t n; (n = ::recv(m_socket, buf, sizeof buf, 0)) > 0;)
            for (ssize_t i = 0; i < n; ++i) {
                if (iac && buf[i] == EOR)
                    ++m_records;
                iac = !iac && buf[i] == IAC;
            }
    }

    int m_listen = -1, m_socket = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<long> m_records{0};
};

bool ScreenArrived()
{
    MutexLock screen(Wnd.hPaintMutex);
    return PS.m_nSize > kInputField && PS.IsFieldAttribute(kInputField - 1);
}

// A connected session showing the logon screen, with "HI" typed into its input field.
bool Connect(const CountingHost& host)
{
    Wnd.hHostUpdateMutex = CreateMutexHandle();
    Wnd.hPaintMutex = CreateMutexHandle();
    Wnd.nSessionType = 2;
    Wnd.nConnection = 1;
    Wnd.bTN3270E = 0;
    Wnd.bTypeAhead = 0;
    Wnd.nKeyboardType = kKeyboard101;
    LoadKeyboardMap(true);
    SetText(Wnd.szHostName, "127.0.0.1");
    SetText(Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
    Wnd.nPortNumber = host.Port();
    Peers() = HostPeers();
    SelectCodePage(CodePageFromCCSID(37));
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Resize(24, 80);
        PS.Clear(false);
    }
    Session = new CTn3270;
    Session->Initialize();
    if (!ConnectSession())
        return false;
    for (int i = 0; i < 500 && !ScreenArrived(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ScreenArrived())
        return false;
    MutexLock hostUpdate(Wnd.hHostUpdateMutex);
    PS.m_pChars[kInputField] = 'H';
    PS.m_pChars[kInputField + 1] = 'I';
    PS.SetMDT(kInputField);
    return true;
}

void BM_EnterKeyToTheSocket(benchmark::State& state)
{
    CountingHost host;
    if (!Connect(host)) {
        state.SkipWithError("the session did not connect to the loopback host");
        return;
    }
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, kX11Return, 0xFF0D, 0, "\r");
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, kX11Return, 0xFF0D, 0, "\r");
    for (auto _ : state) {
        // as the host's answer would: the keyboard free for the next key
        Wnd.nKeyboardLock = 0;
        Session->m_nReadState = RS_NONE;
        HandleViewKeyPress(press);
        HandleViewKeyRelease(release);
    }
    const long sent = static_cast<long>(state.iterations());
    for (int i = 0; i < 500 && host.Records() < sent; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (host.Records() != sent)
        state.SkipWithError("the host did not get one record per key");
    DisconnectSession(true);
    DestroySession();
}
BENCHMARK(BM_EnterKeyToTheSocket)->Unit(benchmark::kMicrosecond);

} // namespace
