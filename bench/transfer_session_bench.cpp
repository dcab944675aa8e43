// A 10 MB binary IND$FILE download through a TN3270 session and the fake host over
// loopback, at the largest field size; timed from the start to the transfer's end.
#include "automation/file_transfer.h"
#include "core/wnd_data.h"
#include "fake_tn3270_host.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "platform/ui_sink.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

constexpr std::size_t kFileSize = 10 * 1000 * 1000;

// Posts and timers are dropped, so the run needs no event loop. A message box goes to stderr and
// is answered with 1 at once, because nobody is there to close it.
class QuietUiSink : public IUiSink {
public:
    void Post(UiTarget, unsigned, std::uintptr_t, std::intptr_t) override {}
    void StartTimer(UiTarget, unsigned, unsigned) override {}
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string& text, const std::string&, unsigned, bool) override
    {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return 1;
    }
    void Beep() override {}
    bool IsUiThread() const override { return std::this_thread::get_id() == m_ui; }

private:
    // Taken when the sink is constructed, so the thread that runs the benchmark counts as the UI
    // thread and every other thread does not.
    std::thread::id m_ui = std::this_thread::get_id();
};

// Carries the outcome from the thread that ends the transfer to the benchmark thread waiting in
// Wait. Both flags change under m_lock, so a waiter that sees m_ended also sees the matching
// m_success.
class EndObserver : public IFileTransferObserver {
public:
    void Finished(const TransferOutcome& outcome) override
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_success = outcome.success;
        m_ended = true;
        // Notified with the lock held, so the waiter cannot leave Wait and let the observer go out
        // of scope while m_cv is still in use.
        m_cv.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> l(m_lock);
        // The predicate covers an end reported before the wait began as well as spurious wakeups.
        // After 120 seconds m_ended is still false and Wait reports failure.
        m_cv.wait_for(l, std::chrono::seconds(120), [&] { return m_ended; });
        return m_ended && m_success;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_ended = false;
    bool m_success = false;
};

// Gives each iteration fresh global state. Wnd is replaced first, because that assignment would
// overwrite mutex handles or settings stored earlier; TearDownSession closes the two handles made
// here.
void SetUpSession(const std::string& target)
{
    Wnd = CWndData();
    Wnd.hHostUpdateMutex = CreateMutexHandle();
    Wnd.hPaintMutex = CreateMutexHandle();
    Wnd.nSessionType = 2;
    Wnd.nConnection = 1;
    std::snprintf(Wnd.szHostName, sizeof Wnd.szHostName, "127.0.0.1");
    std::snprintf(Wnd.szModelName, sizeof Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
    Peers() = HostPeers();
    SelectCodePage(CodePageFromCCSID(37));
    InstallFileTransferHooks();
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Resize(24, 80);
        PS.Clear(false);
    }
    FileTransferBlock& b = Wnd.FileTransfer;
    b = FileTransferBlock{};
    b.TransactionMonitor = 1;
    std::strcpy(b.ProgramName, "IND$FILE");
    std::strcpy(b.HostFileName, "USER.DATA");
    std::snprintf(b.PcFileName, sizeof b.PcFileName, "%s", target.c_str());
    b.StructuredFieldSize = CTransferEngine::kMaxFieldSize;
    b.Timeout = 60;
    Session = new CTn3270;
    Session->Initialize();
}

// The session goes first, while the hooks and mutexes it may use still exist. Clearing the
// HostWait hook matters because it points to a local of the benchmark loop.
void TearDownSession()
{
    DestroySession();
    SetDataStreamHooks(HookOwner::FileTransfer, nullptr);
    SetDataStreamHooks(HookOwner::HostWait, nullptr);
    CloseMutexHandle(Wnd.hHostUpdateMutex);
    CloseMutexHandle(Wnd.hPaintMutex);
}

// Counts the records applied to the screen.
class Updates : public IDataStreamHooks {
public:
    void HostUpdated() override { ++count; }
    std::atomic<int> count{0};
};

// The host's screen arrived and unlocked the keyboard.
bool ScreenShown(const Updates& updates)
{
    // Polls with 1 ms sleeps, so it gives up after at least five seconds. The count is tested
    // first, so that an unlocked keyboard from before the first host record is not taken for a
    // ready screen.
    for (int i = 0; i < 5000; ++i) {
        if (updates.count > 0) {
            MutexLock lock(Wnd.hHostUpdateMutex);
            if (Wnd.nKeyboardLock == 0)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void BM_DownloadTenMegabytes(benchmark::State& state)
{
    QuietUiSink sink;
    SetUiSink(&sink);
    const std::filesystem::path target = std::filesystem::temp_directory_path() / "orvane-transfer-bench.bin";
    fakehost::Bytes data(kFileSize);
    // Bytes 0, 1 and 2 are 0, 7 and 14. Byte 256 is 1792 + 1, which is 1 modulo 256, so each
    // 256-byte block differs from the one before it.
    for (std::size_t i = 0; i < kFileSize; ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    fakehost::Bytes screen = fakehost::LogonScreen("READY");
    // Telnet IAC EOR, which marks the end of the 3270 record.
    screen.insert(screen.end(), {0xFF, 0xEF});
    for (auto _ : state) {
        fakehost::FakeTn3270Host host;
        host.BufferedReads(true);
        fakehost::PlainNegotiation(host, "IBM-3278-2");
        host.Send(screen).ExpectTransferCommand("IND$FILE GET USER.DATA").QueryTransferSize().HostDownload(data);
        host.Start();
        SetUpSession(target.string());
        // Set after SetUpSession, which replaces Wnd and would lose the port.
        Wnd.nPortNumber = host.Port();
        EndObserver observer;
        Updates updates;
        // Installed before the connection is made, so that the first screen record is counted.
        SetDataStreamHooks(HookOwner::HostWait, &updates);
        if (!ConnectSession() || !ScreenShown(updates)) {
            TearDownSession();
            state.SkipWithError("no session");
            break;
        }
        // Connecting and waiting for the logon screen stay outside the measured time, as do the
        // checks after the transfer.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = StartFileTransfer({false, &observer, nullptr}) && observer.Wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::string error;
        // The order matters: file_size throws when the file does not exist, so it is reached only
        // after the transfer and the host script have both succeeded.
        const bool whole = ok && host.Finish(&error) && std::filesystem::file_size(target) == kFileSize;
        // Runs before the result is tested, so success and failure both release the session while
        // the observer and the hooks are still in scope.
        TearDownSession();
        if (!whole) {
            state.SkipWithError(("transfer failed: " + error).c_str());
            break;
        }
    }
    std::filesystem::remove(target);
    // The sink is a local object, so its registration must end before this function returns.
    SetUiSink(nullptr);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
// Manual time makes the reported figure the span passed to SetIterationTime. Three fixed
// iterations move 30,000,000 bytes in all.
BENCHMARK(BM_DownloadTenMegabytes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
