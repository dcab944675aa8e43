// Printing through a private CUPS daemon: what reaches the queue's backend is read back
// with pdfinfo and pdftotext.
#include "private_cups.h"

#include "tests/printer/print_job_fixture.h"

#include "printer/printer_properties.h"
#include "printer/printer_session.h"
#include "printer/ui/cups_print_device.h"
#include "tests/core/fake_ui_sink.h"
#include "tests/support/string_table_fixture.h"

#include <memory>
#include <regex>

namespace {

// Returns -1 when pdfinfo prints no page count, for example because the file can't be read. No
// test expects that value, so such a failure can't pass as a page count.
int PdfPages(const std::string& pdf)
{
    std::smatch m;
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

std::string PdfTitle(const std::string& pdf)
{
    std::smatch m;
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    return std::regex_search(info, m, std::regex("Title:\\s+([^\\n]*)")) ? std::string(m[1]) : "<none>";
}

// Gives the same number as first and last page to get just that page, and the lone dash sends the
// text to standard output, where it can be captured.
std::string PdfText(const std::string& pdf, int page)
{
    const std::string p = std::to_string(page);
    return CommandOutput("pdftotext -layout -f " + p + " -l " + p + " '" + pdf + "' - 2>&1");
}

// Takes the paper name that pdfinfo puts in brackets after the measurements, such as A4 in "595 x
// 842 pts (A4)".
std::string PdfPageSize(const std::string& pdf)
{
    std::smatch m;
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    return std::regex_search(info, m, std::regex("Page size:[^(]*\\((\\w+)\\)")) ? std::string(m[1]) : "<none>";
}

// Turns each run of white space into one space, including the form feed that pdftotext puts after
// a page. That is why the expected texts end in a space and an empty page reads as " ".
std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

class CupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cups->Error(), "") << "the tests need their own CUPS daemon";
        ASSERT_TRUE(LoadSourceStringTable());
        PrinterSessionOnSecondQueue();
        SelectCodePage(10013); // its tables are in the record
        Wnd.strUserDir = user.path().string();
        Wnd.bTranslateNonTransparent = 1;
        Wnd.bEndPrintJobOnEB = 1;
        SetHostSession(&session);
        InstallPrinter(&device);
        // The daemon is shared between tests and its job numbers keep rising, so each test counts
        // from the number its own first job will get.
        firstJob = cups->JobCount() + 1;
    }
    void TearDown() override
    {
        // The printer goes first, while the host session it reports to is still set.
        RemovePrinter();
        SetHostSession(nullptr);
    }

    // One SCS job of these records, ended by PRINT-EOJ.
    void Job(const std::vector<Bytes>& records)
    {
        for (std::size_t r = 0; r < records.size(); ++r)
            DataStreamHooks().DecodeSCSData(records[r].data(), records[r].size(), r == 0, false);
        // The end of the job comes as an empty record of its own. With bEndPrintJobOnEB at 1 this
        // also closes the document, which is what sends it to CUPS.
        DataStreamHooks().DecodeSCSData(nullptr, 0, false, true);
    }

    PrivateCups* cups = &SharedPrivateCups();
    TempDir user;
    FakeUiSink sink;
    test::FakeSession session;
    CupsPrintDevice device;
    int firstJob = 1;
};

