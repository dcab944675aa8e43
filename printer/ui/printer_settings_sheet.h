// The printer settings of a printer session (command 4820): a sheet of the send-to page
// (destination, printer, print file, copies, orientation, Properties) and the preferences
// page (job and translation options). What OK stores is printer/printer_settings.h.
#pragma once

class QString;
class QWidget;

// True when OK or Apply stored a change (the configuration is then marked modified).
bool RunPrinterSettingsSheet(QWidget* parent, const QString& title);
