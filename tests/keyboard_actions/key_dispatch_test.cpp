/*
 * Sends key presses and characters through the dispatcher and checks which action they end in. A
 * key press is translated using the shared KeyState and either runs an action, is refused with a
 * beep, or waits in the type-ahead ring; characters come by a separate route, where a carriage
 * return means Enter. Waiting items leave the ring one per PlayTypeAheadStep call, once the
 * keyboard is free and the unlock delay is over. KeyState stays as a test sets it, so Shift and
 * Ctrl are released by hand between keys.
 */
#include "screen_fixture.h"

#include "terminal/key_actions.h"
#include "terminal/key_dispatch.h"
#include "host/session_peers.h"
#include "terminal/key_function_codes.h"
#include "terminal/view_peers.h"
#include "terminal/virtual_keys.h"

#include <functional>
#include <set>

namespace {

// Key and Type feed the two routes separately, as Windows does with key and character messages. A
// key that yields both, such as Enter, therefore needs both calls in a test.
class KeyDispatchTest : public ScreenTest {
protected:
    bool Key(std::uint8_t vk, std::uint32_t scan) { return KeyDownEntry(vk, true, 1, scan); }
    void Type(const std::string& text)
    {
        for (char c : text)
            OnChar(static_cast<std::uint8_t>(c), 1, true);
    }
    std::size_t Queued() const { return Wnd.TypeAhead.nCount; }
};

TEST_F(KeyDispatchTest, KeysRunTheirTranslatedActions)
{
    PS.m_nCursor = 3;
    EXPECT_TRUE(Key(VK_TAB, 0x0F));
    EXPECT_EQ(PS.m_nCursor, 7u);
    KeyState.bShiftDown = true;
    EXPECT_TRUE(Key(VK_TAB, 0x0F)); // Shift+Tab is BackTab
    // From 7, the first field on the screen, BackTab wraps to the last one at 30.
    EXPECT_EQ(PS.m_nCursor, 30u);
    KeyState.bShiftDown = false;
    EXPECT_TRUE(Key(VK_F1 + 2, 0x3D));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0xF3);
}

TEST_F(KeyDispatchTest, OnlyTheCodesOfTheKeyTableHaveActions)
{
    // The rest of the 256 codes must stay characters. 0x0D is absent because Enter arrives as a
    // carriage return character.
    std::set<int> actions = {0x09, 0x0C, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E,
                             0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xF6, 0xF9, 0xFD};
    for (int f = 0x70; f <= 0x87; ++f)
        actions.insert(f);
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(IsKeyActionCode(static_cast<std::uint8_t>(code)), actions.count(code) == 1) << std::hex << code;
}

