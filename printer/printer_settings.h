// The decisions of the printer-session settings pages (send-to and preferences) and of the
// printer selection, apart from their widgets: what OK stores into Wnd and whether that
// marks the configuration modified.
#pragma once

#include "core/wnd_data.h"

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
};

// The page's values from Wnd (OnInitDialog).
SendToChoice SendToFromSettings(const CWndData& w);
PreferencesChoice PreferencesFromSettings(const CWndData& w);

// OK of the send-to page; true when something changed (then Wnd.bModified is set). A change
// made only in Properties counts.
bool StoreSendToPage(const SendToChoice& choice, CWndData& w);
// OK of the preferences page; true when one of its seven settings changed.
bool StorePreferencesPage(const PreferencesChoice& choice, CWndData& w);

// The configured printer (print screen's or the printer session's) when it is one of
// `queues`; otherwise `defaultPrinter` becomes the configured one with new properties, the
// configuration is marked modified (so that the fallback is saved) and the result says so.
bool FallBackToDefaultPrinter(const std::vector<std::string>& queues, const std::string& defaultPrinter,
                              bool printScreen, CWndData& w);
