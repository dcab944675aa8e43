/*
 * Prints the screen, or the marked selection, as one CUPS job. PrintScreenOnPrinter copies the
 * rows under the host-update mutex and passes them to Print, which opens the printer, fits a
 * character cell to the paper and has DrawPrintScreenRows draw through PainterCanvas. Working from
 * a copy keeps the mutex free during printing and message boxes. Print returns a message id on
 * failure, which is shown once the cursor is restored.
 */
#include "printer/ui/print_screen_printer.h"

#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/mutex.h"
#include "printer/print_screen.h"
#include "printer/print_screen_drawing.h"
#include "printer/print_screen_page.h"
#include "printer/printer_properties.h"
#include "printer/ui/cups_print_device.h"
#include "printer/ui/printer_selection.h"
#include "terminal/ui/printer_fonts.h"
#include "terminal/ui/screen_fonts.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr unsigned IDS_PRINT_SCREEN_FAILED = 61210, IDS_NO_PRINT_SETUP = 61211;
constexpr const char* kDocumentName = "ScreenScrape from Orvane";

void Log(const std::string& line)
{
    if (Wnd.bTrace)
        WriteAuditLog(line);
}

// The print-screen block names a device: the default printer when it names none.
PrinterProperties PrintScreenProperties()
{
    PrinterProperties p = ReadPrinterProperties(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize);
    if (p.device.empty()) {
        // The default's name goes into Wnd because the new block is made from it and Print looks
        // up the queue by it.
        SetText(Wnd.szPrintScreenPrinterName, DefaultPrinterName());
        NewPrinterProperties(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize, Wnd.szPrintScreenPrinterName,
                             Wnd.nPrintScreenCopies, Wnd.nPrintScreenOrientation);
        // Read again, since p still describes the block without a device.
        p = ReadPrinterProperties(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize);
    }
    return p;
}

// The printable area of the block's paper, else of the printer's page less an inch.
PaperInches Printable(const PrinterProperties& p, const QPrinter& printer)
{
    if (const std::optional<PaperInches> area = PrintableAreaOf(p))
        return *area;
    const QSizeF page = printer.pageLayout().fullRect(QPageLayout::Inch).size();
    // A page of 8.5 by 11 inches gives 7.5 by 10; a side shorter than an inch gives 0, not a
    // negative size.
    return {std::max(0.0, page.width() - 1), std::max(0.0, page.height() - 1)};
}

// The page's painter: the screen font and, made on first use, the APL font, both fitted to
// the printer cell.
class PainterCanvas : public IPrintScreenCanvas {
public:
    // The painter is held by reference: it must already be active, since Fit measures on its
    // device, and must outlive the canvas.
    PainterCanvas(QPainter& painter, PrintCell cell) : m_painter(painter), m_cell(cell)
    {
        const QFont& screen = ScreenFonts().screen;
        m_screen = Fit(MakeCellFont(screen.family(), cell.height, cell.width, screen.weight(), screen.italic()));
    }

    void Char(int x, int y, PrintFace face, std::uint8_t ch, PrintInk ink) override
    {
        const Fitted& font = face == PrintFace::Apl ? AplFont() : m_screen;
        m_painter.setFont(font.font);
        m_painter.setPen(Colour(ink));
        // y is the top of the cell and drawText takes the baseline: y = 100 with an ascent of 30
        // draws at 130. The byte is used directly as a code point from 0 to 255.
        m_painter.drawText(x, y + font.ascent, QString(QChar(ch)));
    }

    void Line(GlyphPoint from, GlyphPoint to, int penWidth, PrintInk ink) override
    {
        m_painter.setPen(QPen(Colour(ink), penWidth));
        m_painter.drawLine(from.x, from.y, to.x, to.y);
    }

