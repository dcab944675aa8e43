/*
 * Checks how Qt key events turn into PC virtual keys, key flags and character bytes. Press builds
 * the events, which go to PcKeyFromQt for the key itself or to PcCharsFromQt for the characters it
 * types. A nonzero native key code leads through the scan code table, and zero makes the Qt key
 * decide instead.
 */
#include "terminal/ui/pc_key_event.h"

#include "terminal/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

// The X11 key code goes in as the native scan code; 0 stands for a platform that supplies none.
QKeyEvent Press(int key, Qt::KeyboardModifiers mods, quint32 x11Keycode, const QString& text = QString())
{
    return QKeyEvent(QEvent::KeyPress, key, mods, x11Keycode, 0, 0, text);
}

TEST(PcKeyEvent, NativeKeyCodesGoThroughTheScanCodeTable)
{
    // X11 key codes lie 8 above the Linux ones, so A is 38 - 8 = 30 = 0x1E. Bit 0x100 marks
    // extended keys: it tells the keypad Enter, 0x11C, from the main one, 0x1C, and Num Lock,
    // 0x145, from Pause, 0x45.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        quint32 x11;
        std::uint8_t vk;
        std::uint32_t flags;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 38, 'A', 0x1E},
        {Qt::Key_Return, Qt::NoModifier, 36, VK_RETURN, 0x1C},
        {Qt::Key_Enter, Qt::KeypadModifier, 104, VK_RETURN, 0x11C},
        {Qt::Key_Control, Qt::ControlModifier, 105, VK_CONTROL, 0x11D},
        {Qt::Key_Pause, Qt::NoModifier, 127, VK_PAUSE, 0x45},
        {Qt::Key_NumLock, Qt::NoModifier, 77, VK_NUMLOCK, 0x145},
        {Qt::Key_F3, Qt::NoModifier, 69, VK_F1 + 2, 0x3D},
        {Qt::Key_Up, Qt::NoModifier, 111, VK_UP, 0x148},
        {Qt::Key_Up, Qt::KeypadModifier, 80, VK_UP, 0x48},       // keypad 8, Num Lock off
        {Qt::Key_8, Qt::KeypadModifier, 80, VK_NUMPAD0 + 8, 0x48}, // keypad 8, Num Lock on
        {Qt::Key_Period, Qt::KeypadModifier, 91, VK_DECIMAL, 0x53},
    };
    for (const Case& c : cases) {
        PcKeyEvent e = PcKeyFromQt(Press(c.key, c.mods, c.x11));
        EXPECT_EQ(e.nVirtualKey, c.vk) << c.x11;
        EXPECT_EQ(e.nKeyFlags, c.flags) << c.x11;
    }
    // Both events carry key code 80, so the Num Lock state has to come from the Qt key: a keypad
    // digit means on, an arrow means off.
    EXPECT_TRUE(PcKeyFromQt(Press(Qt::Key_8, Qt::KeypadModifier, 80)).bNumLockOn);
    EXPECT_FALSE(PcKeyFromQt(Press(Qt::Key_Up, Qt::KeypadModifier, 80)).bNumLockOn);
}

TEST(PcKeyEvent, QtKeysStandInWhereThePlatformGivesNoKeyCode)
{
    // Tab and Backtab share one physical key and thus one result. A key that cannot be mapped
    // gives 0 for both values.
    struct Case {
        int key;
        std::uint8_t vk;
        std::uint32_t flags;
    } cases[] = {
        {Qt::Key_A, 'A', 0x1E}, {Qt::Key_M, 'M', 0x32}, {Qt::Key_0, '0', 0x0B}, {Qt::Key_1, '1', 0x02},
        {Qt::Key_Tab, VK_TAB, 0x0F}, {Qt::Key_Backtab, VK_TAB, 0x0F}, {Qt::Key_F12, VK_F12, 0x58},
        {Qt::Key_F13, VK_F13, 0x64}, {Qt::Key_Escape, VK_ESCAPE, 0x01}, {Qt::Key_Delete, VK_DELETE, 0x153},
        {Qt::Key_End, VK_END, 0x14F}, {Qt::Key_Pause, VK_PAUSE, 0x45}, {Qt::Key_unknown, 0, 0},
    };
    for (const Case& c : cases) {
        PcKeyEvent e = PcKeyFromQt(Press(c.key, Qt::NoModifier, 0));
        EXPECT_EQ(e.nVirtualKey, c.vk) << c.key;
        EXPECT_EQ(e.nKeyFlags, c.flags) << c.key;
    }
}

TEST(PcKeyEvent, ModifiersAreReported)
{
    PcKeyEvent e = PcKeyFromQt(Press(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, 38));
    EXPECT_TRUE(e.bShift);
    EXPECT_TRUE(e.bCtrl);
    EXPECT_FALSE(e.bAlt);
}

TEST(PcKeyEvent, CharactersAsTheCharacterMessageBringsThem)
{
    // The event's text is not simply passed on. Ctrl+Return turns "\r" into "\n", Backtab yields a
    // tab although its text is empty, and Alt or the 0x7f character yields nothing.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        // Each character becomes a single byte: U+00E9 is kept as 0xE9, while U+20AC does not fit
        // and is dropped.
        std::string chars;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", "a"},
        {Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        {Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r"},
        {Qt::Key_Return, Qt::ControlModifier, "\r", "\n"},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
        {Qt::Key_Backspace, Qt::ControlModifier, "\x7f", ""},
        {Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", "\t"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", ""},
        {Qt::Key_F1, Qt::NoModifier, "", ""},
        {Qt::Key_A, Qt::AltModifier, "a", ""},
        {Qt::Key_E, Qt::NoModifier, QString(QChar(0xE9)), "\xE9"},
        {Qt::Key_E, Qt::NoModifier, QString(QChar(0x20AC)), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PcCharsFromQt(Press(c.key, c.mods, 0, c.text)), c.chars) << c.key;
}

} // namespace
