/*
 * Runs print jobs from record to output and checks what arrives in the print file or at the
 * recording device. SCS records go through DecodeSCSData with begin and end flags, while a DSC job
 * prints the presentation space between StartPrintJob and FinishPrintRecord. The global Wnd
 * chooses destination, append and end-of-job behaviour, and takes back the job state and count
 * that the tests read. Other tests cover format errors, a printer that refuses to start,
 * cancelling and the trace log.
 */
#include "print_job_fixture.h"

#include "host/presentation_space.h"
#include "printer/printer_properties.h"

#include <algorithm>
#include <filesystem>

namespace {

class PrintJobTest : public PrintJobFixture {
protected:
    // One DSC job whose page image is `image`, ended by its record.
    void DscJob(const std::string& image)
    {
        // The image is copied into the first cells of a 24 by 80 screen, and the high-water mark
        // is the index of its last character, so a 100-character image gives 99. The image must
        // not be empty, as the mark would become -1, and must fit the 1920 cells.
        Wnd.nSessionType = 3;
        PS.Resize(24, 80);
        std::copy(image.begin(), image.end(), PS.m_pChars.begin());
        PS.m_nHighWater = int(image.size()) - 1;
        PS.m_bLeadingNewLine = 0;
        Wnd.bPrintBufferPrinted = 0;
        PrintJob job(&device);
        ASSERT_TRUE(job.StartPrintJob(true));
        job.FinishPrintRecord(true);
    }
};

TEST_F(PrintJobTest, TwoJobsAppendToOneFileInTheUserFolderKeepingPageBreaks)
{
    PrintJob job(&device);
    // The 0x15 is written as CR LF. The form feed opening the second record stays, because it is
    // not the first thing in the job; the one opening the second job is dropped.
    Job(job, {Cat({E("ONE"), {0x15}, E("A")}), Cat({{0x0C}, E("B")})});
    Job(job, {Cat({{0x0C}, E("TWO")})});
    EXPECT_EQ(PrintFile(), "ONE\r\nA\fB" "TWO") << "only each job's leading form feed goes";
    EXPECT_EQ(Wnd.nPrintJobState, 1);
    EXPECT_EQ(Wnd.nPrintJobs, 2);
    EXPECT_TRUE(device.calls.empty());
}

// The decoder drops the job's first form feed; the second one is a page break on either
// destination. A DSC page image loses its own leading form feed.
TEST_F(PrintJobTest, OnlyTheJobsFirstFormFeedIsDropped)
{
    PrintJob fileJob(&device);
    Job(fileJob, {Cat({{0x0C, 0x0C}, E("A")})});
    EXPECT_EQ(PrintFile(), "\fA");

    SetText(Wnd.szPrintTo, "Printer");
    PrintJob printerJob(&device);
    Job(printerJob, {Cat({{0x0C, 0x0C}, E("A")})});
    // Of the two form feeds only the second reaches the device, as a "page" before any text.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)", "page",
                                                      "text 0,0 A", "end"}));

    // Jobs append by default here, so the file of the first part has to go before the DSC output
    // can be compared alone.
    std::filesystem::remove(dir.File("print.txt"));
    SetText(Wnd.szPrintTo, "File");
    // With a line length of 0 the image gets no line breaks, so only the loss of its first form
    // feed shows.
    Wnd.nDSCLineLength = 0;
    DscJob("\f\fB");
    EXPECT_EQ(PrintFile(), "\fB");
}

TEST_F(PrintJobTest, AppendOffTruncatesAtTheJobsFirstRecordOnly)
{
    dir.Write("print.txt", "OLD");
    Wnd.bPrinterAppend = 0;
    PrintJob job(&device);
    // NEW replaces OLD, and ER follows it: truncating at each record would leave only "ER".
    Job(job, {E("NEW"), E("ER")});
    EXPECT_EQ(PrintFile(), "NEWER");
}

TEST_F(PrintJobTest, JobPrintingNothingLeavesNoFile)
{
    Wnd.bPrinterAppend = 0;
    PrintJob job(&device);
    // The only byte is the dropped leading form feed, so nothing is left to write and no empty
    // file appears, even with append off.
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
    // The CR LF comes before the form feed, and both appear once after B, not between the records.
    EXPECT_EQ(PrintFile(), "AB\r\n\f");
}

TEST_F(PrintJobTest, FormatErrorInTheLastRecordStillEndsTheJob)
{
    PrintJob job(&device);
    const Bytes good = E("A"), bad = {0x28, 0x99, 0x00};
    job.DecodeSCSData(good.data(), good.size(), true, false);
    // The record that cannot be decoded also carries the end flag. The error is reported in the
    // session's sense fields, yet the state returns to 1 as after a normal job, and the A printed
    // earlier stays.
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

// The device opens its document on a copy of the session's printer, taken at the start.
TEST_F(PrintJobTest, DocumentStartsOnACopyOfThePrinterSettings)
{
    SetText(Wnd.szPrintTo, "Printer");
    SetText(Wnd.szPrinterName, "laser");
    Wnd.nPrinterCopies = 3;
    Wnd.nPrinterOrientation = 2;
    NewPrinterProperties(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize, "laser", 3, 2);
    PrintJob job(&device);
    Job(job, {E("A")});
    // The block is freed before the setup is checked, so the properties read below can only come
    // from the device's own copy.
    delete[] Wnd.pPrinterDevMode;
    Wnd.pPrinterDevMode = nullptr;
    Wnd.nPrinterDevModeSize = 0;
    ASSERT_EQ(device.setups.size(), 1u);
    const PrintDeviceSetup& s = device.setups[0];
    EXPECT_EQ(s.printerName, "laser");
    EXPECT_EQ(s.copies, 3);
    EXPECT_EQ(s.orientation, 2);
    EXPECT_EQ(ReadPrinterProperties(s.properties.data(), std::int32_t(s.properties.size())).device, "laser");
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
    // The second record tries to open the document again, which is why "begin" is recorded twice
    // and no text follows.
    job.DecodeSCSData(data.data(), data.size(), false, true);
    EXPECT_EQ(session.m_nSenseCode, 0x0801u);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)",
                                                      "begin Print File from Orvane (LU Type 1)"}));
}

