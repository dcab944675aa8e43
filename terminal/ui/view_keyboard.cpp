/*
 * Turns Qt key events into key-down and character calls for the terminal. Each press or release
 * becomes a PcKeyEvent and updates the shared KeyState; a press is then played as a macro, left to
 * Qt, swallowed or sent on. ViewOwnsKey answers in advance from the same translation and does not
 * itself write KeyState.
 */
#include "terminal/ui/view_keyboard.h"

#include "automation/macro_player.h"
#include "core/wnd_data.h"
#include "terminal/key_dispatch.h"
#include "terminal/key_translation.h"
#include "terminal/keyboard_state.h"
#include "terminal/ui/pc_key_event.h"
#include "terminal/virtual_keys.h"

namespace {

constexpr std::uint32_t kRightCtrlFlags = 0x11D;

void FollowKeyboardState(const PcKeyEvent& pc)
{
    KeyState.bShiftDown = pc.bShift;
    // A right Ctrl already translated as a key of its own does not count as a held Ctrl.
    KeyState.bCtrlDown = pc.bCtrl && !KeyState.bRightCtrlTranslated;
    KeyState.bAltDown = pc.bAlt;
    if (pc.bKeypadDigit)
        KeyState.bNumLockOn = pc.bNumLockOn;
}

// F10 alone and Alt+F11 without Ctrl and Shift are ordinary keys; other Alt keys are not ours.
bool IsOrdinaryKey(const PcKeyEvent& pc)
{
    if (!pc.bAlt)
        return true;
    // VK_F1 + 10 is F11.
    return pc.nVirtualKey == VK_F1 + 10 && !pc.bCtrl && !pc.bShift;
}

// Alt+F-keys that play an EasyKey macro.
int EasyKeySlotOfEvent(const PcKeyEvent& pc)
{
    if (pc.nVirtualKey < VK_F1 || pc.nVirtualKey > VK_F1 + 11)
        return -1;
    return EasyKeySlotOf(pc.nVirtualKey - VK_F1 + 1, pc.bAlt, pc.bCtrl, pc.bShift);
}

} // namespace

bool HandleViewKeyPress(const QKeyEvent& event)
{
    PcKeyEvent pc = PcKeyFromQt(event);
    FollowKeyboardState(pc);
    if (int slot = EasyKeySlotOfEvent(pc); slot >= 0) {
        PlayEasyKeyMacro(slot);
        return true;
    }
    if (!IsOrdinaryKey(pc))
        return false;
    if (Wnd.bHllapiReserved)
        return true; // a WinHLLAPI client holds the keyboard
    // Tested after the macro slots, so a Shift+Ctrl function key can still play a macro.
    if (KeyState.bShiftDown && KeyState.bCtrlDown)
        return true; // Shift+Ctrl+key does nothing, neither as a key nor as a character
    if (pc.nVirtualKey != 0)
        KeyDownEntry(pc.nVirtualKey, true, 1, pc.nKeyFlags);
    for (char ch : PcCharsFromQt(event))
        OnChar(static_cast<std::uint8_t>(ch), 1, true);
    return true;
}

void HandleViewKeyRelease(const QKeyEvent& event)
{
    PcKeyEvent pc = PcKeyFromQt(event);
    // Cleared first, because FollowKeyboardState reads the flag.
    if ((pc.nKeyFlags & 0x1FF) == kRightCtrlFlags)
        KeyState.bRightCtrlTranslated = false;
    FollowKeyboardState(pc);
}

bool ViewOwnsKey(const QKeyEvent& event)
{
    PcKeyEvent pc = PcKeyFromQt(event);
    if (pc.nVirtualKey == 0 || !IsOrdinaryKey(pc) || (pc.bShift && pc.bCtrl))
        return false;
    // The right Ctrl's own event is translated as a plain key, not as a modifier.
    const bool modifierDown = (pc.bShift || pc.bCtrl) && (pc.nKeyFlags & 0x1FF) != kRightCtrlFlags;
    int code = TranslateKey(pc.nVirtualKey, pc.nKeyFlags, modifierDown, pc.bShift ? VK_SHIFT : VK_CONTROL);
    return code >= 0 && (IsKeyActionCode(static_cast<std::uint8_t>(code)) || code != pc.nVirtualKey);
}
