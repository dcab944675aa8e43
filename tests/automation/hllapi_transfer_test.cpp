// Send File and Receive File through the session's transfer: the data string sets the
// transfer, the host's structured fields run it, and its end gives the client's code or
// completion; a failure or a cancel is never reported as success.
#include "hllapi_server_fixture.h"

#include "automation/file_transfer.h"
#include "host/data_stream_hooks.h"
#include "terminal/commands.h"

#include "../transfer/transfer_fields.h"

#include <cerrno>

namespace {

using hllapi::Reply;
using hllapi::Request;

// Plays the host by handing structured fields straight to the data stream hooks, so a test decides
// at which point of a transfer the host speaks. The client side comes from the server fixture,
// either as direct requests or over a connection.
class HllapiTransferTest : public HllapiServerTest {
protected:
    void SetUp() override
    {
        HllapiServerTest::SetUp();
        ASSERT_TRUE(PS.Resize(24, 80));
        PS.Clear(false);
        PS.UpdateFlags();
        PS.m_nCursor = 0;
        // Host() reaches the transfer through these hooks, so they must be in place before a test
        // sends its first field.
        InstallFileTransferHooks();
        std::strcpy(Wnd.FileTransfer.ProgramName, "IND$FILE");
        Wnd.FileTransfer.TransactionMonitor = 1;
        Wnd.FileTransfer.StructuredFieldSize = 2048;
        // The file starts with known bytes, so a test can tell appended data from an untouched
        // file.
        pcFile = transferDir.Write("data.txt", "old bytes");
    }
    void TearDown() override
    {
        // Ends a transfer that a test left running while its hooks and session still exist; only
        // then are the hooks taken out and the base fixture torn down.
        FileTransferTimedOut();
        SetDataStreamHooks(HookOwner::FileTransfer, nullptr);
        HllapiServerTest::TearDown();
    }
    // One host request and the reply sent after its record, in hex ("" when none).
    std::string Host(const ft::Bytes& field)
    {
        // A reply is recognised by Sent() growing; without the count, the record of an earlier
        // step would be taken for the answer to this field.
        const std::size_t before = Sent().size();
        DataStreamHooks().ProcessFileTransferSF(field.data(), field.size());
        DataStreamHooks().SendFileTransferReply();
        return Sent().size() > before ? ft::Hex(Sent().back()) : "";
    }
    // The host's closing message travels like a small file of its own, opened as "FT:MSG " and
    // ended by "$". Its text decides the transfer's result.
    void HostEnds(const std::string& message)
    {
        Host(ft::Open("FT:MSG "));
        Host(ft::Insert(message + "$"));
        Host(ft::Close());
    }
    // Brings the data across but does not finish the transfer: the request stays pending until
    // HostEnds delivers the message.
    void Download(const std::string& bytes)
    {
        Host(ft::Open());
        Host(ft::Insert(bytes));
        Host(ft::Close());
    }
    // Builds "<PC file> b:<rest>" and passes the text's own length, so the session letter is 'b'
    // in each request made here.
    Request Transfer(std::uint32_t function, const std::string& rest, std::uint32_t timeout = 0,
                     hllapi::RequestKind kind = hllapi::RequestKind::Sync)
    {
        const std::string text = pcFile + " b:" + rest;
        Request r = Sync(function, text, static_cast<std::uint32_t>(text.size()), 0, timeout);
        r.kind = kind;
        return r;
    }
    // A client whose asynchronous transfer started; the host has opened it.
    int StartAsync(std::uint32_t function, int& end)
    {
        int c = Connect(&end);
        auto answer = Ask(c, end, Transfer(function, "USER.DATA", 0, hllapi::RequestKind::Async));
        EXPECT_TRUE(answer && answer->task != 0);
        Host(ft::Open());
        return c;
    }
    // The transfer's completion of `kind`, past its progress reports.
    std::optional<Reply> Completion(int client, std::uint32_t kind)
    {
        // The task of such a reply holds the session letter in its high half and the kind in its
        // low half: 'b' with kind 3 is 0x00620003. Kind 0 is progress, 1 the end of a send and 3
        // the end of a receive. The result is empty if the replies run out first.
        std::optional<Reply> r;
        while ((r = Read(client)) && r->task != (std::uint32_t('b') << 16 | kind)) {
        }
        return r;
    }
    bool NothingWaiting(int client)
    {
        std::uint8_t b;
        // Looks at frames the reader already holds as well as at the socket. EAGAIN means open but
        // empty; a closed connection makes recv return 0 and so does not pass as quiet.
        return !readers[client].Next() && recv(client, &b, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }

    TempDir transferDir;
    std::string pcFile;
};

TEST_F(HllapiTransferTest, ReceiveFileTypesTheCommandAndReturns3WhenTheFileArrived)
{
    HllapiOutcome o = RunHllapiRequest(*server, 1, Transfer(91, "USER.DATA ascii append crlf", 45));
    ASSERT_TRUE(o.pending);
    // "append" concerns the PC file alone, so it sets PcAppend and is left out of the command. The
    // two blanks that stood around it remain.
    const std::string command = "IND$FILE GET USER.DATA ASCII  CRLF";
    EXPECT_EQ(Text(0, static_cast<std::uint32_t>(command.size())), command);
    EXPECT_EQ(Wnd.FileTransfer.PcAppend, 1);
    EXPECT_EQ(Wnd.FileTransfer.Timeout, 45);
    EXPECT_EQ(Wnd.chHllapiSessionLetter, 'b');
    EXPECT_EQ(Sent().size(), 1u); // the command's Enter
    Download("new");
    // The data has been closed, yet the request still waits, because success is known only from
    // the host's message.
    EXPECT_FALSE(o.pending());
    HostEnds("TRANS03 File transfer complete");
    auto reply = o.pending();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 3);
    EXPECT_EQ(transferDir.Read("data.txt"), "old bytesnew");
}

TEST_F(HllapiTransferTest, FailedTransfersGiveTheirCodesNeverSuccess)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        std::int32_t code;
    };
    const Case cases[] = {
        {"host rejection", [this] { HostEnds("TRANS13 Error writing file"); }, 9},
        {"time-out", [] { FileTransferTimedOut(); }, 27},
        {"host ends before the data", [this] {
             // The data is opened but not closed, so even the message that normally means success
             // gives 9.
             Host(ft::Open());
             HostEnds("TRANS03 File transfer complete");
         }, 9},
    };
    // The cases share one session, so each also shows that the failure before it left the way free
    // for a new transfer.
    for (const Case& c : cases) {
        HllapiOutcome o = RunHllapiRequest(*server, 1, Transfer(91, "USER.DATA"));
        ASSERT_TRUE(o.pending) << c.name;
        c.run();
        auto reply = o.pending();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->code, c.code) << c.name;
        EXPECT_EQ(transferDir.Read("data.txt"), "old bytes") << c.name;
    }
}