TEST_F(PrintJobTest, FormFeedEndsTheOpenDocumentInsteadOfOpeningAnother)
{
    SetText(Wnd.szPrintTo, "Printer");
    // With this option off the job leaves its document open. The first form feed then only ends
    // that document; the second finds none open and prints a short one of its own.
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
    // A is already in the file and stays there. B and the end record are ignored and the state
    // remains 5, until the next record with the begin flag starts a job that appends C.
    job.Cancel();
    job.DecodeSCSData(b.data(), b.size(), false, false);
    job.DecodeSCSData(nullptr, 0, false, true);
    EXPECT_EQ(Wnd.nPrintJobState, 5);
    Job(job, {E("C")});
    EXPECT_EQ(PrintFile(), "AC");
}

TEST_F(PrintJobTest, DscLinesOfTheWccLength)
{
    Wnd.nDSCLineLength = 40;
    std::string image;
    for (int k = 0; k < 100; ++k)
        image += char('a' + k % 26);
    DscJob(image);
    const std::string text = PrintFile();
    // 100 characters at 40 to a line make three lines of 42 with their CR LF. The last holds 20
    // characters and is filled up with 20 blanks, which start at 2 * 42 + 20 = 104.
    ASSERT_EQ(text.size(), 3u * 42u);
    EXPECT_EQ(text.substr(40, 2), "\r\n");
    EXPECT_EQ(text.substr(2 * 42 + 20, 22), std::string(20, ' ') + "\r\n");
    Wnd.nDSCLineLength = 0;
}

// Keeps the log lines in order. The hooks hold a plain pointer to it, so a test must take it out
// again before it goes out of scope.
struct LogLines : IDataStreamHooks {
    void Log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// The record's and the output's first 32 bytes follow their log lines, 16 to a line.
TEST_F(PrintJobTest, TracedRecordsAreLoggedWithTheirFirstBytesInHex)
{
    LogLines log;
    SetDataStreamHooks(HookOwner::Log, &log);
    Wnd.bTrace = 1;
    Bytes record(40, 0xC1); // "A" x 17, NL, "A" x 22
    record[17] = 0x15;
    PrintJob job(&device);
    job.DecodeSCSData(record.data(), record.size(), true, false);
    Wnd.bTrace = 0;
    SetDataStreamHooks(HookOwner::Log, nullptr);
    auto hex = [](const char* byte, int n) {
        std::string line;
        for (int i = 0; i < n; ++i)
            line += byte;
        return line;
    };
    const auto in = std::find(log.lines.begin(), log.lines.end(), "Decoding SCS Data: 40 bytes");
    // If the line was not found, the distance is 0 and the test stops here, before reading past
    // the end.
    ASSERT_GE(log.lines.end() - in, 3);
    EXPECT_EQ(in[1], hex(" C1", 16));
    // The second line covers bytes 16 to 31: the last C1 before the 0x15, the 0x15 itself and 14
    // more. The remaining 8 bytes of the record are not logged.
    EXPECT_EQ(in[2], " C1 15" + hex(" C1", 14)) << "32 bytes at the most";
    // The one 0x15 grows into CR LF, so 40 bytes in give 41 out.
    const auto out = std::find(log.lines.begin(), log.lines.end(), "DecodSCSData returned 41 bytes");
    ASSERT_GE(log.lines.end() - out, 3);
    EXPECT_EQ(out[1], hex(" 41", 16));
    EXPECT_EQ(out[2], " 41 0D 0A" + hex(" 41", 13)) << "the output in the PC code page";
    // Hex lines start with a blank, so a third one would show as a next line starting that way.
    EXPECT_TRUE(log.lines.end() - out == 3 || out[3].rfind(" ", 0) != 0);
}

TEST_F(PrintJobTest, TracedPrinterTextIsLoggedWithItsBytesInHex)
{
    SetText(Wnd.szPrintTo, "Printer");
    LogLines log;
    SetDataStreamHooks(HookOwner::Log, &log);
    Wnd.bTrace = 1;
    PrintJob job(&device);
    Job(job, {E("ABC")});
    Wnd.bTrace = 0;
    SetDataStreamHooks(HookOwner::Log, nullptr);
    const auto at = std::find(log.lines.begin(), log.lines.end(), "Outputting printer text: 3 bytes");
    ASSERT_GE(log.lines.end() - at, 2);
    EXPECT_EQ(at[1], " 41 42 43");
}

} // namespace