    void Fill(int x, int y, int width, int height, PrintInk ink) override
    {
        m_painter.fillRect(x, y, width, height, Colour(ink));
    }

private:
    struct Fitted {
        QFont font;
        int ascent = 0;
    };
    // Measured for the painter's device, because metrics for the screen would not match the
    // printer's resolution.
    Fitted Fit(const QFont& font) const { return {font, QFontMetrics(font, m_painter.device()).ascent()}; }

    static QColor Colour(PrintInk ink) { return ink == PrintInk::White ? Qt::white : Qt::black; }

    const Fitted& AplFont()
    {
        // The shared APL font is created, if need be, before it is read. The fitted copy stays in
        // m_apl, so the returned reference remains valid for later characters.
        if (!m_apl) {
            if (!Wnd.bPrinterAPLFontCreated)
                CreatePrinterAPLFont();
            const QFont& apl = PrinterFonts().apl;
            m_apl = Fit(MakeCellFont(apl.family(), m_cell.height, m_cell.width, apl.weight(), false));
        }
        return *m_apl;
    }

    QPainter& m_painter;
    PrintCell m_cell;
    Fitted m_screen;
    std::optional<Fitted> m_apl;
};

// Prints the rows as one job; the message that tells why nothing was printed, if so.
std::optional<unsigned> Print(const std::vector<PrintedRow>& rows, int columns)
{
    // Must run before the queue lookup, as it may fill in the printer name used there.
    const PrinterProperties p = PrintScreenProperties();
    const std::optional<QString> queue = CupsQueueFor(Wnd.szPrintScreenPrinterName);
    if (!queue) {
        Log("** ERROR ** Printer [" + std::string(Wnd.szPrintScreenPrinterName) + "] is not a CUPS queue");
        return IDS_PRINT_SCREEN_FAILED;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(*queue);
    printer.setDocName(QString::fromLatin1(kDocumentName));
    printer.setCopyCount(std::max(1, int(Wnd.nPrintScreenCopies)));
    // With no paper size, or one Qt does not know, the printer keeps its own page size.
    if (const QPageSize paper(QPageSize::id(p.paperSize)); p.paperSize > 0 && paper.isValid())
        printer.setPageSize(paper);
    printer.setPageOrientation(p.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Declared after the printer so that it is destroyed first on each way out.
    QPainter painter;
    if (!painter.begin(&printer)) {
        Log("** ERROR ** Failed to start document");
        return IDS_PRINT_SCREEN_FAILED;
    }
    // Follows the page setup because Printable may fall back on the printer's page, whose size
    // depends on the paper and orientation set above.
    const PrintCell cell = FitPrintScreenCell(Printable(p, printer), printer.resolution(), columns,
                                              int(rows.size()), Wnd.nCharWidth, Wnd.nCharHeight);
    PainterCanvas canvas(painter, cell);
    DrawPrintScreenRows(canvas, rows, cell);
    painter.end(); // the document goes to CUPS as one job
    return std::nullopt;
}

} // namespace

bool PrintScreenOnPrinter()
{
    // Without a setup block the function stops before the cursor changes, so there is nothing to
    // restore.
    if (!Wnd.pPrintScreenDevMode) {
        MsgBox(MB_OK | MB_ICONSTOP, IDS_NO_PRINT_SETUP);
        return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<PrintedRow> rows;
    int columns = 0;
    {
        // The braces limit the lock to this copy, so the rows and the column count come from the
        // same host state.
        MutexLock hostUpdate(Wnd.hHostUpdateMutex);
        // A selection takes precedence over the whole screen, even if it holds no rows.
        const std::optional<std::vector<PrintedRow>> selection = PrintSelectionRows();
        rows = selection ? *selection : PrintScreenRows();
        // The full screen width is used for a selection too.
        columns = int(PS.m_nCols);
    }
    const std::optional<unsigned> failure = Print(rows, columns);
    QGuiApplication::restoreOverrideCursor(); // the normal cursor over a box
    if (failure)
        MsgBox(MB_OK | MB_ICONEXCLAMATION, *failure);
    return !failure;
}
