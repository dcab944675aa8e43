// The session's transfer behind the data-stream hooks: replies go out through the session,
// the PC file is replaced only on completion, and failures reach the observer as failures.
#include "automation/file_transfer.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "platform/file_io.h"
#include "tests/support/recording_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ui_sink.h"
#include "terminal/messages.h"
#include "tests/transfer/transfer_fields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Keeps each outcome in a list, so a test can tell one report from two.
struct Observer : IFileTransferObserver {
    void Finished(const TransferOutcome& outcome) override { outcomes.push_back(outcome); }
    std::vector<TransferOutcome> outcomes;
};

// Each test gets a fake host session, a temporary folder with one PC file holding "old bytes", and
// the transfer installed behind the data-stream hooks. Tests start a transfer and then play the
// host by passing structured fields to Record.
class SessionTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Wnd.hHostUpdateMutex = CreateMutexHandle();
        SetHostSession(&session);
        InstallFileTransferHooks();
        std::strcpy(Wnd.FileTransfer.ProgramName, "IND$FILE");
        std::strcpy(Wnd.FileTransfer.HostFileName, "USER.DATA");
        target = dir.Write("target.bin", "old bytes");
        std::strcpy(Wnd.FileTransfer.PcFileName, target.c_str());
        Wnd.FileTransfer.StructuredFieldSize = 4096;
    }
    void TearDown() override
    {
        // Ends a transfer that a test left running while the hooks, the session and the observer
        // still exist. The mutex goes last.
        FileTransferTimedOut();
        SetDataStreamHooks(HookOwner::FileTransfer, nullptr);
        SetHostSession(nullptr);
        CloseMutexHandle(Wnd.hHostUpdateMutex);
    }
    // Handles one structured field from the host and then sends the reply, the two hook calls that
    // belong together. Earlier replies are cleared first, so the result is the hex of the last
    // reply to this field, or empty if there was none.
    std::string Record(const ft::Bytes& field)
    {
        session.sent.clear();
        DataStreamHooks().ProcessFileTransferSF(field.data(), field.size());
        DataStreamHooks().SendFileTransferReply();
        return session.sent.empty() ? "" : ft::Hex(session.sent.back());
    }

    TempDir dir;
    std::string target;
    test::FakeSession session;
    Observer observer;
};

TEST_F(SessionTransfer, DownloadReplacesTheFileOnlyAfterCompletion)
{
    // The false asks for a download; true sends the PC file to the host.
    ASSERT_TRUE(StartFileTransfer({false, &observer, nullptr}));
    // The starting state lasts from the command until the host's first open request, which ends it
    // below.
    EXPECT_TRUE(DataStreamHooks().FileTransferStarting());
    EXPECT_EQ(DataStreamHooks().StructuredFieldSize(), 4096);
    EXPECT_EQ(Record(ft::Open()), "88 00 05 D0 00 09");
    EXPECT_FALSE(DataStreamHooks().FileTransferStarting());
    // The length is given because the data contains a zero byte. These bytes must reach the file
    // unchanged.
    Record(ft::Insert(std::string("\xff\x19\x00new", 6)));
    Record(ft::Close());
    // Closing the data is not yet success. The host reports the result in a second open, insert
    // and close under the name FT:MSG, and only then is the file replaced.
    EXPECT_EQ(ReadWholeFile(target).value(), "old bytes");
    Record(ft::Open("FT:MSG "));
    Record(ft::Insert("TRANS03 complete$"));
    EXPECT_EQ(Record(ft::Close()), "88 00 05 D0 41 09");
    EXPECT_EQ(ReadWholeFile(target).value(), std::string("\xff\x19\x00new", 6));
    ASSERT_EQ(observer.outcomes.size(), 1u);
    EXPECT_TRUE(observer.outcomes[0].success);
    EXPECT_EQ(FileTransferState(), TransferState::Idle);
}

TEST_F(SessionTransfer, FailuresLeaveTheOldFileAndAreNoSuccess)
{
    struct Case {
        const char* name;
        void (*end)();
    };
    // Each case ends the transfer its own way, after part of the data has arrived. A rejection
    // needs no local action, as the host's TRANS99 message below is the failure. An abort waits
    // for the host's answer, and a time-out ends at once.
    const Case cases[] = {
        {"rejection", [] {}},
        {"abort", [] { CancelFileTransfer(); }},
        {"time-out", [] { FileTransferTimedOut(); }},
    };
    for (const Case& c : cases) {
        observer.outcomes.clear();
        ASSERT_TRUE(StartFileTransfer({false, &observer, nullptr})) << c.name;
        Record(ft::Open());
        Record(ft::Insert("partial"));
        c.end();
        // After a time-out these fields arrive for a transfer that is already over, and they must
        // not produce a second outcome.
        Record(ft::Open("FT:MSG "));
        Record(ft::Insert("TRANS99 ended$"));
        Record(ft::Close());
        EXPECT_EQ(ReadWholeFile(target).value(), "old bytes") << c.name;
        ASSERT_EQ(observer.outcomes.size(), 1u) << c.name;
        EXPECT_FALSE(observer.outcomes[0].success) << c.name;
        // Only the target may remain in the folder; a leftover file with the partial data would
        // make this 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.name;
    }
}

