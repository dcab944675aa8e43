// Print-job tests: a device that records its calls, and the session record set up for SCS
// jobs to the print file "print.txt" in a temporary user folder.
#pragma once

#include "printer/print_job.h"

#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "platform/file_io.h"
#include "tests/support/recording_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes E(const std::string& text)
{
    Bytes b(text.begin(), text.end());
    AsciiToEbcdic(b.data(), int(b.size()));
    return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Records the device calls as text: "begin <title>", "text c,l <text>", "page", "end".
class RecordingDevice : public IPrintDevice {
public:
    bool Begin(const std::string& title, const PrintDeviceSetup& setup) override
    {
        calls.push_back("begin " + title);
        setups.push_back(setup);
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
    std::vector<PrintDeviceSetup> setups; // one per begin
    bool accept = true;
    int lines = 60;
};

// Jobs go to "print.txt" in `userDir`, appended, each job's leading form feed dropped,
// data translated, a job ending at the host's end of job.
inline void UsePrintFileIn(const TempDir& userDir)
{
    Wnd.strUserDir = userDir.path().string();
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
    Wnd.nPrintJobs = 0;
    Wnd.bTrace = 0;
}

class PrintJobFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectCodePage(10013);
        UsePrintFileIn(dir);
        Wnd.nSessionType = 1;
        SetHostSession(&session);
    }
    void TearDown() override { SetHostSession(nullptr); }

    // One SCS job of these records.
    static void Job(PrintJob& job, const std::vector<Bytes>& records)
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

