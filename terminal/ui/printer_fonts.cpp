#include "terminal/ui/printer_fonts.h"

#include "core/wnd_data.h"
#include "terminal/font_fit.h"
#include "terminal/ui/screen_fonts.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <cstdlib>

PrinterFontSet& PrinterFonts()
{
    static PrinterFontSet fonts;
    return fonts;
}

QFont FontFromLogFont(const LogFont& lf)
{
    QFont font(ResolveFixedFace(QString::fromLatin1(lf.lfFaceName)));
    if (lf.lfHeight != 0)
        font.setPixelSize(std::abs(lf.lfHeight));
    font.setWeight(static_cast<QFont::Weight>(lf.lfWeight > 0 ? std::min<int>(lf.lfWeight, 1000) : 400));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}

bool CreatePrinterFont(int dpiY)
{
    Wnd.lfPrinter.lfHeight = PrinterFontHeight(Wnd.nPrinterFontSize, dpiY);
    PrinterFonts().font = FontFromLogFont(Wnd.lfPrinter);
    PrinterFonts().stale = false;
    Wnd.bPrinterFontCreated = 1;
    return true;
}

bool CreatePrinterAPLFont()
{
    LogFont lf = Wnd.lfPrinter;
    lf.lfHeight = lf.lfWidth = 0;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    SetText(lf.lfFaceName, kAplFaceName);
    PrinterFonts().apl = FontFromLogFont(lf);
    Wnd.bPrinterAPLFontCreated = 1;
    SetText(Wnd.lfPrinter.lfFaceName, "Courier New");
    return true;
}

bool PrepPrinterFont(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device)
        return false;
    if ((!Wnd.bPrinterFontCreated || PrinterFonts().stale) && !CreatePrinterFont(device->logicalDpiY()))
        return false;
    painter.setFont(PrinterFonts().font);
    const QFontMetrics fm(PrinterFonts().font, device);
    Wnd.nPrinterCharHeightPx = fm.height();
    const int b = fm.horizontalAdvance(QLatin1Char('B'));
    Wnd.nPrinterCharWidthPx = b > 0 ? b : fm.averageCharWidth();
    return true;
}
