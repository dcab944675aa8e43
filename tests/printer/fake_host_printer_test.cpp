// A TN3270E printer LU on the fake host: the host binds the LU, sends SCS or 3270 records
// and ends each job with PRINT-EOJ; the installed printer writes the print file.
#include "print_job_fixture.h"
#include "tests/session/session_fixture.h"

#include "platform/string_table.h"
#include "printer/printer_session.h"

#include <filesystem>

using namespace fakehost;

namespace {

const Bytes kEor = Raw({0xFF, 0xEF});
constexpr std::uint8_t kScsData = 1, k3270Data = 0, kPrintEoj = 8;

Bytes Bind(std::uint8_t luType)
{
    Bytes bind(30, 0);
    bind[14] = luType;
    bind[20] = 66;
    bind[21] = 132;
    return bind;
}

class FakeHostPrinterTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        Wnd.bTN3270E = 1;
        Wnd.bResponses = 1;
        Wnd.nSessionType = 0;
        SetText(Wnd.szModelName, "IBM-3287-1");
        UsePrintFileIn(dir);
        InstallPrinter(nullptr);
    }
    void TearDown() override
    {
        SessionTest::TearDown(); // the session ends before its printer
        RemovePrinter();
    }

    // Binds the LU, then sends each job's records and its PRINT-EOJ, every record answered
    // with a positive response (negative ones with `negative`).
    void Serve(std::uint8_t luType, const std::vector<std::vector<Bytes>>& jobs, bool negative = false)
    {
        FakeTn3270Host host;
        Tn3270eNegotiation(host, "IBM-3287-1", "PRT01", Raw({0, 1, 2, 3, 4}), Raw({0, 2, 3}));
        host.Send(Cat({Raw({3, 0, 0, 0, 1}), Bind(luType), kEor}));
        std::uint8_t seq = 2;
        auto send = [&](std::uint8_t type, const Bytes& data) {
            host.Send(Cat({Raw({type, 0, 2, 0, seq}), data, kEor}))
                .ExpectRecord(Raw({2, 0, negative, 0, seq, std::uint8_t(negative ? 2 : 0)}));
            ++seq;
        };
        for (const auto& job : jobs) {
            for (const Bytes& record : job)
                send(luType == 1 ? kScsData : k3270Data, record);
            send(kPrintEoj, {});
        }
        host.Start();
        ASSERT_TRUE(Connect(host.Port()));
        std::string error;
        ASSERT_TRUE(host.Finish(&error)) << error;
    }
    std::string PrintFile() const
    {
        return std::filesystem::exists(dir.File("print.txt")) ? dir.Read("print.txt") : "<none>";
    }
};

TEST_F(FakeHostPrinterTest, TwoJobsAppendToOnePrintFileKeepingPageBreaks)
{
    Serve(1, {{Cat({Ebcdic("ONE"), Raw({0x15}), Ebcdic("A")}), Cat({Raw({0x0C}), Ebcdic("B")})},
              {Cat({Raw({0x0C}), Ebcdic("TWO"), Raw({0x15})})}});
    EXPECT_EQ(PrintFile(), "ONE\r\nA\fB" "TWO\r\n") << "only each job's leading form feed goes";
    EXPECT_EQ(Wnd.nPrintJobs, 2);
    EXPECT_EQ(Wnd.nPrintJobState, 1);
}

TEST_F(FakeHostPrinterTest, AppendOffStartsTheFileAnewAtEachJobsFirstRecord)
{
    dir.Write("print.txt", "OLD");
    Wnd.bPrinterAppend = 0;
    Serve(1, {{Ebcdic("NEW"), Ebcdic("ER")}, {Ebcdic("LAST"), Ebcdic("ONE")}});
    EXPECT_EQ(PrintFile(), "LASTONE");
}

TEST_F(FakeHostPrinterTest, JobPrintingNothingLeavesNoFile)
{
    Wnd.bPrinterAppend = 0;
    Serve(1, {{Raw({0x0C})}});
    EXPECT_EQ(PrintFile(), "<none>");
    EXPECT_EQ(Wnd.nPrintJobs, 1);
}

// A print file that cannot be opened fails every record of the job with sense 0x0801, and
// the user hears of it once per job.
TEST_F(FakeHostPrinterTest, FailedStartIsReportedOncePerJob)
{
    std::filesystem::create_directory(dir.File("print.txt"));
    Serve(1, {{Ebcdic("A"), Ebcdic("B"), Ebcdic("C")}, {Ebcdic("D")}}, true);
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>(2, LoadResString(61215).value_or("<missing>")));
    EXPECT_EQ(Wnd.nPrintJobs, 2);
}

// A 3270 Write of 100 characters with the WCC's print-line length: lines of that length,
// the last one padded with blanks, each ending in CR LF.
TEST_F(FakeHostPrinterTest, DscPageImageIsCutIntoLinesOfTheWccLength)
{
    struct Case {
        std::uint8_t wcc;
        std::size_t length;
    };
    const std::string data = "ABCDEFGHIJKLMNOPQRSTUVWXY0123456789ABCDEFGHIJKLMNOPQRSTUVWXY0123456789ABCDEFGHIJKLMNOPQRSTUVWXY01234";
    ASSERT_EQ(data.size(), 100u);
    for (const Case c : {Case{0x18, 40}, Case{0x28, 64}, Case{0x38, 80}}) {
        std::filesystem::remove(dir.File("print.txt"));
        DestroySession();
        Session = new CTn3270;
        Session->Initialize();
        Wnd.nSessionType = 0;
        Serve(3, {{Cat({Raw({0xF5, c.wcc}), Ebcdic(data)})}});
        std::string expected;
        for (std::size_t at = 0; at < data.size(); at += c.length) {
            std::string line = data.substr(at, c.length);
            line.resize(c.length, ' ');
            expected += line + "\r\n";
        }
        EXPECT_EQ(PrintFile(), expected) << "line length " << c.length;
    }
}

} // namespace
