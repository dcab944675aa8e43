// A printer as the print job sees it: one document of pages, text placed by character
// cell in the printer font. The Qt layer prints through CUPS; tests record the calls.
#pragma once

#include <string>

class IPrintDevice {
public:
    virtual ~IPrintDevice() = default;
    // Opens a document titled `title`; false when the printer cannot take it.
    virtual bool Begin(const std::string& title) = 0;
    // Lines of the printer font on one page; at least 1 once a document is open.
    virtual int LinesPerPage() const = 0;
    // PC code page text at a 0-based column and line of the current page.
    virtual void Text(int column, int line, const std::string& text) = 0;
    virtual bool NewPage() = 0;
    virtual void End() = 0;
};
