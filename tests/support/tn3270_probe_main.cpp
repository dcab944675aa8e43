// Runs one TN3270 display session headless against a host and prints the presentation
// space after each screen the host sent, one text line per row.
//   tn3270_probe HOST PORT [--tn3270e] [--model NAME] [--enter] [--expect TEXT]... [--timeout MS] [--log]
// --enter types nothing and presses Enter once after the first screen (a Read Modified).
// Exit code 0 when the session connected, received a screen and every expected text.
#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/inbound_3270.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "host/tn3270.h"
#include "platform/paths.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Connects a session and records the screen as text each time the data stream code reports a host
// update. The main thread fills in Wnd, installs the recorder as the hook, connects, then blocks
// until enough screens have arrived. Updates come in while it waits, so the screen is read under
// the paint mutex and the recorded list has its own lock. Expected texts are searched for in all
// recorded screens together, after which the session is torn down.
std::string ScreenText()
{
    MutexLock screen(Wnd.hPaintMutex);
    std::string text;
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a) {
        unsigned char c = PS.m_pChars[a];
        // Attributes and unprintable characters become blanks, so each cell still yields one
        // character and the columns stay aligned.
        text += PS.IsFieldAttribute(a) || c < 0x20 || c > 0x7E ? ' ' : char(c);
        // With 80 columns the breaks follow cells 79, 159 and so on. An expected text that wraps
        // across rows therefore does not match.
        if ((a + 1) % PS.m_nCols == 0)
            text += '\n';
    }
    return text;
}

// Keeps the screen as the data stream left it after each host record.
class ScreenRecorder : public IDataStreamHooks {
public:
    void HostUpdated() override
    {
        // Taken before m_lock, so the paint mutex and the list lock are never held together here.
        std::string text = ScreenText();
        std::lock_guard<std::mutex> lock(m_lock);
        m_screens.push_back(text);
        m_changed.notify_all();
    }
    // The count is the total since the start, not the number of new screens. Screens that arrived
    // before the call count too, so an early update is not missed; false means the time ran out.
    bool WaitFor(std::size_t count, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_screens.size() >= count; });
    }
    // Returns a copy, so the caller can go through it without holding the lock.
    std::vector<std::string> Screens()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_screens;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_screens;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HOST PORT [--tn3270e] [--model NAME] [--enter] [--expect TEXT]... [--timeout MS] [--log]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> expected;
    bool enter = false, log = false;
    int timeoutMs = 5000;
    SetText(Wnd.szHostName, argv[1]);
    Wnd.nPortNumber = std::uint16_t(std::atoi(argv[2]));
    // Set before the options are read, so that --model can replace it.
    SetText(Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
    // Unknown options, and options whose value is missing, are skipped silently.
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
        else if (a == "--log")
            log = true;
    }
    if (log) {
        Wnd.bTrace = 1;
        InitAuditLock();
        OpenAuditFile("tn3270_probe.dbg");
        std::fprintf(stderr, "log: %stn3270_probe.dbg\n", StateDir().c_str());
    }
    Wnd.nSessionType = 2;
    Wnd.nConnection = 1;
    // Both mutexes must exist before connecting, because recording a screen locks the paint mutex.
    Wnd.hHostUpdateMutex = CreateMutexHandle();
    Wnd.hPaintMutex = CreateMutexHandle();
    SelectCodePage(CodePageFromCCSID(37));
    ScreenRecorder screens;
    SetDataStreamHooks(&screens);

    Session = new CTn3270;
    Session->Initialize();
    bool ok = ConnectSession() && screens.WaitFor(1, timeoutMs);
    // The inner block releases the host update mutex before the wait for the second screen, so it
    // is not held while the answer is awaited.
    if (ok && enter) {
        {
            MutexLock hostUpdate(Wnd.hHostUpdateMutex);
            PS.ReadModified(AID_ENTER, false);
        }
        ok = screens.WaitFor(2, timeoutMs);
    }
    // Screens are printed even after a timeout, to show how far the session got.
    std::string all;
    for (const auto& screen : screens.Screens()) {
        std::printf("SCREEN:\n%s", screen.c_str());
        all += screen;
    }
    // Goes on after a miss, so every missing text is listed.
    for (const auto& e : expected)
        if (all.find(e) == std::string::npos) {
            std::fprintf(stderr, "missing: %s\n", e.c_str());
            ok = false;
        }
    // The states have to be read before the session is disconnected and destroyed below.
    std::printf("STATE: connection %u session %u\n", unsigned(Session->m_nConnectionState),
                unsigned(Session->m_nSessionState));
    // The session goes first, while the hook and the mutexes still exist; the recorder is a local,
    // so it is unhooked before main returns.
    DisconnectSession(true);
    DestroySession();
    SetDataStreamHooks(nullptr);
    CloseMutexHandle(Wnd.hHostUpdateMutex);
    CloseMutexHandle(Wnd.hPaintMutex);
    if (log)
        CloseAuditFile();
    return ok ? 0 : 1;
}
