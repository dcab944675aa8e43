// Print screen on a printer through the private CUPS daemon: one job titled
// "ScreenScrape from Orvane" whose one page holds the whole 27 x 132 screen.
#include "private_cups.h"

#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/string_table.h"
#include "printer/print_screen.h"
#include "printer/printer_properties.h"
#include "printer/ui/print_screen_printer.h"
#include "tests/core/fake_ui_sink.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"
#include "terminal/ui/screen_fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <regex>

namespace {

// Returns what pdfinfo prints after "field:" up to the line end, so "Pages:   1" gives "1". An
// absent field, or an error text from pdfinfo, gives an empty string and a plain mismatch in the
// test.
std::string PdfInfo(const std::string& pdf, const char* field)
{
    std::smatch m;
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    return std::regex_search(info, m, std::regex(std::string(field) + ":\\s+([^\\n]*)")) ? std::string(m[1]) : "";
}

// Whether a box was shown under an override (wait) cursor.
struct CursorWatchingSink : FakeUiSink {
    int MessageBox(const std::string& text, const std::string& caption, unsigned type, bool wait) override
    {
        // The flag is only ever raised: with several boxes, one shown under an override cursor is
        // enough to keep it true.
        waitCursorAtBox = waitCursorAtBox || QGuiApplication::overrideCursor() != nullptr;
        return FakeUiSink::MessageBox(text, caption, type, wait);
    }
    bool waitCursorAtBox = false;
};

class PrintScreenPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cups->Error(), "") << "the tests need their own CUPS daemon";
        ASSERT_TRUE(LoadSourceStringTable());
        PrintScreenOnSecondQueue(kPortrait);
        // PrintScreenOnSecondQueue has just reset Wnd, so the cell size must be set after it.
        Wnd.nCharWidth = 9;
        Wnd.nCharHeight = 18;
        ScreenFonts().screen = QFont(QStringLiteral("DejaVu Sans Mono"));
        PS.Resize(27, 132);
        PS.Clear(false);
        // The daemon is shared by the tests and numbers its jobs from 1 upwards, so with two jobs
        // captured so far the next one is 3. This holds while each printed job is waited for
        // before its test ends.
        firstJob = cups->JobCount() + 1;
    }
    void TearDown() override
    {
        SetPrintSelectionSource(nullptr);
        PS.Resize(24, 80);
        delete[] Wnd.pPrintScreenDevMode;
        Wnd.pPrintScreenDevMode = nullptr;
    }
    // Writes text into the row-major cell array, one byte a cell, with no check against the row's
    // end. On 132 columns Put(26, 121, "BOTTOMRIGHT") fills the indexes 3553 to 3563, and 3563 is
    // the last cell of the 27 x 132 screen.
    void Put(std::uint32_t row, std::uint32_t column, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            PS.m_pChars[row * PS.m_nCols + column + i] = std::uint8_t(text[i]);
    }

    PrivateCups* cups = &SharedPrivateCups();
    CursorWatchingSink sink;
    int firstJob = 1;
};

