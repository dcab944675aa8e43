/*
 * Converts printer settings between Wnd and the plain choice structs that the dialogs edit. The
 * FromSettings functions normalise what they read, and the Store functions compare a choice with
 * the current settings, write it back when something differs, and set bModified. The send-to and
 * print-screen stores update the properties block before comparing, so a difference inside the
 * block alone counts as a change. The printer session's settings are changed under
 * PrinterSettingsLock; DeviceSetupOf relies on its caller to hold it.
 */
#include "printer/printer_settings.h"

#include "printer/printer_properties.h"

#include "core/print_job_state.h"
#include "core/session_file.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// A copy is needed for comparison because the block is later edited in place; a null block gives
// an empty vector.
std::vector<unsigned char> Bytes(const unsigned char* block, std::int32_t size)
{
    return block ? std::vector<unsigned char>(block, block + std::max(size, 0)) : std::vector<unsigned char>();
}

void SetBlock(unsigned char*& block, std::int32_t& size, const std::vector<unsigned char>& bytes)
{
    delete[] block;
    size = std::int32_t(bytes.size());
    // The extra zero byte means that even an empty vector yields a real allocation.
    block = new unsigned char[bytes.size() + 1]();
    std::copy(bytes.begin(), bytes.end(), block);
}

// A session's properties block for the chosen printer, copies and orientation: when the
// printer changed, a block of another printer is cleared (size 148) to be rebuilt; one
// Properties edited replaces it, and one that names no device is made anew.
void UpdateProperties(unsigned char*& block, std::int32_t& size, const std::string& printer, bool printerChanged,
                      int copies, int orientation, const std::vector<unsigned char>& edited)
{
    // A cleared block reads back an empty device name, which leads to the rebuild below unless an
    // edited block takes its place.
    if (printerChanged && !PropertiesNamePrinter(block, size, printer))
        ResizeDevMode(block, size, kPropertiesSize);
    if (!edited.empty())
        SetBlock(block, size, edited);
    PrinterProperties p = ReadPrinterProperties(block, size);
    if (p.device.empty()) {
        NewPrinterProperties(block, size, printer, copies, orientation);
        return;
    }
    // The device name, the paper size and the driver's bytes stay as they are. Copies and
    // orientation are overridden by the dialog's values, and their bits are added to the mask
    // without dropping others.
    p.copies = std::max(copies, 1);
    p.orientation = orientation == kLandscape ? kLandscape : kPortrait;
    p.fields |= kFieldCopies | kFieldOrientation;
    WritePrinterProperties(block, size, p);
}

} // namespace

SendToChoice SendToFromSettings(const CWndData& w)
{
    SendToChoice c;
    // Any text other than "File", in whatever case, means the printer.
    c.toFile = strcasecmp(w.szPrintTo, "File") == 0;
    c.printerName = w.szPrinterName;
    c.fileName = w.szPrinterFileName;
    c.append = w.bPrinterAppend != 0;
    c.convertFFtoCRLF = w.bConvertFFtoCRLF != 0;
    // A stored 0 becomes 1 here, so the page starts with a printable number of copies.
    c.copies = std::clamp(int(w.nPrinterCopies), 1, 32767);
    c.orientation = w.nPrinterOrientation == kLandscape ? kLandscape : kPortrait;
    return c;
}

PreferencesChoice PreferencesFromSettings(const CWndData& w)
{
    return PreferencesChoice{w.bEndPrintJobOnEB != 0,         w.bRemoveLeadingFF != 0,     w.bSendFFAtEndOfJob != 0,
                             w.bSendCRLFAtEndOfJob != 0,      w.bTranslateNonTransparent != 0,
                             w.bTranslateTransparent != 0,    w.nPrinterTimeout};
}

bool StoreSendToPage(const SendToChoice& c, CWndData& w)
{
    std::lock_guard<std::mutex> settings(PrinterSettingsLock());
    // Must be taken before UpdateProperties, which changes the block inside Wnd; afterwards there
    // would be nothing to compare with.
    const std::vector<unsigned char> before = Bytes(w.pPrinterDevMode, w.nPrinterDevModeSize);
    const SendToChoice stored = SendToFromSettings(w);
    // Printing to a file leaves the printer's block untouched, including any edit made in
    // Properties.
    if (!c.toFile)
        UpdateProperties(w.pPrinterDevMode, w.nPrinterDevModeSize, c.printerName,
                         c.printerName != stored.printerName, c.copies, c.orientation, c.editedProperties);
    // Copies and orientation are compared with the raw Wnd values, not the normalised ones. If Wnd
    // holds 0 copies and the page returns 1, that is a change and the 1 gets stored.
    const bool changed = Bytes(w.pPrinterDevMode, w.nPrinterDevModeSize) != before || c.toFile != stored.toFile ||
                         c.printerName != stored.printerName || c.fileName != stored.fileName ||
                         c.append != stored.append || c.convertFFtoCRLF != stored.convertFFtoCRLF ||
                         c.copies != int(w.nPrinterCopies) || c.orientation != int(w.nPrinterOrientation);
    if (!changed)
        return false;
    SetText(w.szPrinterFileName, c.fileName);
    SetText(w.szPrinterName, c.printerName);
    SetText(w.szPrintTo, c.toFile ? "File" : "Printer");
    w.bPrinterAppend = c.append;
    w.nPrinterCopies = c.copies;
    w.nPrinterOrientation = c.orientation;
    w.bConvertFFtoCRLF = c.convertFFtoCRLF;
    w.bModified = 1;
    return true;
}

