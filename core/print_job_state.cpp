/*
 * Guards fields of Wnd with two independent locks, one for the job state and one for the printer
 * settings. The accessors return values, not references into Wnd. Neither mutex is recursive, so a
 * caller holding PrinterSettingsLock() must not call the print-file functions here.
 */
#include "core/print_job_state.h"

#include "core/wnd_data.h"

#include <mutex>
#include <strings.h>

namespace {
std::mutex g_jobStateLock;
} // namespace

int PrintJobState()
{
    std::lock_guard<std::mutex> l(g_jobStateLock);
    return Wnd.nPrintJobState;
}

void SetPrintJobState(int state)
{
    std::lock_guard<std::mutex> l(g_jobStateLock);
    Wnd.nPrintJobState = state;
}

int UpdatePrintJobState(const std::function<int(int)>& next)
{
    std::lock_guard<std::mutex> l(g_jobStateLock);
    // `next` runs with the lock held, so it must not call the job state functions.
    Wnd.nPrintJobState = next(Wnd.nPrintJobState);
    return Wnd.nPrintJobState;
}

std::mutex& PrinterSettingsLock()
{
    static std::mutex lock;
    return lock;
}

void SetPrintFileName(const std::string& name)
{
    std::lock_guard<std::mutex> l(PrinterSettingsLock());
    SetText(Wnd.szPrintFileName, name);
}

std::string PrintFileName()
{
    std::lock_guard<std::mutex> l(PrinterSettingsLock());
    return Wnd.szPrintFileName;
}

bool PrintsToFile()
{
    std::lock_guard<std::mutex> l(PrinterSettingsLock());
    return strcasecmp(Wnd.szPrintTo, "File") == 0;
}

bool EndsPrintJobOnEB()
{
    std::lock_guard<std::mutex> l(PrinterSettingsLock());
    return Wnd.bEndPrintJobOnEB != 0;
}
