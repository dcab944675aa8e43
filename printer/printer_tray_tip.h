// The tray icon of a printer instance: its icon and tip by the print job's state.
#pragma once

#include <string>

inline constexpr std::size_t kTrayTipMax = 63;

// Icon 146 after an ended job, else 148.
unsigned PrinterTrayIconId(int jobState);
// "Orvane Printer - " and the job state's text (trailing blanks removed), at most 63
// characters in all.
std::string PrinterTrayTip(int jobState);
