/*
 * Holds the process's one PrinterHooks object and registers it with the data stream; posting a
 * command while none is installed does nothing.
 */
#include "printer/printer_session.h"

#include "printer/printer_hooks.h"

#include <memory>

namespace {
std::unique_ptr<PrinterHooks> g_printer;
} // namespace

void InstallPrinter(IPrintDevice* device)
{
    RemovePrinter();
    g_printer = std::make_unique<PrinterHooks>(device);
    SetDataStreamHooks(HookOwner::Printer, g_printer.get());
}

void RemovePrinter()
{
    // Unregistering comes first, so the data stream is not left with a pointer to a destroyed
    // object.
    SetDataStreamHooks(HookOwner::Printer, nullptr);
    g_printer.reset();
}

void PostPrinterFormFeed()
{
    if (g_printer)
        g_printer->PostFormFeed();
}

void PostPrinterCancel()
{
    if (g_printer)
        g_printer->PostCancel();
}
