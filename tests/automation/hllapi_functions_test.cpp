// The less common WinHLLAPI functions by their codes, Pause and Reset System, and the
// notices of host notification and the close intercept as a client receives them.
#include "hllapi_server_fixture.h"

#include "terminal/close_sequence.h"
#include "terminal/commands.h"

namespace {

using hllapi::Reply;
using hllapi::Request;

// One row of a table: `given` prepares the state just before the request runs and may be empty.
// Without a `length` the reply's length is not checked.
struct CodeCase {
    const char* name;
    std::function<void()> given;
    Request request;
    std::int32_t code;
    std::optional<std::uint32_t> length = std::nullopt;
};

class HllapiFunctionsTest : public HllapiServerTest {
protected:
    // Rows run in order as client 1 on the same server, so state left by one row is the starting
    // point of the next. A row that fails does not stop those after it.
    void Check(const std::vector<CodeCase>& cases)
    {
        for (const CodeCase& c : cases) {
            if (c.given)
                c.given();
            Reply r = Run(1, c.request);
            EXPECT_EQ(r.code, c.code) << c.name;
            if (c.length)
                EXPECT_EQ(r.length, *c.length) << c.name;
        }
    }
};

TEST_F(HllapiFunctionsTest, QuerySessionsReleaseAndConvertPosition)
{
    std::strcpy(Wnd.szSessionFile, "/home/u/host.dcnf");
    Reply path = Run(1, Sync(10, "", 64, 0));
    EXPECT_EQ(std::string(path.data.begin(), path.data.end()), "/home/u/host.dcnf");
    EXPECT_EQ(path.length, 17u);
    EXPECT_EQ(Run(1, Sync(10, "", 4, 0)).data.size(), 4u); // never past the client's length
    // Positions count from 1, row by row, on 4 rows of 10 columns. P turns a position into a
    // column in the code and a row in the length: 11 gives 1 and 2. R goes the other way: row 2,
    // column 1 gives (2 - 1) * 10 + 1 = 11. A code of 0 means off the screen.
    Check({
        {"screen size", {}, Sync(10, "", 0, 1), 40},
        {"connected", {}, Sync(10, "", 0, 2), 1},
        {"release", [] { Wnd.bHllapiReserved = 1; }, Sync(12), 0},
        {"P of the first cell of row 2", {}, Sync(99, "xP", 2, 11), 1, 2u},
        {"P of the last cell", {}, Sync(99, "xP", 2, 40), 10, 4u},
        {"P past the screen", {}, Sync(99, "xP", 2, 41), 0},
        {"P of 0", {}, Sync(99, "xP", 2, 0), 0},
        {"R row 2 column 1", {}, Sync(99, "xR", 2, 1), 11},
        {"R row 4 column 10", {}, Sync(99, "xR", 4, 10), 40},
        {"R row past the screen", {}, Sync(99, "xR", 5, 1), 0, 0u},
        {"R column past the screen", {}, Sync(99, "xR", 2, 11), 0},
        {"lower-case letter", {}, Sync(99, "xp", 2, 11), 9999},
    });
    // The release row set this flag to 1 beforehand, so 0 shows that the release cleared it.
    EXPECT_EQ(Wnd.bHllapiReserved, 0);
    session.m_nConnectionState = CS_NOT_CONNECTED;
    Check({
        {"not connected", {}, Sync(10, "", 0, 2), 0},
        {"release without a connection", {}, Sync(12), 1},
    });
}

// The functions that act at a position answer 7 for one off the 4 x 10 screen and 1
// without a session, before anything else.
TEST_F(HllapiFunctionsTest, PositionFunctionsRefuseOffScreenPositionsAndNoSession)
{
    const int functions[] = {8, 14, 31, 32, 33, 34, 40};
    for (int f : functions) {
        SCOPED_TRACE(f);
        // Positions 0 and 41 lie just outside the valid range 1 to 40. For 40 itself any code but
        // 7 will do, since the functions differ in what they then answer.
        EXPECT_EQ(Run(1, Sync(f, "NU", 2, 0)).code, 7);
        EXPECT_EQ(Run(1, Sync(f, "NU", 2, 41)).code, 7);
        EXPECT_NE(Run(1, Sync(f, "NU", 2, 40)).code, 7);
    }
    session.m_nConnectionState = CS_NOT_CONNECTED;
    for (int f : functions)
        EXPECT_EQ(Run(1, Sync(f, "NU", 2, 41)).code, 1) << f;
}

TEST_F(HllapiFunctionsTest, QueryAndStopHostNotification)
{
    // Builds a `given` step with notification switched on. Kind 0 asks for screen changes, 1 for
    // OIA changes and 2 for both; the two flags tell what has changed since.
    auto notify = [](int kind, int ps, int oia) {
        return [=] {
            Wnd.bHllapiNotify = 1;
            Wnd.nHllapiNotifyKind = kind;
            Wnd.bHllapiPsUpdated = ps;
            Wnd.bHllapiOiaUpdated = oia;
        };
    };
    // The code follows the kind asked for, not what changed: kind 2 answers 23 for either change,
    // while kind 0 answers 22 and kind 1 answers 21, each for its own change alone.
    Check({
        {"query with notification off", [] { Wnd.bHllapiUpdateQueried = 0; }, Sync(24), 8},
        {"stop with notification off", {}, Sync(25), 8},
        {"screen changed", notify(0, 1, 1), Sync(24), 22},
        {"screen asked, only the OIA changed", notify(0, 0, 1), Sync(24), 0},
        {"OIA changed", notify(1, 1, 1), Sync(24), 21},
        {"OIA asked, only the screen changed", notify(1, 1, 0), Sync(24), 0},
        {"both asked, OIA changed", notify(2, 0, 1), Sync(24), 23},
        {"both asked, screen changed", notify(2, 1, 0), Sync(24), 23},
        {"nothing changed", notify(2, 0, 0), Sync(24), 0},
    });
    EXPECT_EQ(Wnd.bHllapiUpdateQueried, 1); // the first query set it although it answered 8
    notify(0, 1, 0)();
    EXPECT_EQ(Run(1, Sync(24)).code, 22);
    EXPECT_EQ(Run(1, Sync(24)).code, 0); // the flag it reported is cleared
    Check({
        {"stop", {}, Sync(25), 0},
        {"query after the stop", {}, Sync(24), 8},
        {"stop again", {}, Sync(25), 8},
    });
}

TEST_F(HllapiFunctionsTest, QueryAndStopCloseIntercept)
{
    // A pending close is reported once: the first query answers 26 and clears it, so the next
    // gives 0. After the stop, 8 again means that no intercept is running.
    Check({
        {"query with no intercept", {}, Sync(42), 8},
        {"stop with no intercept", {}, Sync(43), 8},
        {"start", {}, Sync(41, "x1234", 5), 0, 5u},
        {"query, no close asked", {}, Sync(42), 0},
        {"query after a close", [] { Wnd.bHllapiClosePending = 1; }, Sync(42), 26},
        {"query again", {}, Sync(42), 0},
        {"stop", {}, Sync(43), 0},
        {"query after the stop", {}, Sync(42), 8},
    });
    Reply start = Run(1, Sync(41, "x1234", 5));
    ASSERT_EQ(start.data.size(), 5u);
    // The first byte comes back as sent and the other four are zeroed, although the request
    // carried "1234" there.
    EXPECT_EQ(start.data, (std::vector<std::uint8_t>{'x', 0, 0, 0, 0}));
}

TEST_F(HllapiFunctionsTest, StartKeystrokeInterceptAndPostStatusTakeExactLetters)
{
    EXPECT_EQ(Run(1, Sync(50, "xd", 2)).code, 0);
    EXPECT_EQ(Wnd.nHllapiKeyIntercept, 2); // only a capital D asks for AID keys alone
    EXPECT_EQ(Run(1, Sync(50, "xD", 2)).code, 0);
    EXPECT_EQ(Wnd.nHllapiKeyIntercept, 1);
    // With a key waiting, the empty Sent() and the single beep together show a rejection and not
    // merely an empty queue.
    server->keys.post.push_back("M@E");
    EXPECT_EQ(Run(1, Sync(52, "xa", 2)).code, 0);
    EXPECT_TRUE(Sent().empty()); // a lower-case a rejects
    EXPECT_EQ(host.beeps, 1);
}

TEST_F(HllapiFunctionsTest, PauseEndsOnTheNotifiedKindOnly)
{
    // A pause of length 0 is answered at once. A longer one returns a `pending` function instead,
    // which yields nothing while the pause goes on and a reply once it ends.
    EXPECT_EQ(Run(1, Sync(18, "", 0)).code, 0);
    Wnd.bHllapiNotify = 1;
    Wnd.nHllapiNotifyKind = 0;
    HllapiOutcome forced = RunHllapiRequest(*server, 1, Sync(18, "", 20, 0, 0x8000));
    ASSERT_TRUE(forced.pending);
    Wnd.bHllapiPsUpdated = 1;
    EXPECT_FALSE(forced.pending()); // a full pause is not ended by the host

    // The screen flag is still 1 from the step before. Starting this pause clears it, otherwise
    // the old change would end the pause at its first poll.
    HllapiOutcome pause = RunHllapiRequest(*server, 1, Sync(18, "", 20));
    ASSERT_TRUE(pause.pending);
    EXPECT_EQ(Wnd.bHllapiPsUpdated, 0); // changes before the pause do not end it
    // Kind 0 waits for the screen, so the OIA change does not end the pause, yet polling still
    // uses up its flag.
    Wnd.bHllapiOiaUpdated = 1;
    EXPECT_FALSE(pause.pending());
    EXPECT_EQ(Wnd.bHllapiOiaUpdated, 0);
    Wnd.bHllapiPsUpdated = 1;
    auto ended = pause.pending();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->code, 26);
    // The screen change that ended the last pause has not been queried, so a new pause ends at
    // once with 26. The query below reports it with 22, after which a pause has to wait again.
    EXPECT_EQ(Run(1, Sync(18, "", 20)).code, 26); // not queried since
    EXPECT_EQ(Run(1, Sync(24)).code, 22);
    EXPECT_TRUE(RunHllapiRequest(*server, 1, Sync(18, "", 20)).pending);
}

