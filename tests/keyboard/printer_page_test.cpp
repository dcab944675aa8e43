/*
 * Checks the text and colours of the information page shown for a printer session. SetUp fills the
 * global Wnd with a named printer, a destination and page counts; each test then changes what it
 * needs and calls PrinterInfoPageLines again, since the page is built from the record at the time
 * of the call. TearDown clears the record for whatever runs next.
 */
#include "terminal/printer_page.h"

#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "tests/support/string_table_fixture.h"

#include <gtest/gtest.h>

namespace {

class PrinterPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData();
        SetText(Wnd.szPrinterName, "Laser 5");
        SetText(Wnd.szPrintTo, "Printer");
        Wnd.nDocPages = 3;
        Wnd.nPagesPrinted = 2;
    }
    void TearDown() override { Wnd = CWndData(); }

    // Joins the two parts of each line, so "State: " and "printing" compare as one string. Colours
    // are lost here and have to be checked on the lines themselves.
    static std::vector<std::string> Texts(const std::vector<PrinterPageLine>& lines)
    {
        std::vector<std::string> out;
        for (const PrinterPageLine& l : lines)
            out.push_back(l.text + l.stateText);
        return out;
    }
};

TEST_F(PrinterPageTest, IdlePrinterBeforeTheBind)
{
    // SetUp leaves nSessionType at its default, which the page reports as no LU being bound.
    std::vector<PrinterPageLine> lines = PrinterInfoPageLines();
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{
                                "Printer session", "LU type: no printer LU is bound yet", "Printer: Laser 5",
                                "Print jobs", "State: idle", "Destination: Printer",
                                "Pages in this document: 3", "Pages printed: 2"}));
    for (const PrinterPageLine& l : lines)
        EXPECT_EQ(l.stateColour, PrinterPageLine::Text);
}

TEST_F(PrinterPageTest, LuTypeAndFileDestination)
{
    Wnd.nSessionType = 3;
    SetText(Wnd.szPrintTo, "File");
    SetText(Wnd.szPrintFileName, "/home/u/jobs/out.prn");
    Wnd.nPrintJobState = 1;
    std::vector<std::string> t = Texts(PrinterInfoPageLines());
    // A file destination replaces the two page-count lines with one file line: 8 - 2 + 1 = 7. The
    // assertion also guards the read of t[6] below.
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[1], "LU type: 3 (DSC)");
    EXPECT_EQ(t[4], "State: job ended");
    EXPECT_EQ(t[5], "Destination: File");
    EXPECT_EQ(t[6], "Print file: out.prn");
    Wnd.nSessionType = 1;
    // The folder is cut off at backslashes as well as at forward slashes.
    SetText(Wnd.szPrintFileName, "C:\\jobs\\win.prn");
    t = Texts(PrinterInfoPageLines());
    EXPECT_EQ(t[1], "LU type: 1 (SCS)");
    EXPECT_EQ(t[6], "Print file: win.prn");
}

TEST_F(PrinterPageTest, BusyJobStatesAreColoured)
{
    const struct {
        int state;
        const char* text;
        PrinterPageLine::Colour colour;
    } cases[] = {
        {2, "printing", PrinterPageLine::Green},
        {3, "the job could not start", PrinterPageLine::Red},
        {4, "cancelled", PrinterPageLine::Yellow},
        {5, "cancelled job ended", PrinterPageLine::Yellow},
        {9, "", PrinterPageLine::Text}, // unknown: shown as idle
    };
    for (const auto& c : cases) {
        Wnd.nPrintJobState = c.state;
        // Index 4 is the state line, after the three session lines and the "Print jobs" heading.
        PrinterPageLine line = PrinterInfoPageLines()[4];
        EXPECT_EQ(line.stateColour, c.colour) << c.state;
        if (c.colour != PrinterPageLine::Text) {
            EXPECT_EQ(line.text, "State: ");
            EXPECT_EQ(line.stateText, c.text);
        } else {
            // When idle, the whole line sits in text; a coloured state is split so that the colour
            // applies to the state word and not to its label.
            EXPECT_EQ(line.text, "State: idle");
        }
    }
}

} // namespace
