/*
 * Builds fonts for printing from logical-font descriptions. CreatePrinterFont and
 * CreatePrinterAPLFont each adjust a copy and pass it to FontFromLogFont, so face fallback and
 * style rules are the same for both.
 */
#include "terminal/ui/printer_fonts.h"

#include "core/print_job_state.h"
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
    // The sign is dropped, so -67 gives 67 pixels; 0 keeps Qt's default size.
    if (lf.lfHeight != 0)
        font.setPixelSize(std::abs(lf.lfHeight));
    // A weight of 0 or less counts as normal, 400, and 1000 is the highest QFont takes.
    font.setWeight(static_cast<QFont::Weight>(lf.lfWeight > 0 ? std::min<int>(lf.lfWeight, 1000) : 400));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}

QFont CreatePrinterFont(LogFont description, int points, int dpiY)
{
    description.lfHeight = PrinterFontHeight(points, dpiY);
    return FontFromLogFont(description);
}

bool CreatePrinterAPLFont()
{
    std::lock_guard<std::mutex> settings(PrinterSettingsLock()); // a print job may copy the description
    LogFont lf = Wnd.lfPrinter;
    lf.lfHeight = lf.lfWidth = 0;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    SetText(lf.lfFaceName, kAplFaceName);
    PrinterFonts().apl = FontFromLogFont(lf);
    Wnd.bPrinterAPLFontCreated = 1;
    // Changed only after the copy was taken, so the APL font keeps its own face while later copies
    // of the description get this one.
    SetText(Wnd.lfPrinter.lfFaceName, "Courier New");
    return true;
}

std::optional<PrinterCell> PrepPrinterFont(QPainter& painter, const LogFont& description, int points)
{
    QPaintDevice* device = painter.device();
    if (!device)
        return std::nullopt;
    const QFont font = CreatePrinterFont(description, points, device->logicalDpiY());
    painter.setFont(font);
    // Measured against the painter's device, since the screen's resolution may differ.
    const QFontMetrics fm(font, device);
    const int b = fm.horizontalAdvance(QLatin1Char('B'));
    return PrinterCell{fm.height(), b > 0 ? b : fm.averageCharWidth(), fm.ascent()};
}
