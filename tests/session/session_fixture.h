// A TN3270 display session in a test: the session record set up for a loopback host,
// peers that record what the session asks of the rest of the program, and a UI sink that
// records posts and message boxes.
#pragma once

#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "fake_tn3270_host.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "platform/ui_sink.h"
#include "string_table_fixture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Posts and boxes can come from the receive thread as well as from the test, so both lists are
// guarded by the lock. While a session is running, read them through Boxes and CountPosts.
class RecordingUiSink : public IUiSink {
public:
    struct Posted {
        unsigned msg;
        std::uintptr_t wParam;
    };
    std::mutex lock;
    std::vector<Posted> posts;
    std::vector<std::string> boxes;

    // The target and the last argument are dropped, so posts that differ only in those count as
    // the same.
    void Post(UiTarget, unsigned msg, std::uintptr_t wParam, std::intptr_t) override
    {
        std::lock_guard<std::mutex> l(lock);
        posts.push_back({msg, wParam});
    }
    void StartTimer(UiTarget, unsigned, unsigned) override {}
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string& text, const std::string&, unsigned, bool wait) override
    {
        std::lock_guard<std::mutex> l(lock);
        boxes.push_back(text);
        // Returns at once even when asked to wait, so a worker thread cannot hang a test; the flag
        // is kept once set.
        waitedOffUiThread |= wait && std::this_thread::get_id() != uiThread;
        return answer;
    }
    bool waitedOffUiThread = false; // a worker thread waited for a box
    // The button for the boxes that follow; a test sets it before the call that asks.
    int answer = IDOK;
    void Beep() override {}
    bool IsUiThread() const override { return std::this_thread::get_id() == uiThread; }
    // The thread that builds the fixture counts as the UI thread.
    std::thread::id uiThread = std::this_thread::get_id();

    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> l(lock);
        return boxes;
    }
    int CountPosts(unsigned msg, std::uintptr_t wParam)
    {
        std::lock_guard<std::mutex> l(lock);
        int n = 0;
        for (auto& p : posts)
            n += p.msg == msg && p.wParam == wParam;
        return n;
    }
};

// Counts the screens the data stream applied to PS.
class ScreenCounter : public IDataStreamHooks {
public:
    void HostUpdated() override
    {
        std::lock_guard<std::mutex> l(lock);
        ++count;
        changed.notify_all();
    }
    // Waits for a total since the start or the last Reset, not for n further screens, so it
    // returns at once if they have already arrived. False means the time ran out.
    bool WaitFor(int n, int ms = 5000)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::milliseconds(ms), [&] { return count >= n; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> l(lock);
        return count;
    }
    void Reset()
    {
        std::lock_guard<std::mutex> l(lock);
        count = 0;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
};

class SessionTest : public ::testing::Test {
protected:
    RecordingUiSink sink;
    ScreenCounter screens;
    TempDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData();
        // The mutexes are created after the assignment above, which replaces the whole record and
        // would drop the handles.
        Wnd.hHostUpdateMutex = CreateMutexHandle();
        Wnd.hPaintMutex = CreateMutexHandle();
        Wnd.nSessionType = 2;
        // Tracing and the state folder are set before the log is opened, so the log lands in the
        // temporary folder, where Logged looks for it.
        Wnd.bTrace = 1;
        ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
        InitAuditLock();
        OpenAuditFile("session-test.dbg");
        SetText(Wnd.szHostName, "127.0.0.1");
        SetText(Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
        SetUiSink(&sink);
        Peers() = HostPeers();
        Wnd.nConnection = 1;
        SelectCodePage(CodePageFromCCSID(37));
        SetDataStreamHooks(&screens);
        {
            MutexLock screen(Wnd.hPaintMutex);
            PS.Resize(24, 80);
            PS.Clear(false);
        }
        // Created last, when the code page, sink, hooks and screen it works with are in place.
        Session = new CTn3270;
        Session->Initialize();
    }

    void TearDown() override
    {
        // The session goes first, while the sink, hooks and mutexes it may still use exist; those
        // are taken away afterwards.
        DestroySession();
        SetUiSink(nullptr);
        SetDataStreamHooks(nullptr);
        Peers() = HostPeers();
        CloseMutexHandle(Wnd.hHostUpdateMutex);
        CloseMutexHandle(Wnd.hPaintMutex);
        CloseAuditFile();
        ::unsetenv("XDG_STATE_HOME");
    }

    bool Connect(std::uint16_t port)
    {
        // The port is known only once the fake host has started, so it is set here and not in
        // SetUp.
        Wnd.nPortNumber = port;
        return ConnectSession();
    }

    // Row `row` of PS as text: field attributes and nulls as blanks.
    std::string RowText(std::uint32_t row)
    {
        MutexLock screen(Wnd.hPaintMutex);
        std::string text;
        for (std::uint32_t a = row * PS.m_nCols; a < (row + 1) * PS.m_nCols && a < PS.m_nSize; ++a) {
            unsigned char c = PS.m_pChars[a];
            text += PS.IsFieldAttribute(a) || c < 0x20 ? ' ' : char(c);
        }
        return text;
    }

    // The predicate runs first and then about every 2 ms, without a lock of its own; for data that
    // the receive thread changes, it must take the lock itself, for example with
    // UnderHostUpdateLock. The time limit is checked between calls, so a slow predicate can
    // overrun it.
    template <class Pred>
    bool WaitUntil(Pred pred, int ms = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // A field of `Wnd` that the receive thread changes under the host-update lock.
    template <class T>
    static T UnderHostUpdateLock(const T& field)
    {
        // The returned copy is made before the lock is released, although the parameter is a
        // reference.
        MutexLock lock(Wnd.hHostUpdateMutex);
        return field;
    }

    // Whether the diagnostic log holds `line` as one whole line.
    bool Logged(const std::string& line) { return dir.Read("orvane/session-test.dbg").find(") " + line + "\r\n") != std::string::npos; }

};
