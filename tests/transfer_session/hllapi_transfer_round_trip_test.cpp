// WinHLLAPI Send File and Receive File through a real TN3270 session and the fake host's
// IND$FILE side: the data string's command is typed, every block crosses loopback, and the
// client hears 3 only once the host took or sent the file whole.
#include "tests/transfer_session/transfer_session_fixture.h"

#include "automation/hllapi_functions.h"
#include "platform/file_io.h"
#include "tests/support/recording_hllapi_host.h"

using namespace fakehost;

namespace {

enum : std::uint32_t { FN_SEND_FILE = 90, FN_RECEIVE_FILE = 91 };

class HllapiRoundTrip : public TransferSessionTest {
protected:
    // A synchronous Send or Receive File with a time-out of 0; its code once it answers.
    std::optional<std::int32_t> Transfer(std::uint32_t function, const std::string& text)
    {
        hllapi::Request r;
        r.function = function;
        r.data.assign(text.begin(), text.end());
        r.length = static_cast<std::uint32_t>(text.size());
        HllapiOutcome o = RunHllapiRequest(server, 1, r);
        if (!o.pending)
            return o.reply.code;
        std::optional<hllapi::Reply> reply;
        if (!WaitUntil([&] { return (reply = o.pending()).has_value(); }, 60000))
            return std::nullopt;
        return reply->code;
    }

    RecordingHllapiHost hllapiHost;
    CHllapiServer server{hllapiHost};
};

TEST_F(HllapiRoundTrip, SendThenReceiveKeepsEveryByte)
{
    std::string data(kFieldSize - 17 + 1, '\0'); // one block and one byte
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 13 & 0xFF);
    data[0] = '\xFF', data[1] = '\xEF';
    const std::string source = files.Write("source", data);
    const std::string target = files.Write("target", "the old file");
    Configure(false);
    host.Send(Screen())
        .ExpectTransferCommand("IND$FILE PUT USER.DATA")
        .QueryTransferSize()
        .HostUpload()
        .Send(Screen())
        .ExpectTransferCommand("IND$FILE GET USER.DATA")
        .QueryTransferSize()
        .HostDownload(Bytes(data.begin(), data.end()));
    ASSERT_TRUE(ConnectToHost());

    EXPECT_EQ(Transfer(FN_SEND_FILE, source + " b:USER.DATA"), 3) << Error();
    EXPECT_EQ(Wnd.FileTransfer.Timeout, 0); // the client's time-out of 0 is the transfer's
    ASSERT_TRUE(WaitForKeyboard());
    EXPECT_EQ(Transfer(FN_RECEIVE_FILE, target + " b:USER.DATA"), 3) << Error();
    std::string error;
    ASSERT_TRUE(host.Finish(&error, 60000)) << error;
    const Bytes uploaded = host.Uploaded();
    EXPECT_TRUE(std::string(uploaded.begin(), uploaded.end()) == data) << "uploaded " << uploaded.size();
    EXPECT_TRUE(ReadWholeFile(target).value_or("<none>") == data);
    EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(HllapiRoundTrip, HostRejectionIsNoSuccessAndKeepsTheFile)
{
    const std::string target = files.Write("target", "the old file");
    Configure(false);
    host.Send(Screen())
        .ExpectTransferCommand("IND$FILE GET USER.DATA ASCII")
        .QueryTransferSize()
        .HostMessage("TRANS13 Error writing file to host$");
    ASSERT_TRUE(ConnectToHost());
    EXPECT_EQ(Transfer(FN_RECEIVE_FILE, target + " b:USER.DATA ASCII"), 9) << Error();
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
    EXPECT_EQ(ReadWholeFile(target).value_or("<none>"), "the old file");
}

} // namespace