TEST_F(CupsPrintTest, DefaultIsTheSystemDefaultQueueAndOtherNamesMustBeQueues)
{
    struct Case {
        const char* name;
        std::optional<QString> queue;
    };
    // "Default" in either spelling and an empty name lead to the system default queue. Real queue
    // names have to match in case, so "second" finds nothing.
    const Case cases[] = {{"Default", "Capture"}, {"DEFAULT", "Capture"}, {"", "Capture"},
                          {"Second", "Second"},   {"second", std::nullopt}, {"NoSuchQueue", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(CupsQueueFor(c.name), c.queue) << c.name;
}

TEST_F(CupsPrintTest, JobIsOneDocumentWithItsTitleCopiesPagesAndText)
{
    Wnd.nPrinterCopies = 2;
    Job({E("HELLO"), Bytes{0x15}, E("WORLD"), Bytes{0x0C}, E("PAGE TWO"), Bytes{0x0C}, E("PAGE THREE")});
    const auto job = cups->WaitForJob(firstJob);
    ASSERT_TRUE(job) << "no job reached CUPS";
    EXPECT_EQ(job->queue, "Second");
    EXPECT_EQ(job->title, "Print File from Orvane (LU Type 1)");
    EXPECT_EQ(PdfTitle(job->pdf), "Print File from Orvane (LU Type 1)");
    EXPECT_EQ(job->copies, "2");
    EXPECT_EQ(PdfPages(job->pdf), 3) << "two form feeds";
    EXPECT_EQ(Squeezed(PdfText(job->pdf, 1)), "HELLO WORLD ");
    EXPECT_EQ(Squeezed(PdfText(job->pdf, 2)), "PAGE TWO ");
    EXPECT_EQ(Squeezed(PdfText(job->pdf, 3)), "PAGE THREE ");
    EXPECT_EQ(cups->JobCount(), firstJob) << "one CUPS job per document";
    EXPECT_EQ(Wnd.nPrintJobState, 1);
}

// The paper chosen in Properties is the paper of the job; a block of another printer is not
// this printer's choice.
TEST_F(CupsPrintTest, JobIsPrintedOnThePaperOfThePrintersProperties)
{
    struct Case {
        const char* device;
        int paper; // Windows paper id
        std::string pdfPaper;
    };
    // The default paper depends on the system, so it is looked up. The last row then puts the
    // opposite size into the other printer's block: if that block were used by mistake, the PDF
    // would have the wrong paper.
    const bool letterByDefault = QPrinter(QPrinter::HighResolution).pageLayout().pageSize().id() == QPageSize::Letter;
    const Case cases[] = {{"Second", 1, "letter"},
                          {"Second", 9, "A4"},
                          {"Capture", letterByDefault ? 9 : 1, letterByDefault ? "letter" : "A4"}};
    for (const Case& c : cases) {
        NewPrinterProperties(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize, c.device, 1, kPortrait);
        PrinterProperties p = ReadPrinterProperties(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize);
        p.paperSize = c.paper;
        // The flag marks the paper size as chosen; the new block was made without a paper choice.
        p.fields |= kFieldPaperSize;
        WritePrinterProperties(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize, p);
        Job({E("PAPER")});
        // Each row prints exactly one job, so the expected number moves up by one per pass.
        const auto job = cups->WaitForJob(firstJob++);
        ASSERT_TRUE(job) << c.device << " " << c.paper;
        EXPECT_EQ(PdfPageSize(job->pdf), c.pdfPaper) << c.device << " " << c.paper;
    }
    delete[] Wnd.pPrinterDevMode;
    // Wnd outlives this test, and a pointer left in place would make a later one read or free
    // memory that is already gone.
    Wnd.pPrinterDevMode = nullptr;
}

TEST_F(CupsPrintTest, FormFeedCommandPrintsOneEmptyPageOnTheDefaultQueue)
{
    SetText(Wnd.szPrinterName, "Default");
    PostPrinterFormFeed();
    const auto job = cups->WaitForJob(firstJob);
    ASSERT_TRUE(job) << "no job reached CUPS";
    EXPECT_EQ(job->queue, "Capture");
    EXPECT_EQ(job->title, "Form Feed from Orvane");
    EXPECT_EQ(PdfPages(job->pdf), 1);
    EXPECT_EQ(Squeezed(PdfText(job->pdf, 1)), " ");
}

TEST_F(CupsPrintTest, UnknownPrinterFailsTheJobOnceAndPrintsNothing)
{
    SetText(Wnd.szPrinterName, "NoSuchQueue");
    const Bytes data = E("LOST");
    // The failure has to show on the first record, before the job ends: the sense code and the job
    // state are checked at once.
    DataStreamHooks().DecodeSCSData(data.data(), data.size(), true, false);
    EXPECT_EQ(session.m_nSenseCode, 0x0801u);
    EXPECT_EQ(Wnd.nPrintJobState, 3);
    // The second record belongs to the same failed job, so it gives the same sense code again but
    // no second message box.
    DataStreamHooks().DecodeSCSData(data.data(), data.size(), false, true);
    EXPECT_EQ(session.m_nSenseCode, 0x0801u);
    ASSERT_EQ(sink.boxes.size(), 1u) << "reported once per job";
    EXPECT_EQ(sink.boxes[0].text, LoadResString(61215).value_or("<missing>"));

    SetText(Wnd.szPrinterName, "Second"); // the next job is the first CUPS saw
    Job({E("FOUND")});
    const auto job = cups->WaitForJob(firstJob);
    ASSERT_TRUE(job);
    EXPECT_EQ(Squeezed(PdfText(job->pdf, 1)), "FOUND ");
    // The count has gone up by one only, so the failed job never got a number from CUPS.
    EXPECT_EQ(cups->JobCount(), firstJob);
}

} // namespace
