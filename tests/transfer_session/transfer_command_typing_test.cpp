// The transfer command as the host reads it: Clear first where the settings ask for it and
// the host system takes it, the command typed only once the host unlocked the keyboard.
#include "tests/transfer_session/transfer_session_fixture.h"

#include "automation/host_wait.h"
#include "host/session_peers.h"
#include "platform/file_io.h"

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

class CommandTyping : public TransferSessionTest, public ::testing::WithParamInterface<TypingCase> {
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

} // namespace