TEST_F(PrintScreenPrinterTest, AWideScreenFitsOnePageOfOneJob)
{
    Put(0, 0, "TOPLEFT");
    Put(0, 123, "TOPRIGHT");
    Put(26, 0, "BOTTOMLEFT");
    Put(26, 121, "BOTTOMRIGHT");
    ASSERT_TRUE(PrintScreenOnPrinter());
    // Printing only hands the job to CUPS, which runs the backend in its own time, so the test
    // waits for the captured file.
    const auto job = cups->WaitForJob(firstJob);
    ASSERT_TRUE(job) << "no job reached CUPS";
    EXPECT_EQ(job->queue, "Second");
    EXPECT_EQ(job->title, "ScreenScrape from Orvane");
    EXPECT_EQ(PdfInfo(job->pdf, "Pages"), "1");
    // text off the page is not extracted: every corner must be on it
    const std::string text = CommandOutput("pdftotext -layout '" + job->pdf + "' - 2>&1");
    // The four words touch or nearly touch the screen's edges, so a scale too large for the page
    // would lose at least one of them.
    for (const char* corner : {"TOPLEFT", "TOPRIGHT", "BOTTOMLEFT", "BOTTOMRIGHT"})
        EXPECT_NE(text.find(corner), std::string::npos) << corner << " in:\n" << text;
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(PrintScreenPrinterTest, AMarkedSelectionIsPrintedInsteadOfTheScreen)
{
    Put(0, 0, "SCREEN");
    // The source gives one row of six characters with six flags, one for each character. The
    // screen still holds "SCREEN", so its absence from the page shows that the selection replaced
    // it and was not added to it.
    SetPrintSelectionSource([] {
        return std::optional<std::vector<PrintedRow>>({{"MARKED", std::vector<bool>(6)}});
    });
    ASSERT_TRUE(PrintScreenOnPrinter());
    const auto job = cups->WaitForJob(firstJob);
    ASSERT_TRUE(job) << "no job reached CUPS";
    const std::string text = CommandOutput("pdftotext '" + job->pdf + "' - 2>&1");
    EXPECT_NE(text.find("MARKED"), std::string::npos) << text;
    EXPECT_EQ(text.find("SCREEN"), std::string::npos) << text;
}

TEST_F(PrintScreenPrinterTest, APrinterThatIsNoQueueOrNoSetupIsReportedAndPrintsNothing)
{
    // The setup block is still there for this first call, so it fails on the unknown queue and
    // tells string 61210.
    SetText(Wnd.szPrintScreenPrinterName, "NoSuchQueue");
    EXPECT_FALSE(PrintScreenOnPrinter());
    // The queue name is still wrong for the second call, yet string 61211 is expected: a missing
    // block is told ahead of an unknown queue. TearDown's delete[] on the null pointer then does
    // nothing.
    delete[] Wnd.pPrintScreenDevMode;
    Wnd.pPrintScreenDevMode = nullptr;
    EXPECT_FALSE(PrintScreenOnPrinter());
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].text, LoadResString(61210).value_or("<missing>"));
    EXPECT_EQ(sink.boxes[1].text, LoadResString(61211).value_or("<missing>"));
    // firstJob - 1 is the number of jobs at SetUp, so neither call may have added one.
    EXPECT_EQ(cups->JobCount(), firstJob - 1);
    EXPECT_FALSE(sink.waitCursorAtBox) << "the normal cursor is back before a box";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The longest run of dark pixels in any pixel row of the first page at 300 dpi.
int LongestDarkRun(const std::string& pdf, const TempDir& dir)
{
    const std::string png = dir.File("page");
    // With -singlefile pdftoppm adds ".png" to the name it is given, which is why the image is
    // loaded from png + ".png".
    CommandOutput("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + png + "' 2>&1");
    const QImage page(QString::fromStdString(png + ".png"));
    int longest = 0;
    // An image that could not be loaded has height 0. The result is then 0, and the caller's lower
    // bound fails.
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            // A grey value under 200 counts as dark, so softened edge pixels do not break a line;
            // one lighter pixel starts the count again at 0.
            run = qGray(page.pixel(x, y)) < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// A row of horizontal-line cells of the graphic set is one line across their cells, not the
// file's "-" substitutes as text.
TEST_F(PrintScreenPrinterTest, LineCellsOfTheGraphicSetAreDrawnAsLines)
{
    PS.Resize(24, 80);
    PS.Clear(false);
    Put(0, 0, "LINE");
    // Columns 10 to 49 of row 0, 40 cells in a row. In row 0 the column is also the index into the
    // cell arrays.
    for (std::uint32_t c = 10; c < 50; ++c) {
        PS.m_pChars[c] = 0xA2;
        PS.m_pAttrs[c] = CellAttr{0, 1};
    }
    ASSERT_TRUE(PrintScreenOnPrinter());
    const auto job = cups->WaitForJob(firstJob);
    ASSERT_TRUE(job) << "no job reached CUPS";
    const std::string text = CommandOutput("pdftotext '" + job->pdf + "' - 2>&1");
    EXPECT_NE(text.find("LINE"), std::string::npos) << text;
    EXPECT_EQ(text.find("--"), std::string::npos) << text;
    TempDir dir;
    // 7.5 inches at 300 dpi are 2250 pixels, and divided by 80 columns that is 28 for a cell in
    // whole numbers.
    const int cellPixels = 300 * 75 / 10 / 80; // 7.5 inches across 80 columns
    // The line must reach 40 * 28 * 9 / 10 = 1008 pixels, nine tenths of its cells. A gap between
    // cells would end the run after about 28.
    EXPECT_GE(LongestDarkRun(job->pdf, dir), 40 * cellPixels * 9 / 10);
}

} // namespace
