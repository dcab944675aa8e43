/*
 * Checks a wait that watches the host's screen for a cursor position, a text, an unlocked keyboard
 * or a quiet spell. A start answers Met, Armed or Busy, and an armed wait later reports true or
 * false once through its completion. The tests play the host by changing the shared screen under
 * Wnd.hHostUpdateMutex and calling OnHostUpdate, which makes the wait look again. Timeouts fire
 * while the test thread is blocked, so the completion passes its result through a promise that
 * Result waits on.
 */
#include "automation/host_wait.h"
#include "host/data_stream_hooks.h"

#include "../keyboard_actions/screen_fixture.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The 4 x 10 screen of the key actions; the cursor at 7 (row 1, column 8, 1-based).
class HostWaitTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Shorter than the 5000 ms of Result, so a wait that times out is seen as false and not as
        // a missing completion.
        wait.SetTimeout(3000);
    }
    void TearDown() override
    {
        // The completion captures this fixture, and its promise is destroyed before wait is, so no
        // wait may still be armed when the members go.
        wait.Shutdown();
        ScreenTest::TearDown();
    }
    // A promise takes one value only, so a test that arms a second wait after a result must first
    // replace the promise.
    CHostWait::Completion Done()
    {
        return [this](bool met) {
            ++calls;
            result.set_value(met);
        };
    }
    // The completion's result, or nullopt when it did not come within `limit`.
    std::optional<bool> Result(std::chrono::milliseconds limit = 5000ms)
    {
        // A promise gives out its future once, so it is kept across calls that ran into the limit.
        // get() makes it invalid again, and the next call then fetches one from the current
        // promise.
        if (!future.valid())
            future = result.get_future();
        if (future.wait_for(limit) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }
    // A record from the host: the cursor moves, then the receive path's call.
    void HostMovesCursorTo(std::uint32_t address)
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        PS.m_nCursor = address;
        wait.OnHostUpdate();
    }

    CHostWait wait;
    std::promise<bool> result;
    std::future<bool> future;
    std::atomic<int> calls{0};
};

TEST_F(HostWaitTest, CursorAlreadyThereIsMetWithoutArming)
{
    // Address 7 is row 1, column 8. Met is told by the return value alone and the completion is
    // not called; the second start proves that nothing was left armed.
    EXPECT_EQ(wait.WaitForCursor(1, 8, Done()), HostWaitStart::Met);
    EXPECT_FALSE(wait.Armed());
    EXPECT_EQ(wait.WaitForCursor(1, 8, Done()), HostWaitStart::Met);
    EXPECT_EQ(calls, 0);
}

TEST_F(HostWaitTest, CursorWaitCompletesWhenAHostRecordBringsTheCursor)
{
    ASSERT_EQ(wait.WaitForCursor(3, 1, Done()), HostWaitStart::Armed);
    HostMovesCursorTo(5); // row 1: not yet
    HostMovesCursorTo(20); // row 3, column 1
    EXPECT_EQ(Result(), std::optional<bool>(true));
    EXPECT_FALSE(wait.Armed());
    EXPECT_EQ(calls, 1);
}

TEST_F(HostWaitTest, OneWaitAtATime)
{
    ASSERT_EQ(wait.WaitForCursor(3, 1, Done()), HostWaitStart::Armed);
    // A refused start must drop its completion uncalled, hence the FAIL in both.
    EXPECT_EQ(wait.WaitForText("X", 1, 1, [](bool) { FAIL(); }), HostWaitStart::Busy);
    EXPECT_EQ(wait.WaitForQuiet(10, [](bool) { FAIL(); }), HostWaitStart::Busy);
    EXPECT_EQ(wait.nRow, 3); // the armed target is kept
    wait.Cancel();
    EXPECT_EQ(Result(), std::optional<bool>(false));
}

TEST_F(HostWaitTest, TextComparesNullCellsAsBlanks)
{
    Put(20, "A");
    PS.m_pChars[21] = 0;
    Put(22, "B");
    // ReadScreenText counts rows and columns from 0 and WaitForText from 1, so (2, 0) and (3, 1)
    // are both address 20.
    EXPECT_EQ(ReadScreenText(2, 0, 3), "A B");
    EXPECT_EQ(wait.WaitForText("A B", 3, 1, Done()), HostWaitStart::Met);
}

TEST_F(HostWaitTest, TextWaitCompletesOnTheRecordThatWritesIt)
{
    ASSERT_EQ(wait.WaitForText("OK", 4, 9, Done()), HostWaitStart::Armed);
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        Put(38, "OK");
        wait.OnHostUpdate();
    }
    EXPECT_EQ(Result(), std::optional<bool>(true));
}

