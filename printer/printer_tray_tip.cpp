/*
 * Maps a print job state to the tray icon number and a length-limited tip; a state outside 0 to 5
 * uses the text of state 0, and a missing string gives an empty text.
 */
#include "printer/printer_tray_tip.h"

#include "platform/string_table.h"

namespace {
constexpr unsigned kFirstStateText = 61335; // 61335 to 61340 by job state 0 to 5
constexpr int kLastJobState = 5;
} // namespace

unsigned PrinterTrayIconId(int jobState) { return jobState == 1 ? 146 : 148; }

std::string PrinterTrayTip(int jobState)
{
    const int state = jobState >= 0 && jobState <= kLastJobState ? jobState : 0;
    std::string text = LoadResString(kFirstStateText + unsigned(state)).value_or(std::string());
    text = text.substr(0, kTrayTipMax);
    // For a text of blanks only, the search returns npos, and npos + 1 wraps to 0, so everything
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return (std::string("Orvane Printer - ") + text).substr(0, kTrayTipMax);
}
