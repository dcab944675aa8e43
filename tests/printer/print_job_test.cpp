#include "printer/print_job.h"

#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/presentation_space.h"
#include "platform/file_io.h"
#include "tests/support/recording_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes E(const std::string& text)
{
    Bytes b(text.begin(), text.end());
    AsciiToEbcdic(b.data(), int(b.size()));
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Records the device calls as text: "begin <title>", "text c,l <text>", "page", "end".
class RecordingDevice : public IPrintDevice {
public:
    bool Begin(const std::string& title) override
    {
        calls.push_back("begin " + title);
        return accept;
    }
    int LinesPerPage() const override { return lines; }
    void Text(int column, int line, const std::string& text) override
    {
        calls.push_back("text " + std::to_string(column) + "," + std::to_string(line) + " " + text);
    }
    bool NewPage() override
    {
        calls.push_back("page");
        return true;
    }
    void End() override { calls.push_back("end"); }
    std::vector<std::string> calls;
    bool accept = true;
    int lines = 60;
};

class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectCodePage(10013);
        Wnd.strUserDir = dir.path().string();
        SetText(Wnd.szPrintTo, "File");
        SetText(Wnd.szPrinterFileName, "print.txt");
        Wnd.bPrinterAppend = 1;
        Wnd.bRemoveLeadingFF = 1;
        Wnd.bTranslateNonTransparent = 1;
        Wnd.bTranslateTransparent = 0;
        Wnd.bEndPrintJobOnEB = 1;
        Wnd.bSendCRLFAtEndOfJob = 0;
        Wnd.bSendFFAtEndOfJob = 0;
        Wnd.bConvertFFtoCRLF = 0;
        Wnd.nPrintJobState = 0;
        Wnd.nSessionType = 1;
        Wnd.bTrace = 0;
        SetHostSession(&session);
    }
    void TearDown() override { SetHostSession(nullptr); }

    // One SCS job of these records.
    void Job(PrintJob& job, const std::vector<Bytes>& records)
    {
        for (std::size_t r = 0; r < records.size(); ++r)
            job.DecodeSCSData(records[r].data(), records[r].size(), r == 0, false);
        job.DecodeSCSData(nullptr, 0, false, true); // PRINT-EOJ
    }
    std::string PrintFile() const { return ReadWholeFile(dir.File("print.txt")).value_or("<none>"); }

    TempDir dir;
    test::FakeSession session;
    RecordingDevice device;
};

TEST_F(PrintJobTest, TwoJobsAppendToOneFileInTheUserFolderKeepingPageBreaks)
{
    PrintJob job(&device);
    Job(job, {Cat({E("ONE"), {0x15}, E("A")}), Cat({{0x0C}, E("B")})});
    Job(job, {Cat({{0x0C}, E("TWO")})});
    EXPECT_EQ(PrintFile(), "ONE\r\nA\fB" "TWO") << "only each job's leading form feed goes";
    EXPECT_EQ(Wnd.nPrintJobState, 1);
    EXPECT_EQ(Wnd.nPrintJobs, 2);
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(PrintJobTest, AppendOffTruncatesAtTheJobsFirstRecordOnly)
{
    dir.Write("print.txt", "OLD");
    Wnd.bPrinterAppend = 0;
    PrintJob job(&device);
    Job(job, {E("NEW"), E("ER")});
    EXPECT_EQ(PrintFile(), "NEWER");
}

TEST_F(PrintJobTest, JobPrintingNothingLeavesNoFile)
{
    Wnd.bPrinterAppend = 0;
    PrintJob job(&device);
    Job(job, {{0x0C}});
    EXPECT_FALSE(std::filesystem::exists(dir.File("print.txt")));
}

TEST_F(PrintJobTest, EndOfJobSettingsActOnlyAtTheEnd)
{
    Wnd.bSendCRLFAtEndOfJob = 1;
    Wnd.bSendFFAtEndOfJob = 1;
    Wnd.bConvertFFtoCRLF = 0;
    PrintJob job(&device);
    Job(job, {E("A"), E("B")});
    EXPECT_EQ(PrintFile(), "AB\r\n\f");
}

TEST_F(PrintJobTest, FormatErrorInTheLastRecordStillEndsTheJob)
{
    PrintJob job(&device);
    const Bytes good = E("A"), bad = {0x28, 0x99, 0x00};
    job.DecodeSCSData(good.data(), good.size(), true, false);
    job.DecodeSCSData(bad.data(), bad.size(), false, true);
    EXPECT_EQ(session.m_nSenseCode, 0x1001u);
    EXPECT_EQ(session.m_nSenseInfo, 9u);
    EXPECT_EQ(Wnd.nPrintJobState, 1);
    EXPECT_EQ(PrintFile(), "A");
}

TEST_F(PrintJobTest, PrinterGetsOverprintBackspaceAndPages)
{
    SetText(Wnd.szPrintTo, "Printer");
    PrintJob job(&device);
    Job(job, {Cat({E("ABC"), {0x0D}, E("XYZ"), {0x0D, 0x15}, E("AB"), {0x16, 0x16}, E("__"), {0x15, 0x0C}, E("P2")})});
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)", "text 0,0 ABC",
                                                      "text 0,0 XYZ", "text 0,1 AB", "text 0,1 __", "page",
                                                      "text 0,0 P2", "end"}));
}

