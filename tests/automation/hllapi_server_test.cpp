/*
 * Drives the HLLAPI server in two ways: through real client sockets, for framing and the end of a
 * connection, and through direct request calls with a client number, for the functions themselves.
 * Results are read from the reply, from the window, screen and key queues the server shares with
 * the terminal, and from the data sent to the host. A request that must wait returns a pending
 * callable, which the tests poll by hand. The last two tests need no screen and check the peer's
 * user and the listening folder.
 */
#include "hllapi_server_fixture.h"

#include "automation/hllapi_intercept.h"
#include "platform/runtime_socket.h"
#include "terminal/hot_spot_run.h"
#include "terminal/key_actions.h"
#include "terminal/key_function_codes.h"

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using hllapi::Reply;

TEST_F(HllapiServerTest, SocketIsPrivate)
{
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(server->SocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(HllapiServerTest, AnswersCarryCodeAndTaskApart)
{
    int end = -1;
    int c = Connect(&end);
    hllapi::Request r = Sync(7);
    Feed(c, end, Frame(r));
    auto reply = Read(c);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(reply->task, 0u);
    // Function 7 answers through length and counts positions from 1, so address 7 comes back as 8.
    EXPECT_EQ(reply->length, 8u); // cursor address 7

    r = Sync(50, "xD", 2);
    r.kind = hllapi::RequestKind::Async;
    Feed(c, end, Frame(r));
    reply = Read(c);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0);
    // The async start is answered at once with a task number. It has its own field because a 1 in
    // code would read as an error.
    EXPECT_EQ(reply->task, 1u);
}

struct HostileCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

TEST_F(HllapiServerTest, HostileFramesCloseOnlyTheirConnection)
{
    // The first four bytes are the length, lowest byte first. This frame announces 0x7FFFFFFF
    // bytes and brings three, so the server has to refuse on the length alone instead of waiting
    // for the rest.
    std::vector<std::uint8_t> oversized = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    std::vector<std::uint8_t> truncated = {3, 0, 0, 0, 1, 0, 0};          // shorter than a header
    std::vector<std::uint8_t> badKind = Frame(Sync(7));
    badKind[4] = 9;
    std::vector<std::uint8_t> twoAtOnce = Frame(Sync(51));                 // Get Key waits...
    const auto second = Frame(Sync(7));                                    // ...and a second request
    twoAtOnce.insert(twoAtOnce.end(), second.begin(), second.end());
    const HostileCase cases[] = {{"oversized", oversized}, {"truncated", truncated}, {"bad kind", badKind},
                                 {"two outstanding", twoAtOnce}};
    int goodEnd = -1;
    int good = Connect(&goodEnd);
    // With interception on, Get Key stays outstanding, so the second request in the same write
    // arrives before the first is answered.
    Wnd.nHllapiKeyIntercept = 2;
    for (const HostileCase& h : cases) {
        int end = -1;
        int bad = Connect(&end);
        Feed(bad, end, h.bytes);
        EXPECT_FALSE(Read(bad)) << h.name;
        // The good client asks again after each bad frame, to show that its own connection
        // survived.
        Feed(good, goodEnd, Frame(Sync(7)));
        auto reply = Read(good);
        ASSERT_TRUE(reply) << h.name;
        EXPECT_EQ(reply->length, 8u) << h.name;
    }
}

TEST_F(HllapiServerTest, OutOfRangeRequestsAreRefused)
{
    // Unknown functions, 17-bit lengths and positions, lengths past the data or the screen.
    EXPECT_EQ(Run(1, Sync(77)).code, 1);
    // 0x10000 and 0x10001 are just past 16 bits; they must be refused, not cut down to 0 and 1.
    EXPECT_EQ(Run(1, Sync(8, "", 0x10000, 1)).code, 2);
    EXPECT_EQ(Run(1, Sync(7, "", 0, 0x10001)).code, 2);
    EXPECT_EQ(Run(1, Sync(6, "USER", 0xFFFF, 1)).code, 2);
    EXPECT_EQ(Run(1, Sync(30, "USER", 0xFFFF, 8)).code, 2);
    Reply copy = Run(1, Sync(8, "", 0xFFFF, 39));
    EXPECT_EQ(copy.code, 0);
    EXPECT_LE(copy.data.size(), 0xFFFFu);
    EXPECT_EQ(copy.data.size(), 3u); // positions 39 and 40, and the terminator
    // Function 34 returns the full length asked for, unlike function 8 above, which stops at the
    // end of the screen.
    Reply field = Run(1, Sync(34, "", 0xFFFF, 8));
    EXPECT_EQ(field.data.size(), 0xFFFFu);
    EXPECT_EQ(field.code, 6);
    EXPECT_EQ(Run(1, Sync(3, std::string(0xFFFF, 'a'), 0xFFFF)).code, 5); // typing ran into a protected field
    EXPECT_EQ(Wnd.nKeyboardLock, kLockProtected);
    // The lock left by the typing has to go first, since function 15 answers 5 under a locked
    // keyboard and would never reach the cut.
    Wnd.nKeyboardLock = kLockFree;
    EXPECT_EQ(Run(1, Sync(15, std::string(0xFFFF, 'b'), 0xFFFF, 8)).code, 6); // cut at the screen end
}

TEST_F(HllapiServerTest, HoldingsEndWithTheConnection)
{
    int end = -1;
    int c = Connect(&end);
    Feed(c, end, Frame(Sync(11)));
    ASSERT_TRUE(Read(c));
    EXPECT_EQ(Wnd.bHllapiReserved, 1);
    Feed(c, end, Frame(Sync(50, "x ", 2)));
    ASSERT_TRUE(Read(c));
    EXPECT_EQ(Wnd.nHllapiKeyIntercept, 2);
    // No Read follows: there is no answer yet, and Read would block.
    Feed(c, end, Frame(Sync(51))); // Get Key waits for a key
    EXPECT_TRUE(host.ticking);
    // Shutting down makes the server's next read see the end of the stream, while the descriptor
    // stays open for TearDown to close. OnReadable is called by hand because the test itself plays
    // the event loop.
    shutdown(c, SHUT_RDWR);
    server->OnReadable(end);
    EXPECT_EQ(Wnd.bHllapiReserved, 0);
    EXPECT_EQ(Wnd.nHllapiKeyIntercept, 0);
    EXPECT_FALSE(host.ticking);
    server->OnTick(); // nothing left that could answer the gone client
}

TEST_F(HllapiServerTest, OneClientsStartIsNotTakenOverByAnother)
{
    EXPECT_EQ(Run(1, Sync(23, "xP", 2)).code, 0);
    // The second client's start is refused and must leave the first one's settings alone, so the
    // notify kind stays 0 and the intercept kind stays 1. Its cancel finds nothing of its own and
    // gets 0xF000.
    EXPECT_EQ(Run(2, Sync(23, "xO", 2)).code, 2);
    EXPECT_EQ(Wnd.nHllapiNotifyKind, 0);
    EXPECT_EQ(Run(1, Sync(50, "xD", 2)).code, 0);
    EXPECT_EQ(Run(2, Sync(50, "x ", 2)).code, 9);
    EXPECT_EQ(Wnd.nHllapiKeyIntercept, 1);
    EXPECT_EQ(CancelHllapiRequest(*server, 2, 50), 0xF000);
}

TEST_F(HllapiServerTest, WaitsAreTheirOwnAndEndWithADisconnect)
{
    // The lock keeps function 4 waiting. The synchronous wait comes back as a callable that stays
    // empty until there is an answer; the async one returns task 1 at once and is ended through a
    // cancel.
    Wnd.nKeyboardLock = 6;
    hllapi::Request wait = Sync(4, "", 0, 0, 999);
    HllapiOutcome first = RunHllapiRequest(*server, 1, wait);
    wait.kind = hllapi::RequestKind::Async;
    HllapiOutcome async = RunHllapiRequest(*server, 2, wait);
    ASSERT_TRUE(first.pending);
    EXPECT_EQ(async.reply.task, 1u);
    EXPECT_FALSE(first.pending());
    EXPECT_EQ(CancelHllapiRequest(*server, 2, 4), 0);
    EXPECT_EQ(CancelHllapiRequest(*server, 2, 4), 0xF000);
    EXPECT_FALSE(first.pending()); // the cancel of another client's wait left this one
    session.m_nConnectionState = CS_NOT_CONNECTED;
    auto reply = first.pending();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 1);
}

