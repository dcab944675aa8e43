// The fonts of printed pages: the printer font made from a copy of the printer font
// description at the printer's resolution, the printer APL font, and the printer cell.
#pragma once

#include <QFont>

#include <optional>

class QPaintDevice;
class QPainter;

struct LogFont;

// The printer APL font of the print-screen path.
struct PrinterFontSet {
    QFont apl;
};

PrinterFontSet& PrinterFonts();

// The font of a logical-font description at a device of `dpiY` dots per inch vertically.
QFont FontFromLogFont(const LogFont& lf);

// The printer font of a description (a print job's copy of [PrinterFont]) at `points`:
// height -(points x dpiY / 72), or -67 for 0.
QFont CreatePrinterFont(LogFont description, int points, int dpiY);
// The description of Wnd with height and width 0, no italic, underline or strike-out, the
// APL face; afterwards the description's face is "Courier New".
bool CreatePrinterAPLFont();

// The printer cell at a device: the font's height and ascent, the width of "B" (else the
// average character width).
struct PrinterCell {
    int height = 0, width = 0, ascent = 0;
};
// Makes the printer font of a job's copy of the description for the painter's device,
// selects it on the painter and measures the printer cell; none without a device.
std::optional<PrinterCell> PrepPrinterFont(QPainter& painter, const LogFont& description, int points);