TEST_F(HllapiTransferTest, TransfersThatCannotStartAreRefused)
{
    const std::string missing = transferDir.File("missing.txt");
    // 300 characters are more than the 261 that the next test reads from HostFileName.
    const std::string longName(300, 'n');
    struct Case {
        const char* name;
        std::uint32_t function;
        std::string text;
        std::int32_t sync, async;
    };
    const Case cases[] = {
        {"missing PC file", 90, missing + " b:USER.DATA", 305, 0},
        {"host name past its field", 91, pcFile + " b:" + longName + " ascii", 2, 0},
        {"control character in the options", 91, pcFile + " b:USER.DATA ascii\r", 9, 0},
    };
    // The same request is refused in two ways: a synchronous one gets the reason as its code,
    // while an asynchronous one gets code 0 and shows the refusal by task 0.
    for (const Case& c : cases) {
        Request r = Sync(c.function, c.text, static_cast<std::uint32_t>(c.text.size()));
        EXPECT_EQ(Run(1, r).code, c.sync) << c.name;
        r.kind = hllapi::RequestKind::Async;
        Reply async = Run(1, r);
        EXPECT_EQ(async.code, c.async) << c.name;
        EXPECT_EQ(async.task, 0u) << c.name;
    }
    EXPECT_EQ(FileTransferState(), TransferState::Idle);
    // A refused request uses up no task number, so the first transfer that does start still gets
    // 1.
    EXPECT_EQ(Wnd.nHllapiTask, 1);
}

TEST_F(HllapiTransferTest, ASecondTransferIsRefusedWhileOneRuns)
{
    HllapiOutcome first = RunHllapiRequest(*server, 1, Transfer(91, "USER.DATA"));
    ASSERT_TRUE(first.pending);
    EXPECT_EQ(Run(2, Transfer(91, "OTHER.DATA")).code, 9);
    // The refusal must come before the fields are filled, or the running transfer would lose its
    // host file name.
    EXPECT_EQ(BlockText(Wnd.FileTransfer.HostFileName, 261), "USER.DATA");
    FileTransferTimedOut();
    ASSERT_TRUE(first.pending());
}

