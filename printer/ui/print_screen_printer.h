// Print screen on a printer: one CUPS job "ScreenScrape from Orvane" on the print-screen
// printer, the screen (or the marked selection) in the screen font fitted to the page.
#pragma once

// The print-screen command's printer path; false when nothing was printed (reported).
bool PrintScreenOnPrinter();
