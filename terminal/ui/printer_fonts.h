// The fonts of printed pages: the printer font made from the printer font description of
// the session record at the printer's resolution, the printer APL font, and the printer cell.
#pragma once

#include <QFont>

class QPaintDevice;
class QPainter;

struct PrinterFontSet {
    QFont font, apl;
    bool stale = false; // the description changed since the font was made
};

PrinterFontSet& PrinterFonts();

// The font of a logical-font description at a device of `dpiY` dots per inch vertically.
QFont FontFromLogFont(const struct LogFont& lf);

// Height -(FontSize x dpiY / 72), or -67 for 0, into the description; then the font.
bool CreatePrinterFont(int dpiY);
// The description with height and width 0, no italic, underline or strike-out, the APL face;
// afterwards the description's face is "Courier New".
bool CreatePrinterAPLFont();
// Makes the printer font when missing or stale, selects it on the job's painter and measures
// the printer cell; false when there is no font.
bool PrepPrinterFont(QPainter& painter);