TEST_F(KeyDispatchTest, EachCodeRunsItsOwnAction)
{
    // Gives -1 when nothing was sent, so a missing message fails the comparison instead of reading
    // an empty list.
    auto sentAid = [this]() -> int { return Sent().empty() ? -1 : Sent().back()[0]; };
    struct Case {
        std::uint8_t code;
        std::function<void()> check;
    } cases[] = {
        {KFC_RIGHT, [] { EXPECT_EQ(PS.m_nCursor, 23u); }},
        {KFC_LEFT, [] { EXPECT_EQ(PS.m_nCursor, 21u); }},
        {KFC_UP, [] { EXPECT_EQ(PS.m_nCursor, 12u); }},
        {KFC_DOWN, [] { EXPECT_EQ(PS.m_nCursor, 32u); }},
        {KFC_TAB, [] { EXPECT_EQ(PS.m_nCursor, 30u); }},
        {KFC_BACKTAB, [] { EXPECT_EQ(PS.m_nCursor, 20u); }},
        {KFC_HOME, [] { EXPECT_EQ(PS.m_nCursor, 7u); }},
        {KFC_NEWLINE, [] { EXPECT_EQ(PS.m_nCursor, 30u); }},
        {KFC_INSERT, [] { EXPECT_TRUE(Wnd.bInsertMode); }},
        {KFC_DELETE, [] { EXPECT_EQ(Text(20, 8), "abdefgh_"); }},
        {KFC_ERASE_EOF, [] { EXPECT_EQ(Text(20, 8), "ab______"); }},
        {KFC_PA1, [&] { EXPECT_EQ(sentAid(), 0x6C); }},
        {KFC_PA2, [&] { EXPECT_EQ(sentAid(), 0x6E); }},
        {KFC_PA3, [&] { EXPECT_EQ(sentAid(), 0x6B); }},
        {KFC_PF1 + 4, [&] { EXPECT_EQ(sentAid(), 0xF5); }},
        {KFC_PF1 + 15, [&] { EXPECT_EQ(sentAid(), 0xC4); }},
        {KFC_SYSREQ, [this] { EXPECT_EQ(session.sysReqs, 1); }},
        {KFC_ATTN, [this] { EXPECT_EQ(session.attns, 1); }},
        {KFC_RESET, [] { EXPECT_FALSE(Wnd.bInsertMode); }},
        {KFC_CLEAR, [&] { EXPECT_EQ(sentAid(), 0x6D); EXPECT_EQ(Text(20, 8), "________"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Sent().clear();
        Wnd.nKeyboardLock = kLockFree;
        // Insert mode is on just for Reset, where turning it off is the visible effect; elsewhere
        // it is off so that Insert can turn it on.
        Wnd.bInsertMode = c.code == KFC_RESET;
        Put(20, "abcdefgh");
        PS.m_nCursor = 22;
        EXPECT_TRUE(KeyDownDispatch(c.code, 1, 0, 0, kSourceUser, false, false));
        c.check();
    }
}

TEST_F(KeyDispatchTest, ShiftAndCtrlTogetherDoNothing)
{
    KeyState.bShiftDown = KeyState.bCtrlDown = true;
    PS.m_nCursor = 3;
    EXPECT_FALSE(Key(VK_TAB, 0x0F));
    EXPECT_FALSE(Key(VK_F1, 0x3B));
    EXPECT_EQ(PS.m_nCursor, 3u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyDispatchTest, NothingHappensWithoutAConnectedSession)
{
    session.m_nConnectionState = CS_CONNECTING;
    EXPECT_FALSE(Key(VK_TAB, 0x0F));
    Type("ab\r");
    EXPECT_EQ(PS.m_nCursor, 7u);
    EXPECT_TRUE(Sent().empty());
    // Input is ignored here, not refused, so there is no beep as there is on a locked keyboard.
    EXPECT_EQ(sink.beeps, 0);
}

TEST_F(KeyDispatchTest, CharactersTypeAndCarriageReturnIsEnter)
{
    Type("ok\r");
    EXPECT_EQ(Text(7, 2), "ok");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0x7D);
    Wnd.nKeyboardLock = kLockSystem;
    Type("x"); // locked: refused with a beep
    EXPECT_EQ(Text(9, 1), "_");
    EXPECT_EQ(sink.beeps, 1);
}

TEST_F(KeyDispatchTest, EnterMappedToNewLineDropsItsCarriageReturn)
{
    PS.m_nCursor = 3;
    KeyState.bShiftDown = true;
    EXPECT_TRUE(Key(VK_RETURN, 0x1C));
    KeyState.bShiftDown = false;
    // The key press already ran NewLine, so the carriage return that follows it must be dropped or
    // it would send Enter as well. Just one is dropped: the next goes out.
    Type("\r");
    EXPECT_EQ(PS.m_nCursor, 10u);
    EXPECT_TRUE(Sent().empty());
    Type("\r");
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(KeyDispatchTest, CtrlEnterRunsNewLineOnceAndTheNextEnterIsKept)
{
    PS.m_nCursor = 3;
    KeyState.bCtrlDown = true;
    EXPECT_TRUE(Key(VK_RETURN, 0x1C));
    KeyState.bCtrlDown = false;
    Type("\n"); // the line feed of Ctrl+Enter
    // A second NewLine would have moved the cursor on from 10 to 20.
    EXPECT_EQ(PS.m_nCursor, 10u);
    Type("\r");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0x7D);
}

TEST_F(KeyDispatchTest, RightCtrlIsEnterAndNoLongerCtrl)
{
    KeyState.bCtrlDown = true;
    // The 0x100 bit in the scan value marks the right-hand key. Since it now acts as Enter, its
    // Ctrl state is cleared, or the next keys would be taken as Ctrl combinations.
    Key(VK_CONTROL, 0x11D);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0x7D);
    EXPECT_FALSE(KeyState.bCtrlDown);
    EXPECT_TRUE(KeyState.bRightCtrlTranslated);
}

TEST_F(KeyDispatchTest, TypeAheadHoldsKeysUntilTheKeyboardIsFree)
{
    Wnd.bTypeAhead = 1;
    Wnd.nKeyboardLock = kLockSystem;
    session.m_nReadState = RS_DATA_SENT;
    PS.m_nCursor = 3;
    Key(VK_TAB, 0x0F);
    Type("hi");
    EXPECT_EQ(Queued(), 3u);
    EXPECT_EQ(PS.m_nCursor, 3u);
    // Each stored key asks for one play step.
    EXPECT_EQ(sink.Steps(), 3);
    PlayTypeAheadStep(); // still locked: retried by the play-step timer
    EXPECT_EQ(Queued(), 3u);
    ASSERT_EQ(sink.timers.size(), 1u);
    EXPECT_EQ(sink.timers[0].id, IDT_PLAY_STEP);
    EXPECT_EQ(sink.timers[0].ms, 1000u);
    Wnd.nKeyboardLock = kLockFree;
    session.m_nReadState = RS_NONE;
    // A step plays one item, so three are needed: Tab moves the cursor from 3 to 7, then h and i
    // move it to 9.
    for (int i = 0; i < 3; ++i)
        PlayTypeAheadStep();
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(Text(7, 2), "hi");
    EXPECT_EQ(PS.m_nCursor, 9u);
}

// The unlock delay never blocks the window: the first step after the keyboard frees only
// sets the play-step timer; the step it brings plays the key.
TEST_F(KeyDispatchTest, TypeAheadWaitsTheUnlockDelayOnTheTimer)
{
    Wnd.bTypeAhead = 1;
    Wnd.nUnlockDelay = 200;
    Wnd.nKeyboardLock = kLockSystem;
    session.m_nReadState = RS_DATA_SENT;
    PS.m_nCursor = 7;
    Type("a");
    PlayTypeAheadStep();
    Wnd.nKeyboardLock = kLockFree;
    session.m_nReadState = RS_NONE;
    // The step taken while locked has set a timer of its own, which must not be counted below.
    sink.timers.clear();
    PlayTypeAheadStep();
    EXPECT_EQ(Queued(), 1u);
    ASSERT_EQ(sink.timers.size(), 1u);
    EXPECT_EQ(sink.timers[0].id, IDT_PLAY_STEP);
    EXPECT_EQ(sink.timers[0].ms, 200u);
    PlayTypeAheadStep();
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(Text(7, 1), "a");
    // The step that played the key set no further timer.
    EXPECT_EQ(sink.timers.size(), 1u);
}

TEST_F(KeyDispatchTest, ResetActsAtOnceAndEmptiesTheQueue)
{
    Wnd.bTypeAhead = 1;
    Wnd.nTypeAheadSize = 1000;
    Wnd.nKeyboardLock = kLockSystem;
    Key(VK_TAB, 0x0F);
    Type("abc");
    EXPECT_EQ(Queued(), 4u);
    // Reset cannot wait in the ring, since the lock it is meant to release is what holds the ring
    // up. It drops the four waiting items, and the cursor still at 7 shows that the Tab was not
    // played.
    Key(VK_ESCAPE, 0x01);
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(Wnd.nKeyboardLock, kLockFree);
    EXPECT_EQ(PS.m_nCursor, 7u);
}

TEST_F(KeyDispatchTest, FullRingBeeps)
{
    Wnd.bTypeAhead = 1;
    // Eight bytes hold two items, so c is refused. The keyboard is free here: with type-ahead on,
    // typed characters go through the ring even then.
    ResetTypeAhead(8);
    Type("abc");
    EXPECT_EQ(Queued(), 2u);
    EXPECT_EQ(sink.beeps, 1);
}

TEST_F(KeyDispatchTest, LockedKeyboardSwallowsKeysWithABeep)
{
    Wnd.nKeyboardLock = kLockSystem;
    PS.m_nCursor = 3;
    // The key counts as handled although its action did not run.
    EXPECT_TRUE(Key(VK_TAB, 0x0F));
    EXPECT_EQ(PS.m_nCursor, 3u);
    EXPECT_EQ(sink.beeps, 1);
}

TEST_F(KeyDispatchTest, ShiftArrowsMarkFromTheCursorWithoutWrapping)
{
    PS.m_nCursor = 17;
    KeyState.bShiftDown = true;
    for (int i = 0; i < 4; ++i)
        Key(VK_RIGHT, 0x14D);
    EXPECT_TRUE(view.marked);
    EXPECT_EQ(view.markFrom, 17u);
    // From 17 there are two cells left in the row, so the third and fourth presses change nothing.
    EXPECT_EQ(view.markTo, 19u); // stops at the row's last column
    Key(VK_DOWN, 0x150);
    // Down keeps the column and adds 10. The mark moves on its own while the cursor stays at its
    // start.
    EXPECT_EQ(view.markTo, 29u);
    EXPECT_EQ(PS.m_nCursor, 17u);
}

TEST_F(KeyDispatchTest, ReplayedItemsRunAsKeysOrCharacters)
{
    PS.m_nCursor = 3;
    // The same code 9 can be replayed as a key or as a character. As a key it tabs from 3 to 7; as
    // a character it is a control character and leaves the cursor alone.
    KeyDownDispatch(KFC_TAB, 1, 0x0F, 0, kSourceMacro, true, false);
    EXPECT_EQ(PS.m_nCursor, 7u);
    KeyDownDispatch('z', 0, 0, 0, kSourceMacro, false, false);
    EXPECT_EQ(Text(7, 1), "z");
    KeyDownDispatch(KFC_TAB, 0, 0, 0, kSourceMacro, false, false); // a character 9: ignored
    EXPECT_EQ(PS.m_nCursor, 8u);
}

} // namespace

namespace {

TEST_F(KeyDispatchTest, NvtModeLeavesTheScreenToTheHost)
{
    session.nvt = true;
    PS.m_nCursor = 3;
    Key(VK_TAB, 0x0F);
    Type("ab");
    EXPECT_EQ(PS.m_nCursor, 3u);
    EXPECT_EQ(Text(7, 2), "__");
    // The keys are not queued either, so nothing is replayed onto the screen later.
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(KeyDispatchTest, SessionsReachTheRingAndTheViewThroughThePeers)
{
    // Fills the table of callbacks through which the host side reaches the ring and the view; the
    // Peers() calls below go through it.
    InstallViewPeers();
    Wnd.bTypeAhead = 1;
    Wnd.nKeyboardLock = kLockSystem;
    Type("abc");
    ASSERT_EQ(Queued(), 3u);
    Peers().ResetTypeAhead(12);
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(Wnd.TypeAhead.nLimit, 12);
    // Set first, so that the call can be seen to clear it. The call paints nothing itself: it
    // marks the bitmap stale and posts a repaint to the view.
    Wnd.bScreenBitmapValid = 1;
    Peers().InvalidatePresentation();
    EXPECT_FALSE(Wnd.bScreenBitmapValid);
    ASSERT_FALSE(sink.posts.empty());
    EXPECT_EQ(sink.posts.back().target, UiTarget::View);
    EXPECT_EQ(sink.posts.back().msg, WMU_REPAINT);
    view.marked = true;
    Peers().ClearSelection();
    EXPECT_FALSE(view.marked);
    Peers().ShowCursor(true);
    EXPECT_TRUE(view.cursorShown);
    // The table outlives the test, so it is put back to its default for the tests that follow.
    Peers() = HostPeers();
}

} // namespace
