/*
 * Turns one Qt key event into two independent results, the PC key with its modifiers and the PC
 * characters. The key comes from the native code if there is one, else from a table that maps Qt
 * keys to evdev codes. The characters come from the Qt key for Enter, Backspace, Tab and Escape,
 * and from the event's text for the rest.
 */
#include "terminal/ui/pc_key_event.h"

#include "host/code_page.h"
#include "terminal/scan_codes.h"

#include <unordered_map>

namespace {

// evdev codes of the keys Qt names, for platforms without native key codes.
const std::unordered_map<int, std::uint32_t>& QtKeyToEvdev()
{
    // Built on the first call and only read afterwards. Shift, Control and Alt have one code each,
    // so left and right are not told apart on this path.
    static const std::unordered_map<int, std::uint32_t> table = [] {
        std::unordered_map<int, std::uint32_t> t = {
            {Qt::Key_Escape, 1}, {Qt::Key_Minus, 12}, {Qt::Key_Equal, 13}, {Qt::Key_Backspace, 14},
            {Qt::Key_Tab, 15}, {Qt::Key_Backtab, 15}, {Qt::Key_BracketLeft, 26}, {Qt::Key_BracketRight, 27},
            {Qt::Key_Return, 28}, {Qt::Key_Control, 29}, {Qt::Key_Semicolon, 39}, {Qt::Key_Apostrophe, 40},
            {Qt::Key_QuoteLeft, 41}, {Qt::Key_Shift, 42}, {Qt::Key_Backslash, 43}, {Qt::Key_Comma, 51},
            {Qt::Key_Period, 52}, {Qt::Key_Slash, 53}, {Qt::Key_Alt, 56}, {Qt::Key_Space, 57},
            {Qt::Key_CapsLock, 58}, {Qt::Key_NumLock, 69}, {Qt::Key_ScrollLock, 70}, {Qt::Key_Enter, 96},
            {Qt::Key_Print, 99}, {Qt::Key_Home, 102}, {Qt::Key_Up, 103}, {Qt::Key_PageUp, 104},
            {Qt::Key_Left, 105}, {Qt::Key_Right, 106}, {Qt::Key_End, 107}, {Qt::Key_Down, 108},
            {Qt::Key_PageDown, 109}, {Qt::Key_Insert, 110}, {Qt::Key_Delete, 111}, {Qt::Key_Pause, 119},
            {Qt::Key_Clear, 76}, {Qt::Key_Menu, 127},
        };
        // Evdev numbers follow the key rows, so Q is 16 and P is 25. Qt's letter keys equal the
        // upper-case ASCII codes, so the characters serve as keys.
        const char* row1 = "QWERTYUIOP";
        for (int i = 0; row1[i]; ++i)
            t[row1[i]] = static_cast<std::uint32_t>(16 + i);
        const char* row2 = "ASDFGHJKL";
        for (int i = 0; row2[i]; ++i)
            t[row2[i]] = static_cast<std::uint32_t>(30 + i);
        const char* row3 = "ZXCVBNM";
        for (int i = 0; row3[i]; ++i)
            t[row3[i]] = static_cast<std::uint32_t>(44 + i);
        for (int d = 1; d <= 9; ++d)
            t[Qt::Key_0 + d] = static_cast<std::uint32_t>(1 + d);
        // Zero sits after 9 on the keyboard, so it gets 11 and stays out of the loop, which gives
        // 2 to 10.
        t[Qt::Key_0] = 11;
        for (int f = 0; f < 10; ++f)
            t[Qt::Key_F1 + f] = static_cast<std::uint32_t>(59 + f);
        // F1 to F10 end at 68, and 69 and 70 belong to Num Lock and Scroll Lock, so F11 and F12
        // need their own entries.
        t[Qt::Key_F11] = 87;
        t[Qt::Key_F12] = 88;
        for (int f = 0; f < 12; ++f)
            t[Qt::Key_F13 + f] = static_cast<std::uint32_t>(183 + f);
        return t;
    }();
    return table;
}

PcKey PcKeyOf(const QKeyEvent& event)
{
    if (event.nativeScanCode() != 0)
        return X11KeycodeToPcKey(event.nativeScanCode());
    auto it = QtKeyToEvdev().find(event.key());
    // A key missing from the table yields a default PcKey.
    return it == QtKeyToEvdev().end() ? PcKey{} : EvdevToPcKey(it->second);
}

bool IsKeypadCharacter(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period || key == Qt::Key_Comma;
}

} // namespace

PcKeyEvent PcKeyFromQt(const QKeyEvent& event)
{
    PcKeyEvent out;
    PcKey key = PcKeyOf(event);
    out.nVirtualKey = key.nVirtualKey;
    out.nKeyFlags = key.nScanCode;
    Qt::KeyboardModifiers mods = event.modifiers();
    out.bShift = mods.testFlag(Qt::ShiftModifier);
    out.bCtrl = mods.testFlag(Qt::ControlModifier);
    out.bAlt = mods.testFlag(Qt::AltModifier);
    out.bKeypadDigit = IsKeypadDigitScanCode(key.nScanCode);
    // Num Lock is inferred: the keypad 7 position reporting Key_7 means it is on, while Key_Home
    // leaves the flag false. Only the virtual key is then replaced; the scan code stays.
    if (out.bKeypadDigit && mods.testFlag(Qt::KeypadModifier) && IsKeypadCharacter(event.key())) {
        out.bNumLockOn = true;
        out.nVirtualKey = NumLockVirtualKey(key.nScanCode);
    }
    return out;
}

std::string PcCharsFromQt(const QKeyEvent& event)
{
    Qt::KeyboardModifiers mods = event.modifiers();
    if (mods.testFlag(Qt::AltModifier))
        return std::string();
    // These keys are settled before the text is read, so their result does not depend on what Qt
    // puts in it.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return std::string(1, mods.testFlag(Qt::ControlModifier) ? '\n' : '\r');
    case Qt::Key_Backspace:
        return mods.testFlag(Qt::ControlModifier) ? std::string() : std::string(1, '\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return mods.testFlag(Qt::ControlModifier) ? std::string() : std::string(1, '\t');
    case Qt::Key_Escape:
        return std::string(1, '\x1b');
    default:
        break;
    }
    std::string out;
    for (QChar c : event.text()) {
        const int pc = UnicodeToPcChar(c.unicode());
        // A negative result marks a character without a PC byte. 0x7F is dropped so that Delete
        // sends nothing.
        if (pc >= 0 && pc != 0x7F)
            out += static_cast<char>(pc);
    }
    return out;
}
