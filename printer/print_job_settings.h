// What a print job uses of the session's [Printer] settings and printer font: one copy,
// taken under PrinterSettingsLock() when the job begins and kept until it ends, so that the
// settings pages, the font dialog and a session-file load may change Wnd meanwhile.
#pragma once

#include "core/wnd_data.h"
#include "printer/print_device.h"
#include "printer/scs_decoder.h"

#include <string>

struct PrintJobSettings {
    bool toFile = false;  // [Printer] PrintTo is "File"
    std::string fileName; // [Printer] PrinterFileName
    bool append = true;
    bool endPrintJobOnEB = true;
    bool removeLeadingFF = true;
    bool sendCRLFAtEndOfJob = false;
    bool sendFFAtEndOfJob = false;
    bool convertFFtoCRLF = false;
    ScsSettings scs;
    PrintDeviceSetup device;
};

// The copy, taken under PrinterSettingsLock().
PrintJobSettings PrintJobSettingsOf(const CWndData& w);
