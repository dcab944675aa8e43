/*
 * Checks that print settings stored while a job runs leave that job alone and act from the next
 * one. The tests store settings the way the send-to page, the preferences page, the font dialog or
 * a session file do, feed records to a PrintJob in between, and compare the output files or the
 * calls recorded by the fixture's device. They share the global Wnd, so SetUp gives it a known
 * printer and font and TearDown releases its printer blocks. The last two tests store from a
 * second thread while jobs run and look for jobs that mixed two sets of settings.
 */
#include "print_job_fixture.h"

#include "core/ini_file.h"
#include "core/print_job_state.h"
#include "core/session_file.h"
#include "dialogs/font_rules.h"
#include "printer/printer_settings.h"

#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>

namespace {

class PrintJobSettingsTest : public PrintJobFixture {
protected:
    void SetUp() override
    {
        PrintJobFixture::SetUp();
        // The tests that print to the device compare against these starting values, so a job that
        // picked up a later store shows a different face, weight or size.
        SetText(Wnd.szPrinterName, "laser");
        SetText(Wnd.lfPrinter.lfFaceName, "Courier New");
        Wnd.lfPrinter.lfWeight = 400;
        Wnd.nPrinterFontSize = 10;
    }
    void TearDown() override
    {
        // Wnd owns both blocks as arrays. Pointer and size are cleared together, so the next test
        // cannot find a freed block or a size without one; deleting a null block does nothing.
        for (auto [block, size] : {std::pair{&Wnd.pPrinterDevMode, &Wnd.nPrinterDevModeSize},
                                   std::pair{&Wnd.pPrintScreenDevMode, &Wnd.nPrintScreenDevModeSize}}) {
            delete[] *block;
            *block = nullptr;
            *size = 0;
        }
        PrintJobFixture::TearDown();
    }

    // The send-to page's OK with the destination, file and form-feed conversion changed.
    static void StoreSendTo(bool toFile, const std::string& fileName, bool convertFF)
    {
        // Starting from the current settings keeps the printer and copies as they were; only the
        // three fields set here differ when the page is stored.
        SendToChoice to = SendToFromSettings(Wnd);
        to.toFile = toFile;
        to.fileName = fileName;
        to.convertFFtoCRLF = convertFF;
        StoreSendToPage(to, Wnd);
    }
    static void StoreEndOfJob(bool endOnEB, bool crlf, bool ff)
    {
        PreferencesChoice p = PreferencesFromSettings(Wnd);
        p.endPrintJobOnEB = endOnEB;
        p.sendCRLFAtEndOfJob = crlf;
        p.sendFFAtEndOfJob = ff;
        StorePreferencesPage(p, Wnd);
    }
    std::string File(const std::string& name) const { return ReadWholeFile(dir.File(name)).value_or("<none>"); }

    // Passes one record with its begin and end flags, so a test can store settings between two
    // records of the same job. An empty record with the end flag closes the job without adding
    // text.
    static void Record(PrintJob& job, const Bytes& data, bool begin, bool end)
    {
        job.DecodeSCSData(data.data(), data.size(), begin, end);
    }
};

// The form feed stands between the letters, so it is not the job's dropped leading one: it shows
// as "\f", or as CR LF when conversion is on.
Bytes Paged() { return Cat({E("A"), {0x0C}, E("B")}); }

TEST_F(PrintJobSettingsTest, FileSettingsStoredDuringAJobActFromTheNextJob)
{
    PrintJob job(&device);
    Record(job, Paged(), true, false);
    StoreSendTo(true, "next.txt", true);
    StoreEndOfJob(true, true, true);
    Record(job, E("C"), false, false);
    Record(job, {}, false, true);
    EXPECT_EQ(PrintFile(), "A\fBC") << "the running job keeps its file, its form feeds and its plain end";
    EXPECT_FALSE(std::filesystem::exists(dir.File("next.txt")));
    EXPECT_EQ(PrintFileName(), "print.txt");

    Job(job, {Paged()});
    // The second job uses everything stored during the first: the inner form feed becomes CR LF,
    // then the end of the job adds its CR LF and a form feed that is converted too, giving
    // "A\r\nB\r\n\r\n".
    EXPECT_EQ(File("next.txt"), "A\r\nB\r\n\r\n");
    EXPECT_EQ(PrintFile(), "A\fBC");
    EXPECT_EQ(PrintFileName(), "next.txt");
}

// The document opens on the copy taken when the job began; the destination, the end-of-job
// option and the printer font stored meanwhile wait for the next job.
TEST_F(PrintJobSettingsTest, PrinterAndFontStoredDuringAJobActFromTheNextJob)
{
    StoreSendTo(false, "print.txt", false);
    PrintJob job(&device);
    Record(job, E("A"), true, false);
    StoreSendTo(true, "print.txt", false);
    StoreEndOfJob(false, false, false);
    ASSERT_TRUE(StorePrinterFontChoice({"DejaVu Sans Mono", 700, false, -50, "12"}, Wnd));
    Record(job, E("B"), false, false);
    Record(job, {}, false, true);
    // The closing "end" is there although the end-on-EB option was switched off before the last
    // record, and B goes on at column 1 of the same document.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)", "text 0,0 A",
                                                      "text 1,0 B", "end"}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("print.txt")));
    ASSERT_EQ(device.setups.size(), 1u);
    EXPECT_STREQ(device.setups[0].font.lfFaceName, "Courier New");
    EXPECT_EQ(device.setups[0].font.lfWeight, 400);
    EXPECT_EQ(device.setups[0].fontPoints, 10);

    Job(job, {E("C")});
    // The destination stored during the first job was the file, so C lands there and the device
    // gets no second setup until the printer is chosen again.
    EXPECT_EQ(PrintFile(), "C");

    StoreSendTo(false, "print.txt", false);
    Job(job, {E("D")});
    ASSERT_EQ(device.setups.size(), 2u);
    EXPECT_STREQ(device.setups[1].font.lfFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(device.setups[1].font.lfWeight, 700);
    EXPECT_EQ(device.setups[1].fontPoints, 12);
    // The last call is the text itself, with no "end" after it.
    EXPECT_EQ(device.calls.back(), "text 0,0 D") << "EndPrintJobOnEB off now keeps the document open";
}

