// The transfer command as the host reads it: Clear first where the settings ask for it and
// the host system takes it, the command typed only once the host unlocked the keyboard.
#include "tests/transfer_session/transfer_session_fixture.h"

#include "automation/host_wait.h"
#include "host/session_peers.h"
#include "platform/file_io.h"

#include <atomic>
#include <thread>

using namespace fakehost;

namespace {

struct TypingCase {
    const char* name;
    int monitor;
    const char* hostFile;
    bool issueClear;
    bool clearSent;
    const char* command;
};

const TypingCase kTypings[] = {
    {"CmsClears", 0, "USER DATA A", true, true, "IND$FILE GET USER DATA A ( ASCII CRLF )"},
    {"CicsClears", 2, "USERDATA", true, true, "IND$FILE GET USERDATA ( ASCII CRLF )"},
    {"TsoNeverClears", 1, "USER.DATA", true, false, "IND$FILE GET USER.DATA ASCII CRLF"},
    {"CmsWithoutClear", 0, "USER DATA A", false, false, "IND$FILE GET USER DATA A ( ASCII CRLF )"},
};

class ClearWait : public TransferSessionTest {
protected:
    // The host wait hears every record; the data stream's hooks stay the screen counter's.
    void SetUp() override
    {
        TransferSessionTest::SetUp();
        Peers().OnHostUpdate = [] { HostWait.OnHostUpdate(); };
    }
    void TearDown() override
    {
        TransferSessionTest::TearDown();
        HostWait.Shutdown();
    }
};

class CommandTyping : public ClearWait, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(CommandTyping, HostReadsClearThenTheCommand)
{
    const TypingCase& c = GetParam();
    Configure(true);
    FileTransferBlock& b = Wnd.FileTransfer;
    b.TransactionMonitor = c.monitor;
    std::snprintf(b.HostFileName, sizeof b.HostFileName, "%s", c.hostFile);
    b.IssueClear = c.issueClear;
    host.Send(Screen());
    if (c.clearSent) // the Short Read of Clear; the host answers with a screen that unlocks
        host.ExpectRecord(Raw({0x6D})).Send(Screen());
    host.ExpectTransferCommand(c.command).QueryTransferSize().HostDownload(Raw({'o', 'k', '\r', '\n'}));
    ASSERT_TRUE(ConnectToHost());
    const std::string target = files.File("target");
    ASSERT_TRUE(RunTransfer(false, target)) << Error();
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    EXPECT_EQ(ReadWholeFile(target).value_or("<none>"), "ok\r\n");
    EXPECT_FALSE(HostWait.Armed());
}

INSTANTIATE_TEST_SUITE_P(Hosts, CommandTyping, ::testing::ValuesIn(kTypings),
                         [](const auto& info) { return std::string(info.param.name); });

// The transfer's time-out is the first event dispatched while the host answers Clear.
class TimeOutWhileWaiting : public RecordingUiSink {
public:
    bool PumpMessages() override
    {
        if (!fired.exchange(true))
            FileTransferTimedOut();
        return true;
    }
    std::atomic<bool> fired{false};
};

TEST_F(ClearWait, TransferThatTimedOutDuringClearTypesNoCommand)
{
    Configure(true);
    FileTransferBlock& b = Wnd.FileTransfer;
    b.TransactionMonitor = 0;
    b.IssueClear = 1;
    const std::string target = files.Write("target", "the old file");
    host.Send(Screen()).ExpectRecord(Raw({0x6D})).Hold().Send(Screen()).ExpectSilence(300);
    ASSERT_TRUE(ConnectToHost());
    TimeOutWhileWaiting pumping;
    SetUiSink(&pumping);
    std::thread answer([&] { // the host answers Clear once the transfer timed out
        WaitUntil([&] { return pumping.fired.load(); });
        host.Release();
    });
    const bool started = StartTransfer(false, target);
    answer.join();
    SetUiSink(&sink);
    EXPECT_TRUE(started);
    ASSERT_TRUE(observer.WaitForEnd(0));
    EXPECT_EQ(observer.Outcome().errorId, 10622u);
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error; // nothing typed after the host's answer
    EXPECT_EQ(ReadWholeFile(target).value_or("<none>"), "the old file");
    EXPECT_EQ(FileTransferState(), TransferState::Idle);
}

} // namespace
