/*
 * Copies the window's print settings into one value, turning integer flags into bools and
 * delegating the SCS and device parts.
 */
#include "printer/print_job_settings.h"

#include "core/print_job_state.h"
#include "printer/printer_settings.h"

#include <strings.h>

PrintJobSettings PrintJobSettingsOf(const CWndData& w)
{
    // Held until the return, so both nested copies read under it; std::mutex is not recursive, so
    // callers must not hold it.
    std::lock_guard<std::mutex> settings(PrinterSettingsLock());
    PrintJobSettings s;
    s.toFile = strcasecmp(w.szPrintTo, "File") == 0;
    s.fileName = w.szPrinterFileName;
    s.append = w.bPrinterAppend != 0;
    s.endPrintJobOnEB = w.bEndPrintJobOnEB != 0;
    s.removeLeadingFF = w.bRemoveLeadingFF != 0;
    s.sendCRLFAtEndOfJob = w.bSendCRLFAtEndOfJob != 0;
    s.sendFFAtEndOfJob = w.bSendFFAtEndOfJob != 0;
    s.convertFFtoCRLF = w.bConvertFFtoCRLF != 0;
    s.scs = ScsSettingsOf(w);
    s.device = DeviceSetupOf(w);
    return s;
}
