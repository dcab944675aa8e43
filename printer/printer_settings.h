// The decisions of the printer-session settings pages (send-to and preferences), of the
// print-screen setup dialog and of the printer selection, apart from their widgets: what OK
// stores into Wnd and whether that marks the configuration modified.
#pragma once

#include "core/wnd_data.h"
#include "printer/print_device.h"

#include <string>
#include <vector>

struct SendToChoice {
    bool toFile = false;
    std::string printerName;
    std::string fileName;
    bool append = false;
    bool convertFFtoCRLF = false;
    int copies = 1;
    int orientation = 1; // 1 portrait, 2 landscape
    // The block the Properties dialog returned; empty when it was not used.
    std::vector<unsigned char> editedProperties;
};

struct PreferencesChoice {
    bool endPrintJobOnEB = false;
    bool removeLeadingFF = false;
    bool sendFFAtEndOfJob = false;
    bool sendCRLFAtEndOfJob = false;
    bool translateNonTransparent = false;
    bool translateTransparent = false;
    int printerTimeout = 0;
    bool operator==(const PreferencesChoice&) const = default;
};

struct PrintScreenChoice {
    bool toFile = false;
    std::string printerName;
    std::string fileName;
    bool append = false;
    int copies = 1; // 0 to 32767
    int orientation = 1;
    // The block the Properties dialog returned; empty when it was not used.
    std::vector<unsigned char> editedProperties;
};

// The page's values from Wnd (OnInitDialog).
SendToChoice SendToFromSettings(const CWndData& w);
PreferencesChoice PreferencesFromSettings(const CWndData& w);

// OK of the send-to page; true when something changed (then Wnd.bModified is set). A change
// made only in Properties counts.
bool StoreSendToPage(const SendToChoice& choice, CWndData& w);
// The print-screen setup dialog's values from Wnd ([PrintScreen]).
PrintScreenChoice PrintScreenFromSettings(const CWndData& w);
// OK of the print-screen setup dialog: the printer, file, copies and orientation, and the
// print-screen properties block for that printer (rebuilt when it names another printer or
// none, replaced by a Properties edit, given the copies and orientation). True when
// something changed; Wnd.bModified is then set and the caller updates the window title.
bool StorePrintScreenDialog(const PrintScreenChoice& choice, CWndData& w);
// OK of the preferences page; true when one of its seven settings changed.
bool StorePreferencesPage(const PreferencesChoice& choice, CWndData& w);

// A copy of the printer session's device settings and printer font; the caller holds
// PrinterSettingsLock().
PrintDeviceSetup DeviceSetupOf(const CWndData& w);

// The configured printer (print screen's or the printer session's) when it is one of
// `queues`; otherwise `defaultPrinter` becomes the configured one with new properties, the
// configuration is marked modified (so that the fallback is saved) and the result says so.
bool FallBackToDefaultPrinter(const std::vector<std::string>& queues, const std::string& defaultPrinter,
                              bool printScreen, CWndData& w);
