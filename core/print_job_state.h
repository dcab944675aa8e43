// The print job state Wnd.nPrintJobState: the printer thread and the status bar change it,
// each change one step under one lock.
#pragma once

#include <functional>
#include <mutex>

int PrintJobState();
void SetPrintJobState(int state);
// Replaces the state by `next`(state) in one step; returns the new state.
int UpdatePrintJobState(const std::function<int(int)>& next);

// Guards the printer session's device settings in Wnd ([Printer] PrinterName, Copies,
// Orientation and the properties block): the settings pages change them and the printer
// thread copies them under it.
std::mutex& PrinterSettingsLock();