PrintScreenChoice PrintScreenFromSettings(const CWndData& w)
{
    PrintScreenChoice c;
    c.toFile = w.bPrintScreenToFile != 0;
    c.printerName = w.szPrintScreenPrinterName;
    c.fileName = w.szPrintScreenFileName;
    c.append = w.bPrintScreenAppend != 0;
    // Zero is allowed here, unlike on the send-to page; UpdateProperties still writes at least 1
    // into the block.
    c.copies = std::clamp(int(w.nPrintScreenCopies), 0, 32767);
    c.orientation = w.nPrintScreenOrientation == kLandscape ? kLandscape : kPortrait;
    return c;
}

bool StorePrintScreenDialog(const PrintScreenChoice& c, CWndData& w)
{
    const std::vector<unsigned char> before = Bytes(w.pPrintScreenDevMode, w.nPrintScreenDevModeSize);
    const PrintScreenChoice stored = PrintScreenFromSettings(w);
    // The block is updated even when the output goes to a file, so the printer choice is kept for
    // later.
    UpdateProperties(w.pPrintScreenDevMode, w.nPrintScreenDevModeSize, c.printerName,
                     c.printerName != stored.printerName, c.copies, c.orientation, c.editedProperties);
    const bool changed = Bytes(w.pPrintScreenDevMode, w.nPrintScreenDevModeSize) != before ||
                         c.toFile != stored.toFile || c.printerName != stored.printerName ||
                         c.fileName != stored.fileName || c.append != stored.append ||
                         c.copies != int(w.nPrintScreenCopies) || c.orientation != int(w.nPrintScreenOrientation);
    if (!changed)
        return false;
    SetText(w.szPrintScreenPrinterName, c.printerName);
    SetText(w.szPrintScreenFileName, c.fileName);
    w.bPrintScreenToFile = c.toFile;
    w.bPrintScreenAppend = c.append;
    w.nPrintScreenCopies = c.copies;
    w.nPrintScreenOrientation = c.orientation;
    w.bModified = 1;
    return true;
}

bool StorePreferencesPage(const PreferencesChoice& c, CWndData& w)
{
    std::lock_guard<std::mutex> settings(PrinterSettingsLock());
    // Flags were turned into bool on reading, so any nonzero stored value equals true and is not
    // taken for a change.
    if (c == PreferencesFromSettings(w))
        return false;
    w.bEndPrintJobOnEB = c.endPrintJobOnEB;
    w.bRemoveLeadingFF = c.removeLeadingFF;
    w.bSendFFAtEndOfJob = c.sendFFAtEndOfJob;
    w.bSendCRLFAtEndOfJob = c.sendCRLFAtEndOfJob;
    w.bTranslateNonTransparent = c.translateNonTransparent;
    w.bTranslateTransparent = c.translateTransparent;
    // The stored timeout is kept within 0 to 32767, so -5 is stored as 0.
    w.nPrinterTimeout = std::clamp(c.printerTimeout, 0, 32767);
    w.bModified = 1;
    return true;
}

bool FallBackToDefaultPrinter(const std::vector<std::string>& queues, const std::string& defaultPrinter,
                              bool printScreen, CWndData& w)
{
    // The lock covers the printer session's settings. For print screen the object stays unlocked,
    // and its destructor then releases nothing.
    std::unique_lock<std::mutex> settings(PrinterSettingsLock(), std::defer_lock);
    if (!printScreen)
        settings.lock();
    // A reference, so that SetText below writes into Wnd itself.
    auto& name = printScreen ? w.szPrintScreenPrinterName : w.szPrinterName;
    // The match is exact and case-sensitive; with an empty queue list the default printer is
    // always taken.
    if (std::find(queues.begin(), queues.end(), std::string(name)) != queues.end())
        return false;
    SetText(name, defaultPrinter);
    // The new block takes over the configured copies and orientation, with copies raised to at
    // least 1 and anything but landscape made portrait.
    if (printScreen)
        NewPrinterProperties(w.pPrintScreenDevMode, w.nPrintScreenDevModeSize, defaultPrinter, w.nPrintScreenCopies,
                             w.nPrintScreenOrientation);
    else
        NewPrinterProperties(w.pPrinterDevMode, w.nPrinterDevModeSize, defaultPrinter, w.nPrinterCopies,
                             w.nPrinterOrientation);
    w.bModified = 1;
    return true;
}

PrintDeviceSetup DeviceSetupOf(const CWndData& w)
{
    // Copies are raised to at least 1, but the orientation is passed on as stored.
    return PrintDeviceSetup{w.szPrinterName, std::max(1, int(w.nPrinterCopies)), int(w.nPrinterOrientation),
                            Bytes(w.pPrinterDevMode, w.nPrinterDevModeSize), w.lfPrinter, int(w.nPrinterFontSize)};
}
