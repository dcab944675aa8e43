// IND$FILE transfers through a real TN3270 session and the fake host's DFT side: the typed
// command, the query, every block and the host's closing message go over loopback.
#include "tests/transfer_session/transfer_session_fixture.h"

#include "platform/file_io.h"
#include "platform/string_table.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>

using namespace fakehost;

namespace {

// Scripts a fake host, runs whole transfers against it and compares what reached the host or the
// disk with what was sent. A test lays out the script first, because ConnectToHost starts the
// host; it then starts a transfer, waits for the observer to hear the end and asks Finish whether
// the script was followed. Early ends and a failing write also check what stays on disk and what
// the user is told.
std::string BinaryFile(std::size_t size)
{
    std::string bytes(size, '\0');
    // As 7 is odd, each full run of 256 bytes takes all 256 values, and i / 256 shifts the next
    // run by one (byte 0 computes to 0, byte 256 to 1), so swapped runs show up.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF); // every value; FF EF pairs too
    // FF EF is Telnet's end-of-record mark: unless the FF is escaped, a record would end inside
    // the data.
    if (size >= 2)
        bytes[0] = '\xFF', bytes[1] = '\xEF';
    return bytes;
}

std::string TextFile(std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "LINE " + std::to_string(line) + " OF THE TEXT FILE\r\n";
    // Cuts the overshoot, so the text may end inside a line: size 1 gives "L".
    text.resize(size);
    return text;
}

struct RoundTripCase {
    const char* name;
    bool text;
    std::size_t size; // SIZE_MAX: one block; SIZE_MAX - 1: one block and one byte
};

// Markers instead of sizes, as kFieldSize is a protected member of the fixture and out of reach
// here.
constexpr std::size_t kBlock = SIZE_MAX, kBlockPlusOne = SIZE_MAX - 1;

class RoundTrip : public TransferSessionTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, UploadThenDownloadKeepsEveryByte)
{
    const RoundTripCase& c = GetParam();
    // 4096 - 17 = 4079, so kBlockPlusOne becomes 4080 and needs a second block for its last byte.
    const std::size_t block = kFieldSize - 17;
    const std::size_t size = c.size == kBlock ? block : c.size == kBlockPlusOne ? block + 1 : c.size;
    const std::string data = c.text ? TextFile(size) : BinaryFile(size);
    const std::string source = files.Write("source", data);
    const std::string target = files.File("target");
    Configure(c.text);
    const std::string options = c.text ? " ASCII CRLF" : "";

    host.Send(Screen())
        .ExpectTransferCommand("IND$FILE PUT USER.DATA" + options)
        .QueryTransferSize()
        .HostUpload()
        .Send(Screen())
        .ExpectTransferCommand("IND$FILE GET USER.DATA" + options)
        .QueryTransferSize()
        .HostDownload(Bytes(data.begin(), data.end()));
    ASSERT_TRUE(ConnectToHost());

