// A printer as the print job sees it: one document of pages, text placed by character
// cell in the printer font. The Qt layer prints through CUPS; tests record the calls.
#pragma once

#include "core/wnd_data.h"

#include <string>
#include <vector>

// What a document takes of the session's printer settings, copied when it starts.
struct PrintDeviceSetup {
    std::string printerName;
    int copies = 1;
    int orientation = 1; // 2 landscape
    std::vector<unsigned char> properties; // the printer-properties block, empty for none
    LogFont font;       // the printer font description ([PrinterFont])
    int fontPoints = 0; // [PrinterFont] FontSize
};

class IPrintDevice {
public:
    virtual ~IPrintDevice() = default;
    // Opens a document titled `title` on the printer of `setup`; false when the printer
    // cannot take it.
    virtual bool Begin(const std::string& title, const PrintDeviceSetup& setup) = 0;
    // Lines of the printer font on one page; at least 1 once a document is open.
    virtual int LinesPerPage() const = 0;
    // PC code page text at a 0-based column and line of the current page.
    virtual void Text(int column, int line, const std::string& text) = 0;
    virtual bool NewPage() = 0;
    virtual void End() = 0;
};
