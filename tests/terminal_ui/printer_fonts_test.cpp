#include "core/wnd_data.h"
#include "terminal/ui/printer_fonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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
    const Case cases[] = {{8, 600, -66}, {12, 300, -50}, {0, 600, -67}};
    for (const Case& c : cases) {
        Wnd.nPrinterFontSize = c.points;
        Wnd.bPrinterFontCreated = 0;
        QImage page = Page(c.dpi);
        QPainter p(&page);
        ASSERT_TRUE(PrepPrinterFont(p));
        EXPECT_EQ(Wnd.lfPrinter.lfHeight, c.height) << c.points << "pt at " << c.dpi;
        EXPECT_EQ(p.font().pixelSize(), -c.height);
        EXPECT_GT(Wnd.nPrinterCharHeightPx, 0);
        EXPECT_GT(Wnd.nPrinterCharWidthPx, 0);
        EXPECT_LT(Wnd.nPrinterCharWidthPx, Wnd.nPrinterCharHeightPx);
    }
}

TEST_F(PrinterFontTest, StaleFontIsMadeAgain)
{
    Wnd.nPrinterFontSize = 8;
    QImage page = Page(300);
    QPainter p(&page);
    ASSERT_TRUE(PrepPrinterFont(p));
    EXPECT_EQ(Wnd.lfPrinter.lfHeight, -33);
    Wnd.nPrinterFontSize = 16; // changed without marking: the font stays
    ASSERT_TRUE(PrepPrinterFont(p));
    EXPECT_EQ(Wnd.lfPrinter.lfHeight, -33);
    PrinterFonts().stale = true;
    ASSERT_TRUE(PrepPrinterFont(p));
    EXPECT_EQ(Wnd.lfPrinter.lfHeight, -66);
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
