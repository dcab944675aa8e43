/*
 * Composes the printer status page from Wnd and the string table. PrinterInfoPageLines puts
 * together six fixed lines and then one or two that depend on whether output goes to a file or a
 * printer; the helpers supply the LU type and job state lines. Nothing is kept between calls, so
 * each call shows the current state.
 */
#include "terminal/printer_page.h"

#include "core/format_text.h"
#include "core/print_job_state.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"

#include <strings.h>

namespace {

enum : unsigned {
    IDS_PRINTER_LU_TYPE = 61330,
    IDS_PRINTER_LU_UNBOUND = 61331,
    IDS_PRINTER_HEADING = 61332,
    IDS_PRINTER_NAME = 61333,
    IDS_PRINTER_JOB_HEADING = 61334,
    IDS_JOB_STATE_FIRST = 61335, // 61335 to 61340 by Wnd.nPrintJobState
    IDS_JOB_STATE_LINE = 61341,
    IDS_JOB_STATE_LABEL = 61349,
    IDS_DESTINATION = 61350,
    IDS_PRINT_FILE = 61352,
    IDS_DOC_PAGES = 61354,
    IDS_PAGES_PRINTED = 61355,
    IDS_DESTINATION_PRINTER = 61440,
    IDS_DESTINATION_FILE = 61406,
};

// Tied to the run of state texts: 61335 + 5 is 61340, and the next id is already a different text.
constexpr int kLastJobState = 5;
constexpr int kDscSession = 3;

// A missing string becomes empty text, so the page keeps its number of lines.
std::string Res(unsigned id) { return LoadResString(id).value_or(std::string()); }

std::string Format(unsigned id, const std::vector<FormatArg>& args) { return FormatText(Res(id), args); }

PrinterPageLine Line(std::string text) { return PrinterPageLine{std::move(text), {}, PrinterPageLine::Text}; }

std::string LuTypeLine()
{
    if (Wnd.nSessionType == 0)
        return Res(IDS_PRINTER_LU_UNBOUND);
    return Format(IDS_PRINTER_LU_TYPE, {static_cast<int>(Wnd.nSessionType),
                                        std::string(Wnd.nSessionType == kDscSession ? " (DSC)" : " (SCS)")});
}

PrinterPageLine JobStateLine()
{
    // Values outside 0 to 5 count as 0; otherwise a 6 would fetch IDS_JOB_STATE_LINE as a state
    // name.
    const int state = Wnd.nPrintJobState >= 0 && Wnd.nPrintJobState <= kLastJobState ? Wnd.nPrintJobState : 0;
    const std::string stateText = Res(IDS_JOB_STATE_FIRST + static_cast<unsigned>(state));
    if (state <= 1)
        return Line(Format(IDS_JOB_STATE_LINE, {stateText}));
    // From state 2 on, label and state are separate so that only the state is coloured: 2 green, 3
    // red, 4 and 5 yellow.
    const PrinterPageLine::Colour colour =
        state == 2 ? PrinterPageLine::Green : state == 3 ? PrinterPageLine::Red : PrinterPageLine::Yellow;
    return PrinterPageLine{Res(IDS_JOB_STATE_LABEL), stateText, colour};
}

std::string AfterLastSeparator(const std::string& path)
{
    // Accepts both kinds of separator, so "out\a.prn" and "out/a.prn" both give "a.prn".
    std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

} // namespace

std::vector<PrinterPageLine> PrinterInfoPageLines()
{
    // Letter case does not matter here; any text other than "file" means a printer.
    const bool toFile = strcasecmp(Wnd.szPrintTo, "File") == 0;
    std::vector<PrinterPageLine> lines = {
        Line(Res(IDS_PRINTER_HEADING)),
        Line(LuTypeLine()),
        Line(Format(IDS_PRINTER_NAME, {std::string(Wnd.szPrinterName)})),
        Line(Res(IDS_PRINTER_JOB_HEADING)),
        JobStateLine(),
        Line(Format(IDS_DESTINATION, {Res(toFile ? IDS_DESTINATION_FILE : IDS_DESTINATION_PRINTER)})),
    };
    if (toFile) {
        lines.push_back(Line(Format(IDS_PRINT_FILE, {AfterLastSeparator(PrintFileName())})));
    } else {
        lines.push_back(Line(Format(IDS_DOC_PAGES, {static_cast<int>(Wnd.nDocPages)})));
        lines.push_back(Line(Format(IDS_PAGES_PRINTED, {static_cast<int>(Wnd.nPagesPrinted)})));
    }
    return lines;
}