TEST_F(HllapiServerTest, AidOnlyInterceptQueuesPf3UntilItIsAccepted)
{
    EXPECT_EQ(Run(1, Sync(50, "xD", 2)).code, 0);
    // False means the key was not taken: in this mode Tab and plain characters pass by, while Pf3,
    // two after Pf1, is held back and nothing is sent yet.
    EXPECT_FALSE(InterceptKey(KFC_TAB));
    EXPECT_FALSE(InterceptChar('a'));
    EXPECT_TRUE(InterceptKey(KFC_PF1 + 2));
    EXPECT_TRUE(Sent().empty());
    HllapiOutcome get = RunHllapiRequest(*server, 1, Sync(51, "x", 8));
    ASSERT_TRUE(get.pending);
    auto key = get.pending();
    ASSERT_TRUE(key);
    EXPECT_EQ(std::string(key->data.begin() + 1, key->data.begin() + 4), "M@3");
    EXPECT_EQ(key->length, 4u);
    EXPECT_TRUE(Sent().empty());
    // Reading the key with function 51 did not send it; accepting it with function 52 does.
    EXPECT_EQ(Run(1, Sync(52, "xA", 2)).code, 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0xF3);

    Wnd.nKeyboardLock = kLockFree;
    EXPECT_TRUE(InterceptChar('\r'));
    EXPECT_EQ(Run(1, Sync(52, "xR", 2)).code, 0);
    EXPECT_EQ(Sent().size(), 1u); // the rejected Enter is not sent
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(Run(1, Sync(52, "xA", 2)).code, 9); // queue 1 is empty
}

