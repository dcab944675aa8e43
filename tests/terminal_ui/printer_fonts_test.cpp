/*
 * Checks how a printer font is derived from a LogFont record, a point size and the resolution of
 * the paint device, and that the APL variant goes through the shared session record instead.
 * PrepPrinterFont gets its record as an argument and sets the font on the painter, while
 * CreatePrinterAPLFont reads and changes Wnd and leaves its result in PrinterFonts(). Both are
 * globals, so the fixture resets them before each of its tests.
 */
#include "core/wnd_data.h"
#include "terminal/ui/printer_fonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <optional>

namespace {

class PrinterFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Wnd = CWndData{};
        Wnd.lfPrinter.lfWeight = 400;
        SetText(Wnd.lfPrinter.lfFaceName, "Courier New");
        PrinterFonts() = {};
    }
    void TearDown() override { Wnd = CWndData{}; }
};

QImage Page(int dpi)
{
    QImage page(200, 200, QImage::Format_RGB32);
    page.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    page.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    return page;
}

TEST_F(PrinterFontTest, HeightFollowsThePointSizeAndTheResolution)
{
    struct Case {
        int points, dpi, height;
    };
    // The height is points * dpi / 72, cut to a whole pixel and negated: 8 * 600 / 72 = 66.67
    // gives -66. Zero points gives 67, so it takes another path than 8 points.
    const Case cases[] = {{8, 600, -66}, {12, 300, -50}, {0, 600, -67}};
    for (const Case& c : cases) {
        QImage page = Page(c.dpi);
        QPainter p(&page);
        const std::optional<PrinterCell> cell = PrepPrinterFont(p, Wnd.lfPrinter, c.points);
        ASSERT_TRUE(cell) << c.points << "pt at " << c.dpi;
        EXPECT_EQ(p.font().pixelSize(), -c.height) << c.points << "pt at " << c.dpi;
        EXPECT_GT(cell->height, 0);
        EXPECT_GT(cell->width, 0);
        EXPECT_LT(cell->width, cell->height);
        EXPECT_GT(cell->ascent, 0);
    }
}

// The job's copy alone makes the font: the session record is neither read nor written.
TEST_F(PrinterFontTest, FontIsMadeFromTheCopyItIsGiven)
{
    // The copy must be taken before the face changes below, so that it still names Courier New.
    LogFont copy = Wnd.lfPrinter;
    copy.lfWeight = 700;
    copy.lfItalic = 1;
    Wnd.nPrinterFontSize = 30;
    SetText(Wnd.lfPrinter.lfFaceName, "Lucida Console");
    QImage page = Page(300);
    QPainter p(&page);
    ASSERT_TRUE(PrepPrinterFont(p, copy, 8));
    EXPECT_EQ(p.font().pixelSize(), 33);
    EXPECT_TRUE(p.font().bold());
    EXPECT_TRUE(p.font().italic());
    ASSERT_TRUE(PrepPrinterFont(p, copy, 16));
    EXPECT_EQ(p.font().pixelSize(), 66);
    EXPECT_EQ(Wnd.lfPrinter.lfHeight, 0);
    EXPECT_STREQ(Wnd.lfPrinter.lfFaceName, "Lucida Console");
}

TEST(PrinterFont, NoDeviceNoFont)
{
    // This painter was never begun on a device, so there is no resolution to scale by.
    QPainter idle;
    EXPECT_FALSE(PrepPrinterFont(idle, LogFont{}, 8));
}

TEST_F(PrinterFontTest, AplFontLeavesCourierNewAsTheFace)
{
    SetText(Wnd.lfPrinter.lfFaceName, "Lucida Console");
    Wnd.lfPrinter.lfItalic = 1;
    ASSERT_TRUE(CreatePrinterAPLFont());
    EXPECT_STREQ(Wnd.lfPrinter.lfFaceName, "Courier New");
    EXPECT_EQ(Wnd.lfPrinter.lfItalic, 1);
    EXPECT_FALSE(PrinterFonts().apl.italic());
    EXPECT_TRUE(PrinterFonts().apl.fixedPitch());
    EXPECT_EQ(Wnd.bPrinterAPLFontCreated, 1);
}

} // namespace
