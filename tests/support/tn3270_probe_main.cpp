// Runs one TN3270 display session headless against a host and prints what it received:
// every 3270 record as its text (orders skipped, EBCDIC 037 shown as ASCII).
//   tn3270_probe HOST PORT [--tn3270e] [--model NAME] [--enter] [--expect TEXT]... [--timeout MS] [--log]
// Exit code 0 when the session connected, received a screen and every expected text.
#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "platform/paths.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned char kCp037[256] = {
    46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46,
    46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46,
    46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46,
    46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46,
    32, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 60, 40, 43, 124,
    38, 46, 46, 46, 46, 46, 46, 46, 46, 46, 33, 36, 42, 41, 59, 46,
    45, 47, 46, 46, 46, 46, 46, 46, 46, 46, 46, 44, 37, 95, 62, 63,
    46, 46, 46, 46, 46, 46, 46, 46, 46, 96, 58, 35, 64, 39, 61, 34,
    46, 97, 98, 99, 100, 101, 102, 103, 104, 105, 46, 46, 46, 46, 46, 46,
    46, 106, 107, 108, 109, 110, 111, 112, 113, 114, 46, 46, 46, 46, 46, 46,
    46, 126, 115, 116, 117, 118, 119, 120, 121, 122, 46, 46, 46, 46, 46, 46,
    94, 46, 46, 46, 46, 46, 46, 46, 46, 46, 91, 93, 46, 46, 46, 46,
    123, 65, 66, 67, 68, 69, 70, 71, 72, 73, 46, 46, 46, 46, 46, 46,
    125, 74, 75, 76, 77, 78, 79, 80, 81, 82, 46, 46, 46, 46, 46, 46,
    92, 46, 83, 84, 85, 86, 87, 88, 89, 90, 46, 46, 46, 46, 46, 46,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 46, 46, 46, 46, 46, 46,
};

// The text of a 3270 write: data bytes as ASCII, orders and their operands left out.
std::string WriteText(const std::uint8_t* p, std::size_t n)
{
    std::string text;
    std::size_t i = n > 2 ? 2 : n; // command and WCC
    while (i < n) {
        std::uint8_t b = p[i];
        switch (b) {
        case 0x11: case 0x12: i += 3; text += ' '; break;       // SBA, EUA
        case 0x1D: i += 2; text += ' '; break;                  // SF
        case 0x28: i += 3; break;                               // SA
        case 0x29: case 0x2C: i += 2 + 2 * (i + 1 < n ? p[i + 1] : 0); text += ' '; break; // SFE, MF
        case 0x3C: i += 4; break;                               // RA
        case 0x08: i += 2; break;                               // GE
        case 0x13: case 0x05: i += 1; break;                    // IC, PT
        default: text += char(kCp037[b] == '.' && b < 0x40 ? ' ' : kCp037[b]); i += 1; break;
        }
    }
    return text;
}

struct Received {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> screens;
};

Received g_received;
bool g_log = false;

void InstallPeers()
{
    Peers().Outbound_3270 = [](const std::uint8_t* p, std::size_t n, bool, bool) {
        std::lock_guard<std::mutex> lock(g_received.lock);
        g_received.screens.push_back(WriteText(p, n));
        g_received.changed.notify_all();
    };
}

bool WaitForScreens(std::size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_received.lock);
    return g_received.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return g_received.screens.size() >= count; });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HOST PORT [--tn3270e] [--model NAME] [--enter] [--expect TEXT]... [--timeout MS] [--log]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> expected;
    bool enter = false;
    int timeoutMs = 5000;
    SetText(Wnd.szHostName, argv[1]);
    Wnd.nPortNumber = std::uint16_t(std::atoi(argv[2]));
    SetText(Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tn3270e")
            Wnd.bTN3270E = 1;
        else if (a == "--model" && i + 1 < argc)
            SetText(Wnd.szModelName, argv[++i]);
        else if (a == "--enter")
            enter = true;
        else if (a == "--expect" && i + 1 < argc)
            expected.push_back(argv[++i]);
        else if (a == "--timeout" && i + 1 < argc)
            timeoutMs = std::atoi(argv[++i]);
        else if (a == "--log") {
            g_log = true;
            Wnd.bTrace = 1;
        }
    }
    if (g_log) {
        InitAuditLock();
        OpenAuditFile("tn3270_probe.dbg");
        std::fprintf(stderr, "log: %stn3270_probe.dbg\n", StateDir().c_str());
    }
    Wnd.nSessionType = 2;
    Wnd.hHostUpdateMutex = CreateMutexHandle();
    Wnd.hPaintMutex = CreateMutexHandle();
    InstallPeers();

    Session = new CTn3270;
    Session->Initialize();
    bool ok = ConnectSession() && WaitForScreens(1, timeoutMs);
    if (ok && enter) {
        const std::uint8_t aid[] = {0x7D, 0x40, 0x40};
        Session->Send(aid, sizeof aid);
        ok = WaitForScreens(2, timeoutMs);
    }
    std::string all;
    {
        std::lock_guard<std::mutex> lock(g_received.lock);
        for (const auto& s : g_received.screens) {
            std::printf("SCREEN: %s\n", s.c_str());
            all += s + "\n";
        }
    }
    for (const auto& e : expected)
        if (all.find(e) == std::string::npos) {
            std::fprintf(stderr, "missing: %s\n", e.c_str());
            ok = false;
        }
    std::printf("STATE: connection %u session %u\n", unsigned(Session->m_nConnectionState.load()),
                unsigned(Session->m_nSessionState.load()));
    DisconnectSession(true);
    DestroySession();
    CloseMutexHandle(Wnd.hHostUpdateMutex);
    CloseMutexHandle(Wnd.hPaintMutex);
    CloseAuditFile();
    return ok ? 0 : 1;
}
