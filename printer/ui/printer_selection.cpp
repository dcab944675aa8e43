/*
 * Fills printer combos from the CUPS queues and runs a page setup dialog for a chosen queue, with
 * the result carried as a byte block. RunPropertiesButton turns the controls into a request;
 * EditPrinterProperties resolves the queue, picks a starting block, shows the dialog and returns
 * the new bytes, whose copies and orientation then go back into the controls. Wnd supplies the
 * configured names and stored blocks, one set for print screen and one for the printer session,
 * chosen by printScreen. An edited block is handed to the caller and not stored in Wnd here.
 */
#include "printer/ui/printer_selection.h"

#include "core/message_box.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "printer/printer_properties.h"
#include "printer/printer_settings.h"
#include "printer/ui/cups_print_device.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSpinBox>

namespace {

constexpr unsigned IDS_DEFAULT_PRINTER = 61315, IDS_PRINTER_GONE = 61219, IDS_NO_PRINTER = 61265;

// A properties block held as bytes, as the session's block fields take it.
struct Block {
    // Allocates one zeroed byte more than needed, so data points at valid storage even for an
    // empty vector.
    explicit Block(const std::vector<unsigned char>& bytes)
        : size(std::int32_t(bytes.size())), data(new unsigned char[bytes.size() + 1]())
    {
        std::copy(bytes.begin(), bytes.end(), data);
    }
    ~Block() { delete[] data; }
    // The destructor frees data, so a copy would free the same storage twice.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    std::vector<unsigned char> Bytes() const { return {data, data + size}; }

    std::int32_t size;
    unsigned char* data;
};

// A null pointer gives an empty vector, and a negative size counts as 0.
std::vector<unsigned char> StoredBlock(bool printScreen)
{
    const unsigned char* block = printScreen ? Wnd.pPrintScreenDevMode : Wnd.pPrinterDevMode;
    const std::int32_t size = printScreen ? Wnd.nPrintScreenDevModeSize : Wnd.nPrinterDevModeSize;
    return block ? std::vector<unsigned char>(block, block + std::max(size, 0)) : std::vector<unsigned char>();
}

// The block the dialog starts from: the earlier edit or the stored block when it belongs
// to the printer, else a fresh one.
std::vector<unsigned char> InputBlock(const PropertiesRequest& r)
{
    // The earlier edit is tried before the stored block. Each must be non-empty and name
    // r.printer, so an edit made for one queue is dropped once another is chosen in the combo.
    for (const std::vector<unsigned char>& bytes : {r.given, StoredBlock(r.printScreen)}) {
        Block block(bytes);
        if (!bytes.empty() && PropertiesNamePrinter(block.data, block.size, r.printer))
            return bytes;
    }
    Block fresh(std::vector<unsigned char>{});
    NewPrinterProperties(fresh.data, fresh.size, r.printer, r.copies, r.orientation);
    return fresh.Bytes();
}

} // namespace

std::vector<std::string> PrinterChoices()
{
    std::vector<std::string> names = {LoadResString(IDS_DEFAULT_PRINTER).value_or("Default")};
    for (const QString& queue : QPrinterInfo::availablePrinterNames())
        names.push_back(queue.toStdString());
    return names;
}

std::string DefaultPrinterName()
{
    if (const std::optional<QString> queue = DefaultCupsQueue())
        return queue->toStdString();
    return LoadResString(IDS_DEFAULT_PRINTER).value_or("Default");
}

void FillPrinterCombo(QComboBox& combo, bool printScreen)
{
    const std::vector<std::string> choices = PrinterChoices();
    combo.clear();
    for (const std::string& name : choices)
        combo.addItem(QString::fromStdString(name));
    // A pointer into the session, not a copy: the lookups after the fallback read the name as that
    // call left it. The message has to come first, while the missing name is still there.
    const char* configured = printScreen ? Wnd.szPrintScreenPrinterName : Wnd.szPrinterName;
    if (std::find(choices.begin(), choices.end(), std::string(configured)) == choices.end()) {
        MsgBoxFormat(MB_OK | MB_ICONINFORMATION, IDS_PRINTER_GONE, std::string(configured));
        FallBackToDefaultPrinter(choices, DefaultPrinterName(), printScreen, Wnd);
        UpdateWindowTitle();
        // The replacement may itself be absent from the list; without its own entry findText would
        // give -1 and the combo would show no selection.
        if (combo.findText(QString::fromLocal8Bit(configured)) < 0)
            combo.addItem(QString::fromLocal8Bit(configured));
    }
    combo.setCurrentIndex(combo.findText(QString::fromLocal8Bit(configured)));
}

std::optional<std::vector<unsigned char>> EditPrinterProperties(QWidget* owner, const PropertiesRequest& r)
{
    const std::optional<QString> queue = CupsQueueFor(r.printer);
    if (!queue) {
        MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_NO_PRINTER, r.printer);
        return std::nullopt;
    }
    Block block(InputBlock(r));
    PrinterProperties p = ReadPrinterProperties(block.data, block.size);
    // The controls win over the block's own orientation and copies. A value other than kLandscape
    // becomes portrait, and 0 copies become 1.
    p.orientation = r.orientation == kLandscape ? kLandscape : kPortrait;
    p.copies = std::max(r.copies, 1);
    p.fields |= kFieldOrientation | kFieldCopies;
    // Only carries the page layout into the dialog and back; nothing is printed through it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(*queue);
    ApplyPaperSize(printer, p);
    printer.setPageOrientation(p.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPageSetupDialog dialog(&printer, owner);
    QGuiApplication::restoreOverrideCursor();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    p.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    // A size without a positive Windows id, such as a custom one, leaves the block's paper size
    // and its field flag as they were.
    if (const int paper = printer.pageLayout().pageSize().windowsId(); paper > 0) {
        p.paperSize = paper;
        p.fields |= kFieldPaperSize;
    }
    WritePrinterProperties(block.data, block.size, p);
    return block.Bytes();
}

void RunPropertiesButton(QWidget* owner, const PropertiesControls& c, std::vector<unsigned char>& edited,
                         bool printScreen)
{
    PropertiesRequest r;
    r.printer = c.printers->currentText().toStdString();
    r.orientation = c.landscape->isChecked() ? kLandscape : kPortrait;
    r.copies = c.copies->value();
    r.given = edited;
    r.printScreen = printScreen;
    const std::optional<std::vector<unsigned char>> result = EditPrinterProperties(owner, r);
    if (!result)
        return;
    edited = *result;
    // Read back from the new block, so the controls agree with what will be stored. After Cancel
    // neither they nor edited change.
    const PrinterProperties p = ReadPrinterProperties(edited.data(), std::int32_t(edited.size()));
    c.copies->setValue(std::max(p.copies, 1));
    (p.orientation == kLandscape ? c.landscape : c.portrait)->setChecked(true);
}