    ASSERT_TRUE(RunTransfer(true, source)) << Error();
    // The upload's end may be heard before the second Screen() unlocks the keyboard, and the GET
    // command can't be typed until then.
    ASSERT_TRUE(WaitForKeyboard());
    ASSERT_TRUE(RunTransfer(false, target)) << Error();
    std::string error;
    ASSERT_TRUE(host.Finish(&error, 60000)) << error;
    EXPECT_EQ(host.TransferFieldSize(), kFieldSize);
    const Bytes uploaded = host.Uploaded();
    EXPECT_TRUE(std::string(uploaded.begin(), uploaded.end()) == data) << "uploaded " << uploaded.size();
    // The fallback text keeps a missing file from passing as an empty one in the cases of size 0.
    EXPECT_TRUE(ReadWholeFile(target).value_or("<none>") == data);
    EXPECT_TRUE(sink.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         ::testing::Values(RoundTripCase{"BinaryEmpty", false, 0}, RoundTripCase{"BinaryOne", false, 1},
                                           RoundTripCase{"BinaryBlock", false, kBlock},
                                           RoundTripCase{"BinaryBlockPlusOne", false, kBlockPlusOne},
                                           RoundTripCase{"BinaryMegabyte", false, 1 << 20},
                                           RoundTripCase{"TextEmpty", true, 0}, RoundTripCase{"TextOne", true, 1},
                                           RoundTripCase{"TextBlock", true, kBlock},
                                           RoundTripCase{"TextBlockPlusOne", true, kBlockPlusOne},
                                           RoundTripCase{"TextMegabyte", true, 1 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferSessionTest, RecordsSplitAtEveryByteStillTransfer)
{
    const std::string data = BinaryFile(600);
    const std::string target = files.File("target");
    Configure(false);
    // Splits what the host sends, hence a download; its FF bytes are escaped on the wire, so
    // splits fall inside escapes too.
    host.SplitSends(true);
    host.Send(Screen())
        .ExpectTransferCommand("IND$FILE GET USER.DATA")
        .QueryTransferSize()
        .HostDownload(Bytes(data.begin(), data.end()));
    ASSERT_TRUE(ConnectToHost());
    ASSERT_TRUE(RunTransfer(false, target)) << Error();
    std::string error;
    ASSERT_TRUE(host.Finish(&error, 60000)) << error;
    EXPECT_TRUE(ReadWholeFile(target).value_or("<none>") == data);
}

TEST_F(TransferSessionTest, ReadOnlySourceUploads)
{
    const std::string source = files.Write("source", "read-only bytes\xff\xef");
    // With owner read permission alone, an upload that opened its source for writing would fail
    // for an ordinary user.
    ASSERT_EQ(::chmod(source.c_str(), 0400), 0);
    Configure(false);
    host.Send(Screen()).ExpectTransferCommand("IND$FILE PUT USER.DATA").QueryTransferSize().HostUpload();
    ASSERT_TRUE(ConnectToHost());
    ASSERT_TRUE(RunTransfer(true, source)) << Error();
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    EXPECT_EQ(host.Uploaded(), Raw({'r', 'e', 'a', 'd', '-', 'o', 'n', 'l', 'y', ' ', 'b', 'y', 't', 'e', 's', 0xFF, 0xEF}));
}

// How a download ends early: the host's script after its first block, and the test's act.
struct EarlyEndCase {
    const char* name;
    void (*script)(FakeTn3270Host& host);
    void (*act)();
    // 0 marks the case the host ends by itself: the test then skips act and Release.
    unsigned errorId;
    const char* box;    // the box shown, or nullptr
    const char* status; // a status line the observer hears, or nullptr
};

// An abort is told to the host by refusing its next block, after which the host closes with a
// message; a time-out ends the transfer on this side alone, so that script expects silence.
const EarlyEndCase kEarlyEnds[] = {
    {"HostRejects", [](FakeTn3270Host& host) { host.HostMessage("TRANS13 Error writing file to host$"); }, [] {}, 0,
     "TRANS13 Error writing file to host", nullptr},
    {"UserAborts",
     [](FakeTn3270Host& host) {
         host.DftOpen().DftInsert(Raw({'n', 'e', 'w'})).Hold().DftInsertRefused(Raw({'m', 'o', 'r', 'e'}));
         host.HostMessage("TRANS99 Transfer aborted$");
     },
     [] { CancelFileTransfer(); }, 10622, nullptr, "File transfer aborted by user."},
    {"TimesOut",
     [](FakeTn3270Host& host) { host.DftOpen().DftInsert(Raw({'n', 'e', 'w'})).Hold().ExpectSilence(300); },
     [] { FileTransferTimedOut(); }, 10622, nullptr, "File transfer time out."},
};

class EarlyEnd : public TransferSessionTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(EarlyEnd, ExistingFileStaysByteForByte)
{
    const EarlyEndCase& c = GetParam();
    const std::string old = "the user's old file\xff\x00\r\n";
    const std::string target = files.Write("target", std::string(old.data(), old.size()));
    Configure(false);
    host.Send(Screen()).ExpectTransferCommand("IND$FILE GET USER.DATA").QueryTransferSize();
    c.script(host);
    ASSERT_TRUE(ConnectToHost());
    ASSERT_TRUE(StartTransfer(false, target));
    if (c.errorId) {
        // Three bytes are the whole of "new", so the first block is in and act falls in
        // mid-download; Release comes after act so that the next block meets the abort.
        ASSERT_TRUE(WaitUntil([] { return FileTransferBytes() == 3; }));
        c.act();
        host.Release();
    }
    ASSERT_TRUE(observer.WaitForEnd());
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
    EXPECT_FALSE(observer.Outcome().success);
    EXPECT_EQ(FileTransferErrorId(), c.errorId);
    EXPECT_EQ(ReadWholeFile(target).value_or("<none>"), old);
    // The target alone may remain: a partial download left beside it would make this 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 1);
    EXPECT_EQ(sink.Boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    {
        std::lock_guard<std::mutex> l(sink.lock);
        EXPECT_FALSE(sink.waitedOffUiThread); // the receive thread holds the host-update lock
    }
    EXPECT_EQ(FileTransferState(), TransferState::Idle);
    const std::vector<std::string> statuses = observer.Statuses();
    if (c.status) {
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), c.status), statuses.end()) << c.status;
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "File received."), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, EarlyEnd, ::testing::ValuesIn(kEarlyEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferSessionTest, WriteFailureSendsOneAbortAndThePcSideMessage)
{
    Wnd.bTrace = 0; // the limit is the process's: no log file grows meanwhile
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const std::string target = files.File("target");
    Configure(false);
    const Bytes first(1000, 0x41);
    host.Send(Screen())
        .ExpectTransferCommand("IND$FILE GET USER.DATA")
        .QueryTransferSize()
        .DftOpen()
        .DftInsert(first)
        .DftInsertRefused(Bytes(1000, 0x42))
        .HostMessage("TRANS99 Transfer aborted$");
    ASSERT_TRUE(ConnectToHost());
    // Only the soft limit drops, so it can be raised again without privilege. Block one fits in
    // 1500 bytes, block two would bring the file to 2000 and the write fails; SIGXFSZ is ignored
    // because its default action kills the process.
    rlimit limit = old;
    limit.rlim_cur = 1500;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_TRUE(StartTransfer(false, target));
    // Kept in a variable so that the limit and signal are put back before the ASSERT, which
    // returns at once on failure.
    const bool ended = observer.WaitForEnd();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, SIG_DFL);
    ASSERT_TRUE(ended);
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
    const TransferOutcome outcome = observer.Outcome();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.errorId, 61255u);
    EXPECT_EQ(outcome.message, "File write error.");
    // The box names the PC-side error, not the host's TRANS99 text that closes the transfer.
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>{LoadResString(61255).value_or("") + "\n\nFile write error."});
    EXPECT_FALSE(std::filesystem::exists(target));
    const std::vector<std::string> statuses = observer.Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "File write error."), 1);
}

} // namespace