TEST_F(HllapiFunctionsTest, ResetSystemDisconnectsClearsTheServerAndCloses)
{
    // These requests fill the state that the reset must clear. Asynchronous tasks are numbered
    // upwards from 1, which the last check of the test relies on.
    EXPECT_EQ(Run(1, Sync(11)).code, 0);
    EXPECT_EQ(Run(1, Sync(101)).code, 0);
    EXPECT_EQ(Run(1, AsyncOf(Sync(41, "x", 1))).task, 1u);
    EXPECT_EQ(Run(1, AsyncOf(Sync(23, "xB", 2))).task, 2u);
    EXPECT_EQ(Run(1, AsyncOf(Sync(50, "x ", 2))).task, 3u);
    Wnd.bHllapiAsyncSend = Wnd.bHllapiAsyncReceive = 1;
    // The reset works in steps: it issues the disconnect command, then waits in `pending` until
    // the connection is gone, and only then clears the flags and closes. Hence no close is counted
    // while the session is still connected.
    HllapiOutcome reset = RunHllapiRequest(*server, 1, Sync(21));
    ASSERT_TRUE(reset.pending);
    EXPECT_EQ(host.commands, std::vector<unsigned>{ID_DISCONNECT});
    EXPECT_FALSE(reset.pending());
    EXPECT_EQ(host.closes, 0);
    session.m_nConnectionState = CS_NOT_CONNECTED;
    ASSERT_TRUE(reset.pending());
    for (std::int32_t flag : {Wnd.bHllapiReserved, Wnd.bHllapiCloseIntercept, Wnd.bHllapiNotify,
                              Wnd.bHllapiWindowServices, Wnd.bHllapiAsyncClose, Wnd.bHllapiAsyncNotify,
                              Wnd.bHllapiAsyncKeys, Wnd.bHllapiAsyncSend, Wnd.bHllapiAsyncReceive})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(Wnd.nHllapiKeyIntercept, 2); // the intercept's mode stays
    EXPECT_EQ(host.closes, 1);
    session.m_nConnectionState = CS_CONNECTED;
    // Task 1 again shows that the numbering restarts after a reset. The session is marked
    // connected first so that the request meets a connection.
    EXPECT_EQ(Run(1, AsyncOf(Sync(23, "xP", 2))).task, 1u);
}