TEST_F(HllapiServerTest, KeyQueuesAreBounded)
{
    EXPECT_EQ(Run(1, Sync(50, "x ", 2)).code, 0);
    // Each key goes into both queues. Past the limit InterceptChar still returns true, so the ten
    // extra keys are swallowed without being queued.
    for (std::size_t i = 0; i < kMaxQueuedKeys + 10; ++i)
        EXPECT_TRUE(InterceptChar('k'));
    EXPECT_EQ(server->keys.post.size(), kMaxQueuedKeys);
    EXPECT_EQ(server->keys.getKey.size(), kMaxQueuedKeys);
}

TEST_F(HllapiServerTest, HotSpotCharactersGoToKeystrokeInterception)
{
    EXPECT_EQ(Run(1, Sync(50, "x ", 2)).code, 0);
    PS.m_nCursor = 7;
    EXPECT_FALSE(StartHotSpotKeys("ab<Enter>"));
    EXPECT_EQ(server->keys.post, (std::deque<std::string>{"Aa", "Ab"}));
    EXPECT_EQ(Text(7, 2), "__"); // intercepted, not typed
    ASSERT_EQ(Sent().size(), 1u); // the named key runs its action
    EXPECT_EQ(Sent()[0][0], AID_ENTER);
}

TEST_F(HllapiServerTest, CopyStringFunctionsCountTheirOwnCharacters)
{
    Wnd.bHllapiPsUpdated = 1; // the host's flag says nothing about this copy
    EXPECT_EQ(Run(1, Sync(15, "xx", 2, 2)).code, 5); // protected: nothing stored
    // Position 8 is address 7, where the cursor already stands; it must still be there after the
    // copy.
    EXPECT_EQ(Run(1, Sync(15, "ab", 2, 8)).code, 0);
    EXPECT_EQ(Text(7, 2), "ab");
    EXPECT_EQ(PS.m_nCursor, 7u);
    Wnd.nKeyboardLock = kLockProtected;
    EXPECT_EQ(Run(1, Sync(15, "cd", 2, 8)).code, 5);
    EXPECT_EQ(Run(1, Sync(33, "cd", 2, 8)).code, 5);
    Wnd.nKeyboardLock = 6;
    EXPECT_EQ(Run(1, Sync(15, "cd", 2, 8)).code, 5);
    EXPECT_EQ(Run(1, Sync(33, "cd", 2, 8)).code, 5);
    Wnd.nKeyboardLock = kLockFree;
    // Position 21 is address 20. Eight of the ten characters fit, and the ninth cell read back
    // below must still be blank.
    EXPECT_EQ(Run(1, Sync(33, "0123456789", 10, 21)).code, 6); // cut to the field's 8
    EXPECT_EQ(Text(20, 9), "01234567_");
}

