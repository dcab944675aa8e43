// The print-screen setup dialog `CDlgPrintScreen` (template 4009, command 32779): printer or
// file, the printer with its copies, orientation and Properties, the print file with Browse
// and Append. What OK stores is StorePrintScreenDialog (printer/printer_settings.h).
#pragma once

class QWidget;

// True when OK stored a change (the configuration is then marked modified and the window
// title updated).
bool RunPrintScreenDialog(QWidget* parent);
