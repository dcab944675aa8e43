#include "printer/ui/print_screen_printer.h"

#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/mutex.h"
#include "printer/print_screen.h"
#include "printer/print_screen_page.h"
#include "printer/printer_properties.h"
#include "printer/ui/cups_print_device.h"
#include "printer/ui/printer_selection.h"
#include "terminal/ui/screen_fonts.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr unsigned IDS_PRINT_SCREEN_FAILED = 61210, IDS_NO_PRINT_SETUP = 61211;
constexpr const char* kDocumentName = "ScreenScrape from Orvane";
constexpr int kPenWidth = 4;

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
        SetText(Wnd.szPrintScreenPrinterName, DefaultPrinterName());
        NewPrinterProperties(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize, Wnd.szPrintScreenPrinterName,
                             Wnd.nPrintScreenCopies, Wnd.nPrintScreenOrientation);
        p = ReadPrinterProperties(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize);
    }
    return p;
}

// The printable area of the block's paper, else of the printer's page less an inch.
PaperInches Printable(const PrinterProperties& p, const QPrinter& printer)
{
    if (const std::optional<PaperInches> paper = PaperSizeInches(p.paperSize))
        return PrintableArea(*paper, p.orientation);
    const QSizeF page = printer.pageLayout().fullRect(QPageLayout::Inch).size();
    return {std::max(0.0, page.width() - 1), std::max(0.0, page.height() - 1)};
}

void DrawRows(QPainter& painter, const std::vector<PrintedRow>& rows, PrintCell cell)
{
    const QFontMetrics fm(painter.font());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = int(r) * cell.height;
        const std::string& text = rows[r].text;
        for (std::size_t c = 0; c < text.size(); ++c) {
            const int x = int(c) * cell.width + 1;
            painter.drawText(x, y + fm.ascent(), QString(QChar(static_cast<unsigned char>(text[c]))));
            if (rows[r].underlined[c]) {
                painter.setPen(QPen(Qt::black, kPenWidth));
                painter.drawLine(x, y + cell.height - 1, x + cell.width, y + cell.height - 1);
            }
        }
    }
}

bool Print(const std::vector<PrintedRow>& rows, int columns)
{
    const PrinterProperties p = PrintScreenProperties();
    const std::optional<QString> queue = CupsQueueFor(Wnd.szPrintScreenPrinterName);
    if (!queue) {
        Log("** ERROR ** Printer [" + std::string(Wnd.szPrintScreenPrinterName) + "] is not a CUPS queue");
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_PRINT_SCREEN_FAILED);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(*queue);
    printer.setDocName(QString::fromLatin1(kDocumentName));
    printer.setCopyCount(std::max(1, int(Wnd.nPrintScreenCopies)));
    if (const QPageSize paper(QPageSize::id(p.paperSize)); p.paperSize > 0 && paper.isValid())
        printer.setPageSize(paper);
    printer.setPageOrientation(p.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) {
        Log("** ERROR ** Failed to start document");
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_PRINT_SCREEN_FAILED);
        return false;
    }
    const PrintCell cell = FitPrintScreenCell(Printable(p, printer), printer.resolution(), columns,
                                              int(rows.size()), Wnd.nCharWidth, Wnd.nCharHeight);
    const QFont& screen = ScreenFonts().screen;
    painter.setFont(MakeCellFont(screen.family(), cell.height, cell.width, screen.weight(), screen.italic()));
    DrawRows(painter, rows, cell);
    painter.end(); // the document goes to CUPS as one job
    return true;
}

} // namespace

bool PrintScreenOnPrinter()
{
    if (!Wnd.pPrintScreenDevMode) {
        MsgBox(MB_OK | MB_ICONSTOP, IDS_NO_PRINT_SETUP);
        return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<PrintedRow> rows;
    int columns = 0;
    {
        MutexLock hostUpdate(Wnd.hHostUpdateMutex);
        const std::optional<std::vector<PrintedRow>> selection = PrintSelectionRows();
        rows = selection ? *selection : PrintScreenRows();
        columns = int(PS.m_nCols);
    }
    const bool printed = Print(rows, columns);
    QGuiApplication::restoreOverrideCursor();
    return printed;
}
