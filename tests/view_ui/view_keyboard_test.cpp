/*
 * Sends key events to a focused view and checks what they do to the screen, the cursor, the
 * keyboard lock and the bytes sent to the session. The fixture lays out two short input fields
 * between protected ones, so typing and tabbing have exact expected addresses. The last test asks
 * ViewOwnsKey directly which keys are kept from the window's shortcuts.
 */
#include "view_fixture.h"

#include "terminal/key_actions.h"
#include "terminal/key_translation.h"
#include "terminal/ui/terminal_view.h"
#include "terminal/ui/view_keyboard.h"

#include <QLineEdit>

namespace {

class ViewKeyboardTest : public ViewPaintTest {
protected:
    void SetUp() override
    {
        ViewPaintTest::SetUp();
        Wnd.nKeyboardType = 1;
        LoadKeyboardMap(true);
        Field(0, 0x20);
        Field(10, 0x00); // 11-19
        Field(20, 0x20);
        Field(30, 0x00); // 31-39
        Field(40, 0x20);
        PS.UpdateFlags();
        // The first cell of the first input field; the expected addresses below count from here.
        PS.m_nCursor = 11;
        ShowFrame();
        view = frame->View();
        view->RecreateScreenImage();
        view->setFocus();
        QApplication::processEvents();
    }
    // Shows null cells as '_', so "ab" followed by an untouched cell reads "ab_".
    std::string Text(std::uint32_t address, std::uint32_t count)
    {
        std::string s;
        for (std::uint32_t i = 0; i < count; ++i)
            s += PS.m_pChars[address + i] ? static_cast<char>(PS.m_pChars[address + i]) : '_';
        return s;
    }
    CTerminalView* view = nullptr;
};

TEST_F(ViewKeyboardTest, TypedKeysReachTheFieldsAndTabStaysInTheView)
{
    auto* other = new QLineEdit(frame.get()); // somewhere for the focus chain to go
    other->show();
    view->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());
    QTest::keyClicks(view, "ab");
    EXPECT_EQ(Text(11, 3), "ab_");
    QTest::keyClick(view, Qt::Key_Tab);
    // Typing left the cursor at 13; Tab skips the protected field at 20 and lands on 31, the start
    // of the next input field.
    EXPECT_EQ(PS.m_nCursor, 31u);
    EXPECT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(PS.m_nCursor, 11u);
    EXPECT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Backspace);
    // Backspace is a plain move to the left here: from 11 it goes onto the field attribute at 10.
    EXPECT_EQ(PS.m_nCursor, 10u);
}

TEST_F(ViewKeyboardTest, FunctionKeysRunTheirActionsNotTheWindowsShortcuts)
{
    QAction* help = new QAction(frame.get());
    help->setShortcut(QKeySequence(Qt::Key_F1));
    int helps = 0;
    QObject::connect(help, &QAction::triggered, [&] { ++helps; });
    frame->addAction(help);
    QTest::keyClick(view, Qt::Key_F1);
    EXPECT_EQ(helps, 0);
    ASSERT_EQ(session.sent.size(), 1u);
    // The cursor address is sent as two 6-bit halves: 11 gives 0 and 11, coded as 0x40 and 0x4B.
    // No field data follows, since nothing was typed.
    EXPECT_EQ(session.sent[0], (std::vector<std::uint8_t>{0xF1, 0x40, 0x4B})); // PF1, cursor 11
    EXPECT_EQ(Wnd.nKeyboardLock, kLockSystem);
}

TEST_F(ViewKeyboardTest, ShiftControlKeysDoNothing)
{
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    QTest::keyClick(view, Qt::Key_Return, both);
    QTest::keyClick(view, Qt::Key_F1, both);
    for (char c : {'=', ';', '1', '9', 'a'})
        QTest::keyClick(view, c, both);
    EXPECT_EQ(Text(11, 3), "___");
    EXPECT_EQ(PS.m_nCursor, 11u);
    EXPECT_TRUE(session.sent.empty());
    // Still unlocked, so neither Return nor F1 was sent to the host; a sent key would have locked
    // the keyboard.
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    QTest::keyClick(view, '1'); // the same keys without both modifiers still type
    EXPECT_EQ(Text(11, 2), "1_");
}

TEST_F(ViewKeyboardTest, KeysTheMapLeavesAloneStayWithShortcuts)
{
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        bool owned;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, true},     {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_PageDown, Qt::NoModifier, true}, {Qt::Key_End, Qt::NoModifier, true},
        {Qt::Key_C, Qt::ControlModifier, false}, {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_F4, Qt::AltModifier, false},
    };
    for (const auto& c : cases) {
        // Qt sends this event before it matches shortcuts; a widget that accepts it gets the key
        // press instead. Plain A is not claimed although it types.
        QKeyEvent e(QEvent::ShortcutOverride, c.key, c.mods);
        EXPECT_EQ(ViewOwnsKey(e), c.owned) << c.key;
    }
}

} // namespace