TEST_F(PrintJobTest, FailedPrinterStartGivesSenseAndNoDocument)
{
    SetText(Wnd.szPrintTo, "Printer");
    device.accept = false;
    PrintJob job(&device);
    const Bytes data = E("A");
    job.DecodeSCSData(data.data(), data.size(), true, false);
    EXPECT_EQ(session.m_nSenseCode, 0x0801u);
    EXPECT_EQ(Wnd.nPrintJobState, 3);
    job.DecodeSCSData(data.data(), data.size(), false, true);
    EXPECT_EQ(session.m_nSenseCode, 0x0801u);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)",
                                                      "begin Print File from Orvane (LU Type 1)"}));
}

TEST_F(PrintJobTest, FormFeedEndsTheOpenDocumentInsteadOfOpeningAnother)
{
    SetText(Wnd.szPrintTo, "Printer");
    Wnd.bEndPrintJobOnEB = 0;
    PrintJob job(&device);
    Job(job, {E("A")});
    job.PrintFormFeed();
    job.PrintFormFeed();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)", "text 0,0 A",
                                                      "end", "begin Form Feed from Orvane", "end"}));
}

TEST_F(PrintJobTest, CancelledJobPrintsNothingAndTheNextRuns)
{
    PrintJob job(&device);
    const Bytes a = E("A"), b = E("B");
    job.DecodeSCSData(a.data(), a.size(), true, false);
    job.Cancel();
    job.DecodeSCSData(b.data(), b.size(), false, false);
    job.DecodeSCSData(nullptr, 0, false, true);
    EXPECT_EQ(Wnd.nPrintJobState, 5);
    Job(job, {E("C")});
    EXPECT_EQ(PrintFile(), "AC");
}

TEST_F(PrintJobTest, DscLinesOfTheWccLength)
{
    Wnd.nSessionType = 3;
    Wnd.nDSCLineLength = 40;
    CPresentationSpace& ps = PS;
    ps.Resize(24, 80);
    for (int k = 0; k < 100; ++k)
        ps.m_pChars[std::size_t(k)] = std::uint8_t('a' + k % 26);
    ps.m_nHighWater = 99;
    ps.m_bLeadingNewLine = 0;
    Wnd.bPrintBufferPrinted = 0;
    PrintJob job(&device);
    ASSERT_TRUE(job.StartPrintJob(true));
    job.FinishPrintRecord(true);
    const std::string text = PrintFile();
    ASSERT_EQ(text.size(), 3u * 42u);
    EXPECT_EQ(text.substr(40, 2), "\r\n");
    EXPECT_EQ(text.substr(2 * 42 + 20, 22), std::string(20, ' ') + "\r\n");
    Wnd.nDSCLineLength = 0;
}

} // namespace