TEST_F(PrintJobSettingsTest, SessionFileLoadedDuringAJobActsFromTheNextJob)
{
    dir.Write("printer.ini", "[Printer]\nPrintTo=File\nPrinterFileName=loaded.txt\nConvertFFtoCRLF=True\n");
    PrintJob job(&device);
    Record(job, Paged(), true, false);
    CIniFile ini;
    ASSERT_TRUE(ini.Open(dir.File("printer.ini"), "", true));
    ReadSessionSettings(ini, Wnd);
    // Makes sure the load has really changed Wnd before the running job gets its next record;
    // otherwise the unchanged output would prove nothing.
    ASSERT_STREQ(Wnd.szPrinterFileName, "loaded.txt");
    Record(job, E("C"), false, false);
    Record(job, {}, false, true);
    EXPECT_EQ(PrintFile(), "A\fBC");
    Job(job, {Paged()});
    EXPECT_EQ(File("loaded.txt"), "A\r\nB");
}

// The settings sheet and the font dialog store from their own thread while jobs run. The
// writer keeps conversion on exactly when the file is conv.txt, so a job that mixed two
// copies would put a form feed into conv.txt or split its records over both files.
TEST_F(PrintJobSettingsTest, JobsKeepOneCopyWhileAnotherThreadStores)
{
    constexpr int kJobs = 200;
    std::atomic<int> jobs{0};
    StoreSendTo(true, "raw.txt", false);
    // The writer runs until the job counter reaches kJobs, so stores go on for as long as jobs do.
    // The counter is atomic because both threads use it; the test takes no lock of its own around
    // the stores.
    std::thread ui([&] {
        for (int i = 0; jobs < kJobs; ++i) {
            const bool convert = i % 2 != 0;
            StoreSendTo(true, convert ? "conv.txt" : "raw.txt", convert);
            // The CR LF option changes on a cycle of three and the file on a cycle of two, so
            // either file may hold jobs with and without the final CR LF. The patterns below
            // therefore make it optional.
            StoreEndOfJob(true, i % 3 == 0, false);
            StorePrinterFontChoice({i % 2 ? "DejaVu Sans Mono" : "Courier New", 400 + 300 * (i % 2), false, -50,
                                    std::to_string(8 + i % 5)},
                                   Wnd);
        }
    });
    PrintJob job(&device);
    for (; jobs < kJobs; ++jobs)
        Job(job, {Paged(), E("C")});
    ui.join();
    const std::string raw = File("raw.txt"), conv = File("conv.txt");
    // Each job prints exactly one C, so the C's of both files add up to the number of jobs,
    // wherever each job went.
    const auto count = [](const std::string& text) { return text == "<none>" ? 0 : std::count(text.begin(), text.end(), 'C'); };
    EXPECT_EQ(count(raw) + count(conv), jobs);
    // The whole file must be a chain of complete jobs. A record gone to the other file or a form
    // feed of the wrong kind breaks the match.
    EXPECT_TRUE(raw == "<none>" || std::regex_match(raw, std::regex("(A\fBC(\r\n)?)+"))) << raw;
    EXPECT_TRUE(conv == "<none>" || std::regex_match(conv, std::regex("(A\r\nBC(\r\n)?)+"))) << conv;
    EXPECT_TRUE(device.calls.empty());
}

// Each document opens on one whole copy of the printer and its font while the sheet and the
// font dialog store other ones: the copies go with the printer, the weight with the face.
TEST_F(PrintJobSettingsTest, DocumentsOpenOnWholeCopiesWhileAnotherThreadStores)
{
    constexpr int kJobs = 200;
    std::atomic<int> jobs{0};
    std::thread ui([&] {
        // Printer and copies change together on every second turn, face and weight together on a
        // cycle of three, so each pair must stay matched while the two pairs combine freely.
        for (int i = 0; jobs < kJobs; ++i) {
            SendToChoice to = SendToFromSettings(Wnd);
            to.toFile = false;
            to.printerName = i % 2 ? "inkjet" : "laser";
            to.copies = i % 2 ? 2 : 1;
            StoreSendToPage(to, Wnd);
            StorePrinterFontChoice({i % 3 ? "DejaVu Sans Mono" : "Courier New", i % 3 ? 700 : 400, false, -50,
                                    std::to_string(8 + i % 3)},
                                   Wnd);
        }
    });
    PrintJob job(&device);
    for (; jobs < kJobs; ++jobs)
        Job(job, {E("A")});
    ui.join();
    // Without this check the loop below would pass on an empty list, since jobs that run before
    // the writer's first store may not reach the device.
    ASSERT_FALSE(device.setups.empty());
    for (const PrintDeviceSetup& s : device.setups) {
        EXPECT_EQ(s.copies, s.printerName == "inkjet" ? 2 : 1) << s.printerName;
        EXPECT_EQ(s.font.lfWeight, std::string(s.font.lfFaceName) == "DejaVu Sans Mono" ? 700 : 400)
            << s.font.lfFaceName;
    }
}

} // namespace
