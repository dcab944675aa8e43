// The host wait behind the automation waits: the cursor at a position, a text at a
// position, the keyboard unlocked, or no host record for a quiet time. A wait never blocks
// its caller: it is armed under the host-update lock and its completion is called once,
// on the wait's own thread, when the condition holds or the time-out ends it. One wait is
// armed at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// nKind
enum : std::int32_t { HW_NONE = 0, HW_CURSOR = 1, HW_TEXT = 3, HW_QUIET = 4, HW_KEYBOARD_UNLOCKED = 5 };

inline constexpr std::int32_t kDefaultHostTimeoutMs = 30000;

// What arming a wait found.
enum class HostWaitStart { Met, Armed, Busy, Refused };

// `count` characters of the screen from 0-based row and column, never beyond its end;
// null cells read as blanks. Empty outside the screen.
std::string ReadScreenText(std::int32_t row, std::int32_t col, std::int32_t count);

class CHostWait {
public:
    using Completion = std::function<void(bool met)>;

    CHostWait() = default;
    ~CHostWait();
    CHostWait(const CHostWait&) = delete;
    CHostWait& operator=(const CHostWait&) = delete;

    // The longest wait in milliseconds; 0 or less selects the default, so no wait fails at
    // once or waits for ever.
    void SetTimeout(std::int32_t ms) { nTimeout = ms > 0 ? ms : kDefaultHostTimeoutMs; }
    std::int32_t Timeout() const { return nTimeout; }

    // 1-based targets. Met: the condition holds now and `done` is never called; Armed:
    // `done` is called once; Busy: another wait is armed; Refused: the quiet wait cannot start.
    HostWaitStart WaitForCursor(std::int32_t row, std::int32_t col, Completion done);
    HostWaitStart WaitForText(const std::string& text, std::int32_t row, std::int32_t col, Completion done);
    // A quiet time below 0 counts as 0.
    HostWaitStart WaitForQuiet(std::int32_t ms, Completion done);
    HostWaitStart WaitForKeyboardUnlock(Completion done);

    // From the receive paths after every record, under the host-update lock.
    void OnHostUpdate();
    // The quiet period starts again.
    void RestartQuiet();
    // Ends an armed wait with failure (the caller went away, the program ends).
    void Cancel();
    // Stops the wait thread; an armed wait ends with failure.
    void Shutdown();

    bool Armed() const { return nKind.load() != HW_NONE; }
    // Whether the host changed the screen since the last call; the call clears it.
    bool TakeUpdated() { return bUpdated.exchange(0) != 0; }

    std::int32_t nTimeout = kDefaultHostTimeoutMs;
    std::int32_t nRow = 0, nCol = 0;
    std::int32_t nQuietTime = 0;
    std::atomic<std::int32_t> bUpdated{0};
    std::atomic<std::int32_t> nKind{HW_NONE};

private:
    using Clock = std::chrono::steady_clock;

    bool ConditionHolds() const;
    HostWaitStart Arm(std::int32_t kind, Completion done);
    void Signal();
    void Run();

    std::string m_target;
    std::mutex m_lock; // innermost: after the host-update lock
    std::condition_variable m_cv;
    std::thread m_thread;
    Completion m_done;
    Clock::time_point m_deadline{};
    Clock::time_point m_quietEnd{};
    bool m_signalled = false;
    bool m_stop = false;
};

extern CHostWait HostWait;

// The data stream's updated flag and the receive paths' OnHostUpdate reach HostWait.
void InstallHostWait();
void RemoveHostWait();