TEST_F(SessionTransfer, SecondStartAndBadCommandsAreRefused)
{
    ASSERT_TRUE(StartFileTransfer({false, &observer, nullptr}));
    // Refused even though it goes the other way: one transfer at a time.
    EXPECT_FALSE(StartFileTransfer({true, nullptr, nullptr}));
    EXPECT_EQ(FileTransferErrorId(), 10926u);
    // Frees the transfer, so that the next refusals come from their own bad settings.
    FileTransferTimedOut();
    // A carriage return in the name could end the command and let LOGOFF through as a second one.
    std::strcpy(Wnd.FileTransfer.HostFileName, "A\rLOGOFF");
    EXPECT_FALSE(StartFileTransfer({false, nullptr, nullptr}));
    EXPECT_EQ(FileTransferErrorId(), 10925u);
    std::strcpy(Wnd.FileTransfer.HostFileName, "A");
    std::strcpy(Wnd.FileTransfer.PcFileName, dir.File("missing").c_str());
    // Sending needs an existing PC file, so the missing one is refused before the host sees a
    // command.
    EXPECT_FALSE(StartFileTransfer({true, nullptr, nullptr}));
    EXPECT_EQ(FileTransferErrorId(), 10923u);
}

// The diagnostic log's lines, while tracing.
struct LogLines : IDataStreamHooks {
    void Log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST_F(SessionTransfer, LogTracesEveryStatusAndReply)
{
    LogLines log;
    SetDataStreamHooks(HookOwner::Log, &log);
    Wnd.bTrace = 1;
    // An upload first: the nine bytes of the target fit in the first reply, so the second get
    // request finds the end of the file.
    EXPECT_TRUE(StartFileTransfer({true, &observer, nullptr}));
    Record(ft::Open());
    Record(ft::Get());
    Record(ft::Get());
    Record(ft::Close());
    Record(ft::Open("FT:MSG "));
    Record(ft::Insert("TRANS03 complete$"));
    Record(ft::Close());
    EXPECT_TRUE(StartFileTransfer({false, &observer, nullptr}));
    Record(ft::Open());
    Record(ft::Insert("x"));
    // The abort is only noted here. The host learns of it in the reply to the next insert, and the
    // transfer ends with the host's message after that.
    CancelFileTransfer();
    Record(ft::Insert("y"));
    Record(ft::Open("FT:MSG "));
    Record(ft::Insert("TRANS99 aborted$"));
    Record(ft::Close());
    EXPECT_TRUE(StartFileTransfer({false, &observer, nullptr}));
    // The third transfer times out before the host has sent any field, so its log has no replies.
    FileTransferTimedOut();
    // Tracing goes off and the log hook is removed before the local log goes out of scope.
    Wnd.bTrace = 0;
    SetDataStreamHooks(HookOwner::Log, nullptr);
    // The whole list is compared, so the order counts as well as the text: a status such as end of
    // file comes before the reply it belongs to.
    const std::vector<std::string> expected = {
        "FT:  Initializing...",
        "FT:  File transfer in progress...",
        "Sending Open Request ACK (FT_OPEN_REPLY)",
        "Sending file data (FT_PUT_REPLY)",
        "FT:  End of file reached.",
        "Sending Put Request ACK (EOF)",
        "FT:  File sent.",
        "Sending Close Request ACK (FT_CLOSE_REPLY)",
        "Sending Open Request ACK (FT_OPEN_REPLY)",
        "File transfer complete",
        "Sending Get Request ACK",
        "Sending Close Request ACK (FT_CLOSE_REPLY)",
        "FT:  Initializing...",
        "FT:  File transfer in progress...",
        "Sending Open Request ACK (FT_OPEN_REPLY)",
        "FT:  Receiving file...",
        "Sending Get Request ACK",
        "FT:  File transfer aborted by user. Waiting for host ACK...",
        "FT:  File transfer aborted by user.",
        "Sending Abort Transfer (FT_ERROR_CMDFAIL)",
        "Sending Open Request ACK (FT_OPEN_REPLY)",
        "File transfer failed",
        "Sending Get Request ACK",
        "Sending Close Request ACK (FT_CLOSE_REPLY)",
        "FT:  Initializing...",
        "File transfer timeout",
        "FT:  File transfer time out.",
        "File transfer failed",
    };
    EXPECT_EQ(log.lines, expected);
}

TEST_F(SessionTransfer, TimeoutOfZeroTakesTheDefault)
{
    struct Case {
        std::int32_t timeout;
        unsigned ms;
    };
    // Seconds become milliseconds, and zero or less gives 30 seconds. 4294968 seconds are
    // 4294968000 ms, which would wrap to 704 in 32 bits; the limit 2147483000 is the last whole
    // second that fits a signed 32-bit value.
    const Case cases[] = {{0, 30000},          {-5, 30000},          {1, 1000}, {999, 999000},
                          {4294968, 2147483000}, {INT32_MAX, 2147483000}}; // never wrapped to a short one
    TimerUiSink timers;
    SetUiSink(&timers);
    for (const Case& c : cases) {
        // Drops the timer events of the case before, which had another interval.
        timers.Clear();
        Wnd.FileTransfer.Timeout = c.timeout;
        ASSERT_TRUE(StartFileTransfer({false, &observer, nullptr})) << c.timeout;
        // The host's first field makes the transfer run, and the time allowed has to be the same
        // from then on.
        Record(ft::Open());
        EXPECT_EQ(FileTransferState(), TransferState::Running) << c.timeout; // not abandoned at once
        ASSERT_FALSE(timers.timers.empty()) << c.timeout;
        for (const TimerUiSink::Event& timer : timers.timers) {
            EXPECT_EQ(timer.id, IDT_FILE_TRANSFER) << c.timeout;
            EXPECT_EQ(timer.wParam, c.ms) << c.timeout; // every restart too
        }
        // Ends the case with one outcome, so that the next start is accepted and the count at the
        // end matches the number of cases.
        FileTransferTimedOut();
    }
    // The sink is a local, so it is taken out before TearDown ends the fixture.
    SetUiSink(nullptr);
    EXPECT_EQ(observer.outcomes.size(), std::size(cases));
}

} // namespace