TEST_F(HllapiTransferTest, AsyncSendPostsProgressAndCompletion)
{
    transferDir.Write("data.txt", "0123456789");
    int end = -1;
    int c = Connect(&end);
    auto answer = Ask(c, end, Transfer(90, "USER.DATA", 0, hllapi::RequestKind::Async));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0);
    EXPECT_EQ(answer->task, 1u);
    EXPECT_EQ(Wnd.bHllapiAsyncSend, 1);
    EXPECT_TRUE(host.ticking);
    Host(ft::Open());
    EXPECT_EQ(Host(ft::Get()).substr(0, 8), "88 00 1A"); // ten bytes: length 26
    // Progress is posted from the tick, not from the host's request, so nothing reaches the client
    // until this call.
    server->OnTick();
    auto progress = Read(c);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->kind, hllapi::ReplyKind::AsyncFileTransfer);
    // The low half 0 marks progress, and the code then carries the bytes moved so far, here the
    // file's ten.
    EXPECT_EQ(progress->task, std::uint32_t('b') << 16 | 0);
    EXPECT_EQ(progress->code, 10);
    // The ten bytes are already sent, so this request finds the end of the file and the host
    // closes.
    Host(ft::Get());
    Host(ft::Close());
    HostEnds("TRANS03 File transfer complete");
    server->OnTick();
    auto done = Completion(c, 1);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, 0);
    EXPECT_EQ(Wnd.bHllapiAsyncSend, 0);
    EXPECT_FALSE(host.ticking);
}

TEST_F(HllapiTransferTest, AsyncFailureCompletesWithAFailureCode)
{
    int end = -1;
    int c = StartAsync(91, end);
    // The start was already answered, so the failure can reach the client only through the
    // completion.
    HostEnds("TRANS14 Data set not found");
    server->OnTick();
    auto done = Completion(c, 3);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, 9);
}

TEST_F(HllapiTransferTest, CancelStopsTheTransferBeforeItReports27)
{
    int end = -1;
    int c = StartAsync(91, end);
    Host(ft::Insert("partial"));
    server->OnTick();
    // Must be read off here, or Ask below would return it in place of the completion.
    ASSERT_TRUE(Read(c)); // the progress of the partial data
    // Written out by hand because Transfer() fixes the letter to 'b'; another letter does not
    // allow a second transfer.
    const std::string other = pcFile + " c:OTHER.DATA";
    EXPECT_EQ(Run(2, Sync(91, other, static_cast<std::uint32_t>(other.size()))).code, 9); // refused: one runs
    // The first reply to the cancel is the transfer's completion with 27; the answer to the cancel
    // itself follows with code 0.
    auto done = Ask(c, end, CancelOf(91));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind, hllapi::ReplyKind::AsyncFileTransfer);
    EXPECT_EQ(done->task, std::uint32_t('b') << 16 | 3);
    EXPECT_EQ(done->code, 27);
    auto answer = Read(c);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0);
    // The client is finished, but the host learns of the abort only in the reply to its next
    // field, so the transfer cannot be idle yet.
    EXPECT_EQ(FileTransferState(), TransferState::AbortRequested);
    EXPECT_EQ(Host(ft::Insert("more")), "88 00 09 D0 47 08 69 04 00 00"); // the host is told
    HostEnds("TRANS99 Transfer aborted");
    server->OnTick();
    // The host's own ending must not post a second completion after the 27.
    EXPECT_TRUE(NothingWaiting(c));
    EXPECT_EQ(transferDir.Read("data.txt"), "old bytes");
    // With no transfer left to cancel, the call gives 0xF000.
    EXPECT_EQ(CancelHllapiRequest(*server, 1, 91), 0xF000);
}

TEST_F(HllapiTransferTest, AClientThatGoesAwayStopsItsTransfer)
{
    int end = -1;
    int c = Connect(&end);
    Feed(c, end, Frame(Transfer(91, "USER.DATA")));
    EXPECT_TRUE(host.ticking);
    EXPECT_EQ(FileTransferState(), TransferState::Starting);
    // Makes the server's end readable with nothing to read, which OnReadable takes as the client
    // leaving. The host has opened nothing, so the transfer goes straight to Idle instead of
    // waiting in AbortRequested.
    shutdown(c, SHUT_RDWR);
    server->OnReadable(end);
    EXPECT_EQ(FileTransferState(), TransferState::Idle);
}

TEST_F(HllapiTransferTest, ConnectsFirstAndFailsWhenTheConnectionDoesNot)
{
    session.m_nConnectionState = CS_NOT_CONNECTED;
    for (auto kind : {hllapi::RequestKind::Sync, hllapi::RequestKind::Async}) {
        // Cleared for each kind, so that the single ID_CONNECT below belongs to this request.
        host.commands.clear();
        HllapiOutcome o = RunHllapiRequest(*server, 1, Transfer(90, "USER.DATA", 0, kind));
        ASSERT_TRUE(o.pending);
        EXPECT_EQ(host.commands, std::vector<unsigned>{ID_CONNECT});
        session.m_nConnectionState = CS_CONNECTING;
        EXPECT_FALSE(o.pending());
        // Falling back from connecting to not connected is what ends the wait; while the state is
        // still connecting the request stays pending.
        session.m_nConnectionState = CS_NOT_CONNECTED;
        auto reply = o.pending();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, kind == hllapi::RequestKind::Sync ? 9 : 0);
        EXPECT_EQ(reply->task, 0u);
    }
    EXPECT_EQ(FileTransferState(), TransferState::Idle);
}

} // namespace
