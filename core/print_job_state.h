// The print job state Wnd.nPrintJobState: the printer thread and the status bar change it,
// each change one step under one lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>

int PrintJobState();
void SetPrintJobState(int state);
// Replaces the state by `next`(state) in one step; returns the new state.
int UpdatePrintJobState(const std::function<int(int)>& next);

// Guards the printer session's settings in Wnd that a print job uses ([Printer], the
// printer font, Wnd.szPrintFileName): the settings pages, the font dialog and a session-file
// load change them under it, and the printer thread copies them under it.
std::mutex& PrinterSettingsLock();

// Wnd.szPrintFileName, the print file of the current job, under PrinterSettingsLock().
void SetPrintFileName(const std::string& name);
std::string PrintFileName();

// Wnd.szPrintTo says "File"; Wnd.bEndPrintJobOnEB: both read under PrinterSettingsLock().
bool PrintsToFile();
bool EndsPrintJobOnEB();
