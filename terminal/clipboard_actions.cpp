/*
 * Takes the selection's text out of PS and writes pasted characters into it, holding
 * Wnd.hHostUpdateMutex for the whole operation. Cells change only while the keyboard is unlocked,
 * and a change sets the HLLAPI update flag and is redrawn.
 */
#include "terminal/clipboard_actions.h"

#include "core/wnd_data.h"
#include "platform/mutex.h"
#include "terminal/key_actions.h"
#include "terminal/keyboard_view.h"

namespace {

constexpr std::uint32_t kCharSetBits = 0xFF;

void StorePastedChar(const PasteWrite& w)
{
    PS.m_pChars[w.address] = w.ch;
    // Otherwise the new character would keep the overwritten cell's ATTR_GE and low eight set
    // bits; the higher bits of nSet stay.
    PS.m_pAttrs[w.address].nAttr &= ~ATTR_GE;
    PS.m_pAttrs[w.address].nSet &= ~kCharSetBits;
    PS.SetMDT(w.address);
}

} // namespace

std::string TakeSelectionText(CellRange range, bool cut)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    std::string text = SelectionText(PS, range, kLayoutClipboard);
    // The text was taken before this blanking. With a locked keyboard a cut acts as a copy.
    if (cut && Wnd.nKeyboardLock == kLockFree && BlankUnprotectedCells(PS, range)) {
        Wnd.bHllapiPsUpdated = 1;
        KeyboardView().InvalidateScreen(true);
    }
    return text;
}

std::size_t PasteText(std::string_view text)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    if (Wnd.nKeyboardLock != kLockFree)
        return 0;
    const std::vector<PasteWrite> writes = PlanPaste(PS, PS.m_nCursor, text, Wnd.PcToHost);
    if (writes.empty())
        return 0;
    IKeyboardView& view = KeyboardView();
    view.DrawCursor(false);
    for (const PasteWrite& w : writes) {
        // Saved before the store overwrites it, because RedrawCells wants the former content.
        const std::vector<std::uint8_t> previous{PS.m_pChars[w.address]};
        StorePastedChar(w);
        if (PS.IsDisplay(w.address))
            view.RedrawCells(previous, w.address, 1);
    }
    Wnd.bHllapiPsUpdated = 1;
    Wnd.bScreenBitmapValid = 0;
    view.DrawCursor(true);
    return writes.size();
}