TEST_F(HllapiServerTest, SendKeyTypesALessThanAndRefusesUnknownMnemonics)
{
    EXPECT_EQ(Run(1, Sync(3, "<Enter>", 7)).code, 0);
    EXPECT_EQ(Text(7, 7), "<Enter>");
    EXPECT_TRUE(Sent().empty());
    // The whole text is converted before anything is typed, so the bad mnemonic also stops zz.
    // Address 14, the cell after the seven characters typed above, stays empty.
    EXPECT_EQ(Run(1, Sync(3, "zz@S@P", 6)).code, 2);
    EXPECT_EQ(Text(14, 1), "_");
    EXPECT_EQ(Run(1, Sync(3, "#E", 2, 0, '#')).code, 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0x7D);
}

TEST(HllapiPeer, AnotherUsersClientIsRecognised)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client under another uid";
    TempDir dir;
    // The other user must be able to pass through the folder, and needs write permission on the
    // socket below to connect.
    chmod(dir.path().c_str(), 0755);
    const std::string path = dir.File("peer");
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    chmod(path.c_str(), 0777);
    ASSERT_EQ(listen(listener, 1), 0);
    // The socket is already listening, so the child's connect can succeed before the parent
    // reaches accept.
    pid_t child = fork();
    if (child == 0) {
        // The child leaves through _exit so that it does not run the parent's exit handlers or go
        // on with the tests.
        if (setuid(65534) != 0)
            _exit(2);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        _exit(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : 3);
    }
    int conn = accept(listener, nullptr, nullptr);
    ASSERT_GE(conn, 0);
    EXPECT_FALSE(PeerIsOurUser(conn));
    int status = 0;
    waitpid(child, &status, 0);
    // Status 0 shows that the child did change its user and connect, so the refusal above was
    // about a different uid.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(conn);
    close(listener);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerIsOurUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
}

TEST(HllapiListen, RefusesAFolderThatIsNotPrivateAndClearsOnlyOurDeadSocket)
{
    TempDir dir;
    RecordingHllapiHost host;
    const std::string open = dir.File("open");
    mkdir(open.c_str(), 0755);
    symlink(open.c_str(), dir.File("link").c_str());
    {
        CHllapiServer s(host);
        EXPECT_FALSE(s.Listen(dir.File("link")));
    }
    const std::string folder = dir.File("run");
    {
        CHllapiServer s(host);
        // This creates the folder the stale socket needs. The bind below would fail on an existing
        // path, so it also shows that a server removes its socket when it ends.
        ASSERT_TRUE(s.Listen(folder));
    }
    // A dead socket of ours at the path (left by a crash) is replaced.
    const std::string path = hllapi::SocketPath(folder, getpid());
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Closing a bound socket leaves its file behind with nobody listening, just as a crash would.
    close(stale);
    {
        CHllapiServer s(host);
        EXPECT_TRUE(s.Listen(folder));
        // A second server of the same process finds the first one answering.
        CHllapiServer t(host);
        EXPECT_FALSE(t.Listen(folder));
    }
}

} // namespace
