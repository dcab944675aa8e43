// The print device of a printer session: CUPS through Qt PrintSupport. Each document is one
// CUPS job on the configured queue; "Default" is the system's default queue, asked of
// `lpstat -d` when a document starts. A name that is no CUPS queue refuses the document
// (Qt would print it on the default queue instead).
#pragma once

#include "printer/print_device.h"
#include "printer/printer_properties.h"

#include <QPainter>
#include <QPrinter>

#include <memory>
#include <optional>

// The system's default queue (`lpstat -d`), or none.
std::optional<QString> DefaultCupsQueue();
// The CUPS queue that [Printer] PrinterName names, or none.
std::optional<QString> CupsQueueFor(const std::string& printerName);

// The paper of a properties block, when it names a known one.
void ApplyPaperSize(QPrinter& printer, const PrinterProperties& properties);

class CupsPrintDevice : public IPrintDevice {
public:
    ~CupsPrintDevice() override;

    bool Begin(const std::string& title, const PrintDeviceSetup& setup) override;
    int LinesPerPage() const override { return m_linesPerPage; }
    void Text(int column, int line, const std::string& text) override;
    bool NewPage() override;
    void End() override;

private:
    std::unique_ptr<QPrinter> m_printer; // made when a document starts, never at start-up
    QPainter m_painter;
    int m_linesPerPage = 1;
    int m_lineHeight = 1;
    int m_charWidth = 1;
    int m_ascent = 0;
};
