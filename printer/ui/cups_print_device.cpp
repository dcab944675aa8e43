/*
 * Opens a print job on a CUPS queue and draws text on it by character cell. Begin resolves the
 * queue, sets up the printer, starts the painter and measures the font; Text, NewPage and End then
 * work on that printer and painter. The cell sizes that Begin stores turn columns and lines into
 * pixels, so they belong to the document in progress.
 */
#include "printer/ui/cups_print_device.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "terminal/ui/printer_fonts.h"

#include <QPrinterInfo>
#include <QProcess>
#include <algorithm>

namespace {

constexpr unsigned IDS_DEFAULT_PRINTER = 61315;
constexpr int kLpstatTimeoutMs = 10000;

// Writes only while tracing is on; callers learn of a failure from the return value.
void Log(const std::string& line)
{
    if (Wnd.bTrace)
        WriteAuditLog(line);
}

} // namespace

// "system default destination: <queue>" of `lpstat -d`, in the C locale.
std::optional<QString> DefaultCupsQueue()
{
    QProcess lpstat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    lpstat.setProcessEnvironment(env);
    lpstat.start("lpstat", {"-d"});
    // False covers a failed start as well as ten seconds without an exit. The process is killed
    // and waited for before the QProcess goes out of scope.
    if (!lpstat.waitForFinished(kLpstatTimeoutMs)) {
        lpstat.kill();
        lpstat.waitForFinished();
        return std::nullopt;
    }
    const QString out = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).trimmed();
    const QString prefix = "system default destination: ";
    if (lpstat.exitCode() != 0 || !out.startsWith(prefix))
        return std::nullopt;
    // "system default destination: office" leaves "office".
    return out.mid(prefix.size()).trimmed();
}

std::optional<QString> CupsQueueFor(const std::string& printerName)
{
    const QString defaultName = QString::fromStdString(LoadResString(IDS_DEFAULT_PRINTER).value_or("Default"));
    QString name = QString::fromLocal8Bit(printerName.c_str());
    // An empty name and the default's label, in any letter case, both mean the system queue.
    if (name.isEmpty() || name.compare(defaultName, Qt::CaseInsensitive) == 0) {
        const std::optional<QString> queue = DefaultCupsQueue();
        if (!queue) {
            Log("No default CUPS queue (lpstat -d)");
            return std::nullopt;
        }
        name = *queue;
    }
    // The name that lpstat gave is checked here too.
    if (!QPrinterInfo::availablePrinterNames().contains(name)) {
        Log("Printer [" + name.toStdString() + "] is not a CUPS queue");
        return std::nullopt;
    }
    return name;
}

void ApplyPaperSize(QPrinter& printer, const PrinterProperties& properties)
{
    // The printer keeps its own page size when the block flags none or Qt does not know the id.
    if (!(properties.fields & kFieldPaperSize))
        return;
    const QPageSize paper(QPageSize::id(properties.paperSize));
    if (paper.isValid())
        printer.setPageSize(paper);
}

CupsPrintDevice::~CupsPrintDevice() { End(); }

bool CupsPrintDevice::Begin(const std::string& title, const PrintDeviceSetup& setup)
{
    const std::optional<QString> queue = CupsQueueFor(setup.printerName);
    if (!queue) {
        Log("** ERROR ** CreateDC failed to get Wnd.hPrinterDC");
        return false;
    }
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPrinterName(*queue);
    m_printer->setDocName(QString::fromStdString(title));
    m_printer->setCopyCount(std::max(1, setup.copies));
    const unsigned char* block = setup.properties.empty() ? nullptr : setup.properties.data();
    const auto size = std::int32_t(setup.properties.size());
    // The block's paper is used only when the block matches the configured printer; the
    // orientation comes from the setup in either case.
    if (PropertiesNamePrinter(block, size, setup.printerName))
        ApplyPaperSize(*m_printer, ReadPrinterProperties(block, size));
    m_printer->setPageOrientation(setup.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!m_painter.begin(m_printer.get())) {
        Log("** ERROR ** Failed to start document");
        m_printer.reset();
        return false;
    }
    // The font is measured on the active painter, so this follows begin. Without a font an empty
    // cell stands in, and the limits of 1 below prevent a division by zero.
    const PrinterCell cell = PrepPrinterFont(m_painter, setup.font, setup.fontPoints).value_or(PrinterCell{});
    const QRect page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    m_lineHeight = std::max(1, cell.height);
    m_charWidth = std::max(1, cell.width);
    m_ascent = cell.ascent;
    // A page 3000 pixels high with 70-pixel lines gives 42 lines; the part line left over is
    // dropped.
    m_linesPerPage = std::max(1, page.height() / m_lineHeight);
    Log("Characters per line = " + std::to_string(page.width() / m_charWidth));
    Log("Lines per page = " + std::to_string(m_linesPerPage));
    return true;
}

void CupsPrintDevice::Text(int column, int line, const std::string& text)
{
    if (m_painter.isActive())
        m_painter.drawText(column * m_charWidth, line * m_lineHeight + m_ascent,
                           QString::fromLatin1(text.data(), qsizetype(text.size())));
}

bool CupsPrintDevice::NewPage() { return m_printer && m_printer->newPage(); }

void CupsPrintDevice::End()
{
    // The painter must end before its printer is destroyed. A second call finds neither and does
    // nothing.
    if (m_painter.isActive())
        m_painter.end(); // the document goes to CUPS as one job
    m_printer.reset();
}