TEST_F(HllapiFunctionsTest, HostNotificationReachesItsClient)
{
    int end = -1;
    int c = Connect(&end);
    auto started = Ask(c, end, AsyncOf(Sync(23, "xAxxxxo", 7)));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->task, 1u);
    // Kind 1 means OIA changes alone, so the screen event below must send nothing. A notice sent
    // for it would be left in the queue and read in place of the cancel notice.
    EXPECT_EQ(Wnd.nHllapiNotifyKind, 1);
    Wnd.bHllapiPsUpdated = 1;
    server->OnHostEvent(); // a screen change is not what was asked for
    Wnd.bHllapiOiaUpdated = 1;
    server->OnHostEvent();
    auto event = Read(c);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, hllapi::ReplyKind::Async);
    EXPECT_EQ(event->task, 1u);
    EXPECT_EQ(event->code, 23);
    auto cancelled = Ask(c, end, CancelOf(23));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind, hllapi::ReplyKind::Async);
    // The low word carries the function that was cancelled and the high word the status: 23 with
    // 0xF002 gives 0xF0020017. The notice for the cancelled task arrives before the cancel's own
    // answer.
    EXPECT_EQ(static_cast<std::uint32_t>(cancelled->code), 23u | 0xF002u << 16);
    auto answer = Read(c);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0);
}

