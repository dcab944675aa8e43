// The status page that the terminal view shows for a printer session: resource texts about
// the bound LU, the printer, the job state and the destination, line by line.
#pragma once

#include <string>
#include <vector>

struct PrinterPageLine {
    enum Colour { Text, Green, Red, Yellow };
    std::string text;        // in the text colour
    std::string stateText;   // after `text`, in `stateColour` (the job state of a busy job)
    Colour stateColour = Text;
};

// The page's lines from Wnd's printer-session state, in display order.
std::vector<PrinterPageLine> PrinterInfoPageLines();
