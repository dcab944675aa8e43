/*
 * Checks and stores what the font dialog chose, for display and printer sessions. Both Store
 * functions compare the choice with the record before they write and return whether it differed.
 * The printer version does so under the printer settings lock.
 */
#include "dialogs/font_rules.h"

#include "core/print_job_state.h"
#include "core/wnd_data.h"

#include <cctype>

bool FamilyFits(const std::string& family) { return !family.empty() && family.size() <= kFontFamilyChars; }

int TypedFontSize(const std::string& text)
{
    int size = 0;
    // Nine digits give at most 999,999,999, which fits in an int. "12pt" gives 12.
    for (std::size_t i = 0; i < text.size() && i < 9 && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        size = size * 10 + (text[i] - '0');
    return size;
}

ScreenFontChoice ReadScreenFontChoice(const CWndData& wnd, int height)
{
    return {wnd.szScreenFontName, wnd.nScreenFontWeight, wnd.bScreenFontItalic != 0, height,
            wnd.bAutoFontSize != 0, wnd.bAutoWindowSize != 0};
}

bool StoreScreenFontChoice(const ScreenFontChoice& c, int shownHeight, CWndData& wnd)
{
    // Must be read before the writes below, or nothing would ever look changed.
    const ScreenFontChoice before = ReadScreenFontChoice(wnd, shownHeight);
    const bool changed = c.family != before.family || c.weight != before.weight || c.italic != before.italic ||
                         c.height != shownHeight || c.autoFontSize != before.autoFontSize ||
                         c.autoWindowSize != before.autoWindowSize;
    SetText(wnd.szScreenFontName, c.family);
    wnd.nScreenFontWeight = c.weight;
    wnd.bScreenFontItalic = c.italic;
    wnd.bAutoFontSize = c.autoFontSize;
    wnd.bAutoWindowSize = c.autoWindowSize;
    // An unchanged height leaves the record's cell size alone, even where it differs from the
    // height shown.
    if (c.height != shownHeight) {
        wnd.nCharHeight = c.height;
        wnd.nCharWidth = 0;
    }
    return changed;
}

bool StorePrinterFontChoice(const PrinterFontChoice& c, CWndData& wnd)
{
    // Held through the comparison and all the writes, so that a job taking the same lock cannot
    // see a half-changed font.
    std::lock_guard<std::mutex> settings(PrinterSettingsLock()); // a print job may copy the font
    LogFont& lf = wnd.lfPrinter;
    // The size text is not compared; only a different height, family, weight or italic mark gets a
    // newly typed size stored.
    const bool changed = c.family != lf.lfFaceName || c.weight != lf.lfWeight || c.italic != (lf.lfItalic != 0) ||
                         c.charHeight != wnd.nPrinterCharHeight;
    if (!changed)
        return false;
    SetText(lf.lfFaceName, c.family);
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    lf.lfHeight = c.charHeight;
    wnd.nPrinterCharHeight = c.charHeight;
    wnd.nPrinterFontSize = TypedFontSize(c.sizeText);
    return true;
}