TEST_F(HllapiFunctionsTest, CloseInterceptNoticeReachesItsClient)
{
    int end = -1;
    int c = Connect(&end);
    auto started = Ask(c, end, AsyncOf(Sync(41, "x", 1)));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->task, 1u);
    // The owner is this very process, which is alive, so the close is held back and its client
    // gets the notice.
    CloseInterceptClient owner{getpid(), started->task};
    EXPECT_EQ(CheckCloseIntercept(Wnd, owner, ProcessAlive, HllapiCloseRequested), InterceptOutcome::Held);
    auto notice = Read(c);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind, hllapi::ReplyKind::Async);
    EXPECT_EQ(notice->task, 1u);
    // Function 41 in the low word and status 26 in the high word make 0x001A0029.
    EXPECT_EQ(static_cast<std::uint32_t>(notice->code), 41u | 26u << 16);
    auto query = Ask(c, end, Sync(42));
    ASSERT_TRUE(query);
    EXPECT_EQ(query->code, 26);
    // Stopping sends two messages: first the end notice for the task that function 41 started,
    // then the answer to the stop itself.
    auto stopped = Ask(c, end, Sync(43));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(static_cast<std::uint32_t>(stopped->code), 41u | 0xF002u << 16);
    auto answer = Read(c);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0);
}

TEST_F(HllapiFunctionsTest, ChangeWindowNameReadsTheNameFromByte2)
{
    struct NamingHost : RecordingHllapiHost {
        void SetWindowName(bool c, const std::string& n) override
        {
            custom = c;
            name = n;
        }
        bool custom = false;
        std::string name;
    };
    // The host is declared before the server that is built on it, so it is also destroyed after
    // it.
    NamingHost naming;
    CHllapiServer s(naming);
    auto run = [&s](const std::string& data, std::uint32_t length) {
        return RunHllapiRequest(s, 1, Sync(105, data, length)).reply.code;
    };
    // The explicit length of 9 is needed because the data begins with a zero byte, at which a
    // plain C string would end. Byte 2 is 1 to set a name, and the name follows it.
    EXPECT_EQ(run(std::string("\0\1Payroll", 9), 9), 1); // window services off
    EXPECT_EQ(RunHllapiRequest(s, 1, Sync(101)).reply.code, 0);
    EXPECT_EQ(run(std::string("\0\1Payroll", 9), 9), 0);
    EXPECT_TRUE(naming.custom);
    EXPECT_EQ(naming.name, "Payroll");
    // The name stops at the zero byte: of the ten bytes sent, "roll" is ignored.
    EXPECT_EQ(run(std::string("a\1Pay\0roll", 10), 10), 0);
    EXPECT_EQ(naming.name, "Pay");
    // A 2 in byte 2 gives up the custom name and needs no text after it.
    EXPECT_EQ(run(std::string("a\2", 2), 2), 0);
    EXPECT_FALSE(naming.custom);
}

} // namespace
