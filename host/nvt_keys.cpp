/*
 * Maps virtual keys and typed characters to the bytes an NVT host receives and sends them through
 * the current Tn3270 session. AnsiKeySequence only looks up the bytes; both senders go through
 * SendNvtBytes, which does nothing without a session or for an empty string.
 */
#include "host/nvt_keys.h"

#include "host/tn3270.h"
#include "terminal/virtual_keys.h"

namespace {

void SendNvtBytes(const std::string& bytes)
{
    if (Tn3270 && !bytes.empty())
        Tn3270->SendNvt(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Csi(char final) { return std::string("\x1b[") + final; }

} // namespace

std::string AnsiKeySequence(unsigned vk, int modifier)
{
    switch (vk) {
    case VK_UP: return Csi('A');
    case VK_DOWN: return Csi('B');
    case VK_RIGHT: return Csi('C');
    case VK_LEFT: return Csi('D');
    case VK_HOME: return Csi('H');
    case VK_END: return Csi('F');
    case VK_PRIOR: return Csi('I');
    case VK_NEXT: return Csi('G');
    case VK_INSERT: return Csi('L');
    case VK_DELETE: return "\x7f";
    case VK_PAUSE: return "\x13";
    case VK_SCROLL: return "\x0f";
    default: break;
    }
    // The function key codes are consecutive, so the offset from VK_F1 indexes both tables: F1
    // sends ESC [ M, and Shift+F1 sends ESC [ Y. The modifier must equal kNvtShift exactly.
    if (vk >= VK_F1 && vk <= VK_F12) {
        static const char plain[] = "MNOPQRSTUVWX";
        static const char shifted[] = "YZabcdefghij";
        unsigned i = vk - VK_F1;
        return Csi(modifier == kNvtShift ? shifted[i] : plain[i]);
    }
    return {};
}

void SendANSIKey(unsigned virtualKey, int modifier) { SendNvtBytes(AnsiKeySequence(virtualKey, modifier)); }

void SendANSIChar(char ch) { SendNvtBytes(std::string(1, ch == '\b' ? '\x7f' : ch)); }
