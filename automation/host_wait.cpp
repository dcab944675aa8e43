/*
 * Lets one caller at a time wait for a screen, cursor, keyboard or quiet condition and get a
 * callback when it is met or time runs out. The WaitFor methods arm the wait under the host-update
 * lock; OnHostUpdate then tests the condition and signals a worker thread, which alone keeps the
 * deadlines and calls the completion. A non-empty m_done marks an armed wait for the worker, while
 * nKind tells the other methods whether one is taken.
 */
#include "automation/host_wait.h"

#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/presentation_space.h"
#include "host/session_peers.h"

#include <algorithm>
#include <system_error>

CHostWait HostWait;

std::string ReadScreenText(std::int32_t row, std::int32_t col, std::int32_t count)
{
    const std::int32_t rows = std::int32_t(PS.m_nRows), cols = std::int32_t(PS.m_nCols);
    if (row < 0 || row >= rows || col < 0 || col >= cols || count <= 0 || PS.m_pChars.empty())
        return {};
    const std::int32_t start = row * cols + col;
    // The text runs on over row ends but stops at the end of the screen: on 24 by 80, row 23,
    // column 70 and count 20 give start 1910 and 10 characters.
    const std::int32_t n = std::min(count, std::int32_t(PS.m_nSize) - start);
    std::string text(PS.m_pChars.begin() + start, PS.m_pChars.begin() + start + n);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

namespace {

bool ReadPending()
{
    const IHostSession* session = HostSession();
    return session && session->m_nReadState != RS_NONE;
}

class HostWaitHooks : public IDataStreamHooks {
public:
    void HostUpdated() override { HostWait.bUpdated = 1; }
};

HostWaitHooks g_hooks;

} // namespace

CHostWait::~CHostWait() { Shutdown(); }

bool CHostWait::ConditionHolds() const
{
    switch (nKind.load()) {
    case HW_CURSOR: {
        const std::uint32_t cols = PS.m_nCols, cursor = PS.m_nCursor;
        // The cursor is a zero-based offset, the wanted row and column count from 1: offset 165 on
        // 80 columns is row 3, column 6. The test of cols guards the division.
        return !ReadPending() && cols && std::int32_t(cursor % cols) == nCol - 1 &&
               std::int32_t(cursor / cols) == nRow - 1;
    }
    case HW_TEXT:
        // A target that would run past the screen's end never matches, as the text read is
        // shorter. An empty target matches once no read is pending.
        return !ReadPending() && ReadScreenText(nRow - 1, nCol - 1, std::int32_t(m_target.size())) == m_target;
    case HW_KEYBOARD_UNLOCKED:
        return Wnd.nKeyboardLock == 0;
    default:
        return false;
    }
}

HostWaitStart CHostWait::Arm(std::int32_t kind, Completion done)
{
    // under the host-update lock, taken by the caller, after it saw no wait armed
    const std::int32_t previous = nKind.exchange(kind);
    if (kind != HW_QUIET && ConditionHolds()) {
        nKind = previous;
        return HostWaitStart::Met;
    }
    std::lock_guard lock(m_lock);
    // The worker starts with the first wait that needs it. Clearing m_stop lets a wait after
    // Shutdown start a new one.
    if (!m_thread.joinable()) {
        try {
            m_stop = false;
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            nKind = HW_NONE;
            return HostWaitStart::Refused;
        }
    }
    const Clock::time_point now = Clock::now();
    m_deadline = now + std::chrono::milliseconds(nTimeout);
    m_quietEnd = now + std::chrono::milliseconds(nQuietTime);
    m_signalled = false;
    m_done = std::move(done);
    m_cv.notify_all();
    return HostWaitStart::Armed;
}

HostWaitStart CHostWait::WaitForCursor(std::int32_t row, std::int32_t col, Completion done)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    if (nKind.load() != HW_NONE)
        return HostWaitStart::Busy;
    nRow = row;
    nCol = col;
    return Arm(HW_CURSOR, std::move(done));
}

