/*
 * Checks that a printer thread runs its queued work in order on one thread of its own, and that
 * the installed printer sends host records and commands through in that same order. The first
 * tests post small functions and use a blocking call as the point after which results may be read.
 * The others install the fixture's recording device, feed it records and commands, and remove the
 * printer before comparing the device's call log, since removal also ends a document that is still
 * open.
 */
#include "print_job_fixture.h"

#include "printer/printer_session.h"
#include "printer/printer_thread.h"

#include <optional>
#include <thread>

namespace {

TEST(PrinterThreadTest, PostedWorkRunsInOrderOnOneThreadOfItsOwn)
{
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    // Declared after the vectors and so destroyed before them, which means work still queued at
    // the end can't touch a vector that is gone.
    PrinterThread printer;
    for (int k = 0; k < 50; ++k)
        printer.Post([&, k] {
            order.push_back(k);
            threads.push_back(std::this_thread::get_id());
        });
    printer.Call([] {}); // comes after everything posted before it
    ASSERT_EQ(order.size(), 50u);
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(order[std::size_t(k)], k);
        EXPECT_EQ(threads[std::size_t(k)], threads[0]);
    }
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST(PrinterThreadTest, CallOnThePrinterThreadRunsAtOnce)
{
    PrinterThread printer;
    std::vector<std::string> steps;
    printer.Call([&] {
        steps.push_back("outer");
        printer.Call([&] { steps.push_back("inner"); }); // would wait for itself if queued
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(PrinterThreadTest, EndingRunsWhatIsStillQueued)
{
    int ran = 0;
    {
        PrinterThread printer;
        // The sleep holds up the thread so that the ten short items are most likely still waiting
        // when the scope ends. All of them have to run: 1 + 10 = 11.
        printer.Post([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); ++ran; });
        for (int k = 0; k < 10; ++k)
            printer.Post([&] { ++ran; });
    }
    EXPECT_EQ(ran, 11);
}

// The installed printer: host records wait for their job, the frame's commands and the end
// of the connection are queued behind them, and every document the job opened ends.
class InstalledPrinterTest : public PrintJobFixture {
protected:
    void SetUp() override
    {
        PrintJobFixture::SetUp();
        SetText(Wnd.szPrintTo, "Printer");
        Wnd.bEndPrintJobOnEB = 0; // the document stays open after the host's end of job
    }
    void TearDown() override
    {
        // Comes before the base class cleanup because the installed printer still refers to the
        // fixture's device. Tests that have already removed the printer get here too, so a second
        // removal has to do nothing.
        RemovePrinter();
        PrintJobFixture::TearDown();
    }
    void Record(const Bytes& data, bool begin, bool end)
    {
        DataStreamHooks().DecodeSCSData(data.data(), data.size(), begin, end);
    }
};

TEST_F(InstalledPrinterTest, DisconnectEndsTheOpenJobAndFormFeedPrintsAnEmptyPage)
{
    InstallPrinter(&device);
    Record(E("A"), true, false);
    // Ends the host's job but not the document, because bEndPrintJobOnEB is 0. The "end" in the
    // log therefore comes from the end of the connection, ahead of the form feed's own document.
    Record({}, false, true);
    DataStreamHooks().ConnectionEnded();
    PostPrinterFormFeed();
    RemovePrinter();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)", "text 0,0 A",
                                                      "end", "begin Form Feed from Orvane", "end"}));
}

TEST_F(InstalledPrinterTest, ExitEndsTheOpenJob)
{
    InstallPrinter(&device);
    Record(E("A"), true, false);
    RemovePrinter();
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)", "text 0,0 A", "end"}));
}

TEST_F(InstalledPrinterTest, CancelStopsTheRestOfTheJob)
{
    InstallPrinter(&device);
    Record(E("A"), true, false);
    PostPrinterCancel();
    // Queued after the cancel, so B must not reach the device. The log shows A and a single "end".
    Record(E("B"), false, false);
    Record({}, false, true);
    RemovePrinter();
    EXPECT_EQ(Wnd.nPrintJobState, 5);
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"begin Print File from Orvane (LU Type 1)", "text 0,0 A", "end"}));
}

TEST_F(InstalledPrinterTest, RemovedPrinterTakesNoCalls)
{
    InstallPrinter(&device);
    RemovePrinter();
    Record(E("A"), true, true);
    PostPrinterFormFeed();
    EXPECT_TRUE(device.calls.empty());
}

} // namespace