TEST_F(HostWaitTest, TextPartlyBeyondTheEndNeverMatches)
{
    Put(38, "OK");
    // Only cells 38 and 39 are left, so the text read is shorter than "OK!" and cannot equal it;
    // the wait can end only by its timeout.
    EXPECT_EQ(ReadScreenText(3, 8, 3), "OK");
    wait.SetTimeout(150);
    ASSERT_EQ(wait.WaitForText("OK!", 4, 9, Done()), HostWaitStart::Armed);
    HostMovesCursorTo(0);
    EXPECT_EQ(Result(), std::optional<bool>(false));
}

TEST_F(HostWaitTest, PendingReadHoldsCursorAndTextWaitsButNotTheUnlockWait)
{
    // The cursor is already at the target, yet the wait is armed and the record does not complete
    // it. The false after Cancel proves that, as an earlier completion would have given true.
    session.m_nReadState = RS_READ_MODIFIED;
    EXPECT_EQ(wait.WaitForCursor(1, 8, Done()), HostWaitStart::Armed);
    HostMovesCursorTo(7);
    wait.Cancel();
    EXPECT_EQ(Result(), std::optional<bool>(false));

    result = {};
    Wnd.nKeyboardLock = 1;
    ASSERT_EQ(wait.WaitForKeyboardUnlock(Done()), HostWaitStart::Armed);
    {
        MutexLock lock(Wnd.hHostUpdateMutex);
        Wnd.nKeyboardLock = 0;
        wait.OnHostUpdate();
    }
    EXPECT_EQ(Result(), std::optional<bool>(true));
}

TEST_F(HostWaitTest, TimeoutOfZeroOrLessSelectsTheDefault)
{
    for (std::int32_t ms : {0, -1, -30000}) {
        wait.SetTimeout(ms);
        EXPECT_EQ(wait.Timeout(), kDefaultHostTimeoutMs) << ms;
    }
    wait.SetTimeout(1);
    EXPECT_EQ(wait.Timeout(), 1);
    wait.SetTimeout(0);
    ASSERT_EQ(wait.WaitForCursor(3, 1, Done()), HostWaitStart::Armed);
    EXPECT_EQ(Result(300ms), std::nullopt); // not failed at once
    HostMovesCursorTo(20);
    EXPECT_EQ(Result(), std::optional<bool>(true));
}

TEST_F(HostWaitTest, QuietWaitOnASilentHostEndsAfterTheQuietTime)
{
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(wait.WaitForQuiet(200, Done()), HostWaitStart::Armed);
    EXPECT_EQ(Result(), std::optional<bool>(true));
    EXPECT_GE(Clock::now() - start, 200ms);
}

TEST_F(HostWaitTest, NegativeQuietTimeIsQuietAtOnce)
{
    ASSERT_EQ(wait.WaitForQuiet(-5, Done()), HostWaitStart::Armed);
    EXPECT_EQ(wait.nQuietTime, 0);
    EXPECT_EQ(Result(1000ms), std::optional<bool>(true));
}

TEST_F(HostWaitTest, QuietWaitWhileTheHostKeepsSendingEndsByTheTimeout)
{
    // A record about every 100 ms keeps restarting the 300 ms of quiet, so only the timeout can
    // end the wait. The 20 rounds bound the loop should it not.
    wait.SetTimeout(600);
    ASSERT_EQ(wait.WaitForQuiet(300, Done()), HostWaitStart::Armed);
    std::future<bool> f = result.get_future();
    for (int i = 0; i < 20 && f.wait_for(100ms) != std::future_status::ready; ++i)
        HostMovesCursorTo(0);
    ASSERT_EQ(f.wait_for(0ms), std::future_status::ready);
    EXPECT_FALSE(f.get());
}

TEST_F(HostWaitTest, UpdatedFlagIsReadAndCleared)
{
    // The installed hook reports to the global HostWait, not to the fixture's own wait.
    InstallHostWait();
    DataStreamHooks().HostUpdated();
    EXPECT_TRUE(HostWait.TakeUpdated());
    EXPECT_FALSE(HostWait.TakeUpdated());
    RemoveHostWait();
}

TEST_F(HostWaitTest, ShutdownEndsAnArmedWaitWithFailure)
{
    ASSERT_EQ(wait.WaitForCursor(3, 1, Done()), HostWaitStart::Armed);
    wait.Shutdown();
    // A limit of 0 ms demands that the completion has already run when Shutdown returns.
    EXPECT_EQ(Result(0ms), std::optional<bool>(false));
}

} // namespace