HostWaitStart CHostWait::WaitForText(const std::string& text, std::int32_t row, std::int32_t col, Completion done)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    if (nKind.load() != HW_NONE)
        return HostWaitStart::Busy;
    nRow = row;
    nCol = col;
    m_target = text;
    return Arm(HW_TEXT, std::move(done));
}

HostWaitStart CHostWait::WaitForQuiet(std::int32_t ms, Completion done)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    if (nKind.load() != HW_NONE)
        return HostWaitStart::Busy;
    // A negative time counts as 0; the wait is still armed, and the worker rather than this call
    // reports it.
    nQuietTime = std::max(ms, 0);
    return Arm(HW_QUIET, std::move(done));
}

HostWaitStart CHostWait::WaitForKeyboardUnlock(Completion done)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    if (nKind.load() != HW_NONE)
        return HostWaitStart::Busy;
    return Arm(HW_KEYBOARD_UNLOCKED, std::move(done));
}

void CHostWait::Signal()
{
    std::lock_guard lock(m_lock);
    if (!m_done)
        return;
    // The signal is kept, so the wait ends as met even if the screen changes again before the
    // worker wakes.
    m_signalled = true;
    m_cv.notify_all();
}

void CHostWait::OnHostUpdate()
{
    const std::int32_t kind = nKind.load();
    if (kind == HW_QUIET)
        RestartQuiet();
    else if (kind != HW_NONE && ConditionHolds())
        Signal();
}

void CHostWait::RestartQuiet()
{
    std::lock_guard lock(m_lock);
    // Checked again under the lock, because the wait may have ended since OnHostUpdate read the
    // kind.
    if (!m_done || nKind.load() != HW_QUIET)
        return;
    m_quietEnd = Clock::now() + std::chrono::milliseconds(nQuietTime);
    m_cv.notify_all();
}

void CHostWait::Cancel()
{
    std::lock_guard lock(m_lock);
    if (!m_done)
        return;
    // Cancelling only moves the deadline to now; the worker then calls the completion, with false
    // unless the condition was already met.
    m_deadline = Clock::now();
    m_cv.notify_all();
}

void CHostWait::Run()
{
    std::unique_lock lock(m_lock);
    // With a wait still armed at the stop, the loop goes round once more, so its completion is
    // called with false instead of being lost.
    while (!m_stop || m_done) {
        if (!m_done) {
            m_cv.wait(lock);
            continue;
        }
        const Clock::time_point now = Clock::now();
        const bool quiet = nKind.load() == HW_QUIET;
        Clock::time_point until = m_deadline;
        bool ended = m_stop || now >= m_deadline, met = m_signalled;
        if (quiet) {
            // Quiet counts only if it ends by the deadline. With a time-out of 5000 ms and 1000 ms
            // of quiet, a last update at 3800 is met at 4800; one at 4500 would need 5500, so the
            // wait fails at 5000.
            met = m_quietEnd <= m_deadline && now >= m_quietEnd;
            until = std::min(until, m_quietEnd);
        }
        if (!met && !ended) {
            m_cv.wait_until(lock, until);
            continue;
        }
        Completion done = std::move(m_done);
        m_done = nullptr;
        // The kind is freed and the lock released before the call, so the completion can arm the
        // next wait without finding it busy or blocking on m_lock.
        nKind = HW_NONE;
        const bool result = met && !m_stop;
        lock.unlock();
        done(result);
        lock.lock();
    }
}

void CHostWait::Shutdown()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_cv.notify_all();
    }
    // The lock is released by now, since the worker needs it to finish. A second call finds no
    // thread to join, so the destructor may follow RemoveHostWait.
    if (m_thread.joinable())
        m_thread.join();
}

void InstallHostWait()
{
    SetDataStreamHooks(HookOwner::HostWait, &g_hooks);
    Peers().OnHostUpdate = [] { HostWait.OnHostUpdate(); };
}

void RemoveHostWait()
{
    // The host's callbacks are taken away before the worker is stopped, and the wait still armed
    // then ends with false.
    Peers().OnHostUpdate = nullptr;
    SetDataStreamHooks(HookOwner::HostWait, nullptr);
    HostWait.Shutdown();
}
