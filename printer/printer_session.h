// The printer of this program instance: while installed, its hooks take the data stream's
// print calls (HookOwner::Printer) and the frame's form-feed and cancel commands are queued
// to its printer thread.
#pragma once

#include "printer/print_device.h"

// Installs the printer hooks drawing on `device` (nullptr: print files only).
void InstallPrinter(IPrintDevice* device);
// After the session has ended: the hooks are removed and an open job ends.
void RemovePrinter();
void PostPrinterFormFeed();
void PostPrinterCancel();
