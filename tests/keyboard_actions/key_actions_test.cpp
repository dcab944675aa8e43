/*
 * Calls the keyboard actions directly and checks what they do to the screen, the keyboard lock and
 * the bytes sent to the host. The screen has 40 cells in rows of 10, with unprotected fields at 7
 * to 14 and 20 to 27 and a numeric one from 30. An edit changes cells, sets the modified flag on
 * the field's attribute and asks the view to redraw; an AID key then reads those flags to build
 * its message and locks the keyboard. PS, Wnd, view, sink and session are shared, so loops over
 * several cases put back the state that the previous case changed.
 */
#include "screen_fixture.h"

#include "terminal/key_actions.h"

#include <thread>

namespace {

using KeyActionTest = ScreenTest;

std::vector<std::uint8_t> Bytes(std::initializer_list<int> b)
{
    std::vector<std::uint8_t> v;
    for (int x : b)
        v.push_back(static_cast<std::uint8_t>(x));
    return v;
}

// The actions take no arguments and work on the global screen, so a case is just an action with
// the cursor address before and after it.
struct MoveCase {
    const char* name;
    void (*action)();
    std::uint32_t from;
    std::uint32_t to;
};

TEST_F(KeyActionTest, CursorActionsMoveAndWrap)
{
    // Vertical moves step by 10 and wrap modulo 40: Up from 5 gives 35. NewLine goes to column 0
    // of the next row and stays there if that cell is unprotected, as at 10; from 35 it wraps to
    // 0, which is a field attribute, and so goes on to 7.
    const MoveCase cases[] = {
        {"Right", Kbd_Right, 8, 9},         {"Right at the end", Kbd_Right, 39, 0},
        {"Left", Kbd_Left, 8, 7},           {"Left at 0", Kbd_Left, 0, 39},
        {"Up", Kbd_Up, 15, 5},              {"Up from row 0", Kbd_Up, 5, 35},
        {"Down", Kbd_Down, 5, 15},          {"Down from the last row", Kbd_Down, 35, 5},
        {"BackSpace", Kbd_BackSpace, 8, 7},
        {"Tab from a protected field", Kbd_Tab, 3, 7},
        {"Tab inside a field", Kbd_Tab, 8, 20},
        {"Tab skips the auto-skip field", Kbd_Tab, 22, 30},
        {"Tab wraps", Kbd_Tab, 31, 7},
        {"BackTab inside a field", Kbd_BackTab, 9, 7},
        {"BackTab from a field start", Kbd_BackTab, 20, 7},
        {"BackTab wraps", Kbd_BackTab, 7, 30},
        {"Home", Kbd_Home, 33, 7},
        {"NewLine into a field", Kbd_NewLine, 3, 10},
        {"NewLine into the next field", Kbd_NewLine, 12, 20},
        {"NewLine onto a protected cell", Kbd_NewLine, 35, 7},
    };
    for (const MoveCase& c : cases) {
        PS.m_nCursor = c.from;
        c.action();
        EXPECT_EQ(PS.m_nCursor, c.to) << c.name;
        EXPECT_TRUE(view.cursorShown) << c.name;
    }
}

TEST_F(KeyActionTest, UnformattedScreenTabsToZero)
{
    PS.Clear(false);
    PS.UpdateFlags();
    // With no fields to look for, all three keys fall back to address 0.
    for (void (*action)() : {Kbd_Tab, Kbd_BackTab, Kbd_Home}) {
        PS.m_nCursor = 13;
        action();
        EXPECT_EQ(PS.m_nCursor, 0u);
    }
}

TEST_F(KeyActionTest, TypedCharactersFillTheFieldAndSetItsMdt)
{
    for (char c : std::string("ab1"))
        EnterDataChar(static_cast<std::uint8_t>(c), false);
    EXPECT_EQ(Text(7, 8), "ab1_____");
    EXPECT_EQ(PS.m_nCursor, 10u);
    // The modified flag belongs to the attribute in front of the field, at 6 here, and the field
    // behind 19 must stay unmodified.
    EXPECT_TRUE(Modified(6));
    EXPECT_FALSE(Modified(19));
    EXPECT_EQ(Wnd.nKeyboardLock, kLockFree);
    ASSERT_FALSE(view.redraws.empty());
    // The last redraw covers just the third character, at 9, and carries the byte that was there
    // before, so the view can tell what changed.
    EXPECT_EQ(view.redraws.back().first, 9u);
    EXPECT_EQ(view.redraws.back().previous, std::vector<std::uint8_t>{0});
}

TEST_F(KeyActionTest, RefusedCharactersLockTheKeyboard)
{
    // The numeric field takes digits, minus and period but no letters. A refusal beeps once and
    // leaves both the cell and the cursor as they were.
    struct Case {
        std::uint32_t cursor;
        char ch;
        std::int32_t lock;
    } cases[] = {
        {2, 'x', kLockProtected},  // protected field
        {6, 'x', kLockProtected},  // on a field attribute
        {30, 'x', kLockNumeric},   // numeric field
        {30, '5', kLockFree},
        {31, '-', kLockFree},
        {32, '.', kLockFree},
    };
    for (const Case& c : cases) {
        // A refused case leaves the keyboard locked, so the lock is released before the next one.
        Wnd.nKeyboardLock = kLockFree;
        sink.beeps = 0;
        std::uint8_t before = PS.m_pChars[c.cursor];
        PS.m_nCursor = c.cursor;
        EnterDataChar(static_cast<std::uint8_t>(c.ch), false);
        EXPECT_EQ(Wnd.nKeyboardLock, c.lock) << c.cursor << " " << c.ch;
        bool refused = c.lock != kLockFree;
        EXPECT_EQ(sink.beeps, refused ? 1 : 0) << c.cursor << " " << c.ch;
        EXPECT_EQ(PS.m_pChars[c.cursor], refused ? before : static_cast<std::uint8_t>(c.ch));
        EXPECT_EQ(PS.m_nCursor, refused ? c.cursor : c.cursor + 1);
    }
}

TEST_F(KeyActionTest, ReplayedCharactersStepOverRefusingCells)
{
    PS.m_nCursor = 2;
    // The second argument marks a replayed character. A refusing cell then costs one cursor step,
    // from 2 to 3, and neither locks nor beeps, so the rest of the replay can go on.
    EnterDataChar('x', true);
    EXPECT_EQ(Wnd.nKeyboardLock, kLockFree);
    EXPECT_EQ(PS.m_nCursor, 3u);
    EXPECT_EQ(Text(1, 5), "USER:");
    EXPECT_EQ(sink.beeps, 0);
}

TEST_F(KeyActionTest, ControlCharactersAreIgnored)
{
    EnterDataChar(0x1F, false);
    EXPECT_EQ(PS.m_nCursor, 7u);
    EXPECT_EQ(Text(7, 1), "_");
}

TEST_F(KeyActionTest, LastCharacterBeforeAnAutoSkipFieldJumpsToTheNextField)
{
    // Cell 27 is the last of its field and 28 holds an auto-skip attribute, so the cursor passes
    // that field and the attribute at 29 and lands on 30.
    PS.m_nCursor = 27;
    EnterDataChar('z', false);
    EXPECT_EQ(PS.m_nCursor, 30u);
    PS.m_nCursor = 14; // before a plain protected field attribute: stepped over only
    EnterDataChar('z', false);
    EXPECT_EQ(PS.m_nCursor, 16u);
}

TEST_F(KeyActionTest, InsertModeShiftsTheField)
{
    Wnd.bInsertMode = 1;
    Put(7, "abc");
    PS.m_nCursor = 7;
    EnterDataChar('X', false);
    // The three characters move one cell right into the nulls at the end of the field, so nothing
    // is lost.
    EXPECT_EQ(Text(7, 8), "Xabc____");
    EXPECT_EQ(PS.m_nCursor, 8u);
    EXPECT_TRUE(Modified(6));
}

TEST_F(KeyActionTest, InsertModeInAFullFieldReportsOverflowAndKeepsEveryCharacter)
{
    Wnd.bInsertMode = 1;
    struct Case {
        const char* field;
        const char* after;
        std::int32_t lock;
    } cases[] = {
        {"abcdefgh", "abcdefgh", kLockOverflow}, // the attribute's own byte is never used
        {"abcdefg ", "aXbcdefg", kLockFree},     // a trailing blank gives way
        {"abc ef h", "abc ef h", kLockOverflow}, // blanks inside are characters,
    };
    for (const Case& c : cases) {
        Wnd.nKeyboardLock = kLockFree;
        Put(7, c.field);
        // The attribute at 15 directly follows the field and has a null character byte, which a
        // search for free space could mistake for room. It must still be null afterwards.
        PS.m_pChars[15] = 0;
        PS.m_nCursor = 8;
        EnterDataChar('X', false);
        EXPECT_EQ(Text(7, 8), c.after) << c.field;
        EXPECT_EQ(Wnd.nKeyboardLock, c.lock) << c.field;
        EXPECT_EQ(PS.m_pChars[15], 0) << c.field;
        // An accepted character moves the cursor from 8 to 9; an overflow leaves it on 8.
        EXPECT_EQ(PS.m_nCursor, c.lock == kLockFree ? 9u : 8u) << c.field;
    }
}

TEST_F(KeyActionTest, InsertOnAFullUnformattedScreenOverflows)
{
    PS.Clear(false);
    PS.UpdateFlags();
    // With no null or blank in the 40 cells and no field to end the shift, an insert would have to
    // push a character off the screen.
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a)
        PS.m_pChars[a] = 'q';
    Wnd.bInsertMode = 1;
    PS.m_nCursor = 5;
    EnterDataChar('X', false);
    EXPECT_EQ(Wnd.nKeyboardLock, kLockOverflow);
    EXPECT_EQ(Text(0, 40), std::string(40, 'q'));
}

TEST_F(KeyActionTest, EditedBytesKeepTheirOwnCode)
{
    // A cell's character byte and its attributes are stored apart, so an edit that moves or
    // replaces one must treat the other alike. Otherwise a host glyph would be read as a PC
    // character, or the reverse.
    auto escaped = [](std::uint32_t a) { return (PS.m_pAttrs[a].nAttr & ATTR_GE) != 0; };
    auto charSet = [](std::uint32_t a) { return PS.m_pAttrs[a].nSet & 0xFF; };
    auto setUp = [&] {
        Put(20, "ab");
        PS.m_pChars[22] = 0x85; // a Graphic Escape line glyph in host code
        PS.m_pAttrs[22].nAttr |= ATTR_GE;
        PS.m_pChars[23] = 0x41;
        PS.m_pAttrs[23].nSet = 0xF1;
        // The null at 24 gives the insert below a free cell to shift into.
        PS.m_pChars[24] = 0;
    };
    setUp();
    PS.m_nCursor = 22; // typed over: a PC character of the base set
    EnterDataChar('x', false);
    EXPECT_EQ(PS.m_pChars[22], 'x');
    EXPECT_FALSE(escaped(22));
    EnterDataChar('y', false);
    EXPECT_EQ(charSet(23), 0u);

    // Cells 22 and 23 were typed over above, so their glyph and character set are put in place
    // again.
    setUp();
    Wnd.bInsertMode = 1; // shifted right: the code moves with the byte
    PS.m_nCursor = 21;
    EnterDataChar('X', false);
    EXPECT_EQ(Text(20, 3), "aXb");
    // The insert at 21 moves b to 22, the glyph from 22 to 23 and the byte of set F1 from 23 to
    // 24.
    EXPECT_EQ(PS.m_pChars[23], 0x85);
    EXPECT_TRUE(escaped(23));
    EXPECT_EQ(charSet(24), 0xF1u);
    EXPECT_FALSE(escaped(21));
    EXPECT_FALSE(escaped(22));
    // Cell 23 had set F1 before the shift and must now have the base set that came with the glyph.
    EXPECT_EQ(charSet(23), 0u);
    Wnd.bInsertMode = 0;

    Kbd_Delete(); // the cursor is on "b": the rest shifts back left
    EXPECT_EQ(PS.m_pChars[22], 0x85);
    EXPECT_TRUE(escaped(22));
    EXPECT_EQ(charSet(23), 0xF1u);
    EXPECT_FALSE(escaped(23));
    // The cells freed at the right lose their set as well, up to 27, the last cell of the field.
    EXPECT_EQ(charSet(24), 0u);
    EXPECT_EQ(charSet(27), 0u);
}

TEST_F(KeyActionTest, EnterSendsATypedCharacterOverAGraphicEscapeInHostCode)
{
    PS.m_pChars[7] = 0x85;
    PS.m_pAttrs[7].nAttr |= ATTR_GE;
    PS.m_nCursor = 7;
    EnterDataChar('a', false);
    Kbd_Enter();
    ASSERT_EQ(Sent().size(), 1u);
    // AID, cursor 8 (40 C8), SBA 7 (40 C7), "a" without a GE order
    EXPECT_EQ(Sent()[0], Bytes({0x7D, 0x40, 0xC8, 0x11, 0x40, 0xC7, 0x81}));
}

TEST_F(KeyActionTest, EraseEofClearsToTheEndOfTheRowOrField)
{
    Put(7, "abcdefgh");
    PS.m_nCursor = 8;
    Kbd_EraseEOF();
    EXPECT_EQ(Text(7, 8), "a__defgh"); // the field continues on row 1: only row 0 is erased
    EXPECT_TRUE(Modified(6));
    ASSERT_FALSE(view.redraws.empty());
    EXPECT_EQ(view.redraws.back().first, 8u);
    // The redraw starts at the cursor and carries the two erased characters, cells 8 and 9, but
    // none from row 1.
    EXPECT_EQ(view.redraws.back().previous, (std::vector<std::uint8_t>{'b', 'c'}));
    Put(20, "12345678");
    PS.m_nCursor = 22;
    Kbd_EraseEOF();
    // Here the field ends at 27, before the row does at 29, so the field is the limit.
    EXPECT_EQ(Text(20, 8), "12______");
}

TEST_F(KeyActionTest, EraseEofStopsAtTheNextFieldOnTheRow)
{
    // A new attribute at 24 cuts the field down to 20 to 23. The erase must stop there, and the
    // next field's modified flag must stay clear because its text did not change.
    Field(24, FA_UNPROT, "xyz");
    PS.UpdateFlags();
    Put(20, "1234");
    PS.m_nCursor = 21;
    Kbd_EraseEOF();
    EXPECT_EQ(Text(20, 4), "1___");
    EXPECT_EQ(Text(25, 3), "xyz");
    EXPECT_FALSE(Modified(24));
}

TEST_F(KeyActionTest, DeleteShiftsTheRestOfTheRowLeft)
{
    Put(20, "abcdefgh");
    PS.m_nCursor = 21;
    Kbd_Delete();
    // The characters after the cursor move left by one and the last cell of the field becomes
    // null.
    EXPECT_EQ(Text(20, 8), "acdefgh_");
    EXPECT_TRUE(Modified(19));
    Put(7, "abc");
    PS.m_nCursor = 7;
    Kbd_Delete();
    EXPECT_EQ(Text(7, 3), "bc_");
}

TEST_F(KeyActionTest, EditsOfProtectedCellsAreRefused)
{
    // The cursor is in the protected label, whose attribute is at 0. Both edits must lock before
    // they touch a cell or the modified flag.
    for (void (*action)() : {Kbd_EraseEOF, Kbd_Delete}) {
        Wnd.nKeyboardLock = kLockFree;
        PS.m_nCursor = 2;
        action();
        EXPECT_EQ(Wnd.nKeyboardLock, kLockProtected);
        EXPECT_EQ(Text(1, 5), "USER:");
        EXPECT_FALSE(Modified(0));
    }
}

TEST_F(KeyActionTest, InsertTogglesAndResetEndsIt)
{
    Kbd_Insert();
    EXPECT_TRUE(Wnd.bInsertMode);
    Kbd_Insert();
    EXPECT_FALSE(Wnd.bInsertMode);
    Kbd_Insert();
    Wnd.nKeyboardLock = kLockSystem;
    Kbd_Reset();
    EXPECT_FALSE(Wnd.bInsertMode);
    EXPECT_EQ(Wnd.nKeyboardLock, kLockFree);
    // Releasing a lock asks for one play step, so that keys waiting in the type-ahead ring can
    // run.
    EXPECT_EQ(sink.Steps(), 1);
    Kbd_Reset(); // not locked: no step is asked for
    EXPECT_EQ(sink.Steps(), 1);
}

TEST_F(KeyActionTest, EnterSendsTheModifiedFields)
{
    Put(7, "ab");
    // Put writes characters without marking the field, so the modified flag is set by hand; Enter
    // would otherwise leave the field out.
    PS.SetMDT(7);
    Put(20, "C");
    PS.SetMDT(20);
    PS.m_nCursor = 21;
    Kbd_Enter();
    ASSERT_EQ(Sent().size(), 1u);
    // AID, cursor 21 (40 D5), SBA 7 (40 C7) "ab", SBA 20 (40 D4) "C"
    EXPECT_EQ(Sent()[0], Bytes({0x7D, 0x40, 0xD5, 0x11, 0x40, 0xC7, 0x81, 0x82, 0x11, 0x40, 0xD4, 0xC3}));
    EXPECT_EQ(Wnd.nKeyboardLock, kLockSystem);
}

TEST_F(KeyActionTest, AidKeysSendTheirAids)
{
    struct Case {
        void (*action)();
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {Kbd_PF1, Bytes({0xF1, 0x40, 0xC7})},  {Kbd_PF9, Bytes({0xF9, 0x40, 0xC7})},
        {Kbd_PF10, Bytes({0x7A, 0x40, 0xC7})}, {Kbd_PF12, Bytes({0x7C, 0x40, 0xC7})},
        {Kbd_PF13, Bytes({0xC1, 0x40, 0xC7})}, {Kbd_PF21, Bytes({0xC9, 0x40, 0xC7})},
        {Kbd_PF22, Bytes({0x4A, 0x40, 0xC7})}, {Kbd_PF24, Bytes({0x4C, 0x40, 0xC7})},
        {Kbd_PA1, Bytes({0x6C})},              {Kbd_PA2, Bytes({0x6E})},
        {Kbd_PA3, Bytes({0x6B})},
    };
    for (const Case& c : cases) {
        Sent().clear();
        // The AID before this one locked the keyboard, so each case starts with it free.
        Wnd.nKeyboardLock = kLockFree;
        c.action();
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0], c.bytes);
        EXPECT_EQ(Wnd.nKeyboardLock, kLockSystem);
    }
}

TEST_F(KeyActionTest, ClearEmptiesTheScreenAndSendsClear)
{
    Wnd.bInsertMode = 1;
    PS.m_nCursor = 9;
    Kbd_Clear();
    EXPECT_EQ(Text(0, 40), std::string(40, '_'));
    EXPECT_EQ(PS.m_nCursor, 0u);
    EXPECT_FALSE(Wnd.bInsertMode);
    ASSERT_EQ(Sent().size(), 1u);
    // Like the PA keys, Clear sends its AID without a cursor address or fields.
    EXPECT_EQ(Sent()[0], Bytes({0x6D}));
    ASSERT_EQ(view.invalidations.size(), 1u);
}

TEST_F(KeyActionTest, ClearedScreenIsUnformattedAndTakesTyping)
{
    SetSessionState(SS_SSCP_LU); // no AID goes out, so the keyboard stays free
    Kbd_Clear();
    for (char c : std::string("LOGON"))
        EnterDataChar(static_cast<std::uint8_t>(c), false);
    EXPECT_EQ(Wnd.nKeyboardLock, kLockFree);
    EXPECT_EQ(Text(0, 6), "LOGON_");
    EXPECT_EQ(PS.m_nCursor, 5u);
    // Tab going to 0 shows that no field survived the clear.
    Kbd_Tab();
    EXPECT_EQ(PS.m_nCursor, 0u);
}

TEST_F(KeyActionTest, KeysOutsideAnLuLuSession)
{
    SetSessionState(SS_SSCP_LU);
    Kbd_Attention();
    EXPECT_EQ(session.attns, 0);
    // Attention needs an LU-LU session. It locks with its own reason and never reaches the
    // session.
    EXPECT_EQ(Wnd.nKeyboardLock, kLockNoSession);
    Wnd.nKeyboardLock = kLockFree;
    // The input starts two cells before the end of the screen, so the text runs from 38 and 39 on
    // to 0 and 1.
    session.m_nSSCPInputStart = 38;
    PS.m_pChars[38] = 'L';
    PS.m_pChars[39] = 'O';
    Kbd_Enter(); // SSCP-LU text from the input start, wrapping, nulls left out
    ASSERT_FALSE(Sent().empty());
    std::vector<std::uint8_t> sent = Sent().back();
    ASSERT_GE(sent.size(), 3u);
    // The text starts at the first byte: in this state no AID or cursor address goes in front.
    EXPECT_EQ(sent[0], 0xD3); // L
    EXPECT_EQ(sent[1], 0xD6); // O
    EXPECT_EQ(sent[2], 0xE4); // U of "USER:" after the null field attribute byte
    EXPECT_EQ(Wnd.nKeyboardLock, kLockSystem);
    EXPECT_EQ(session.m_nReadState, RS_DATA_SENT);
    Kbd_Clear();
    // The screen is empty and the cursor is at 0 again, so the input start must go back there too.
    EXPECT_EQ(session.m_nSSCPInputStart, 0u);
}

TEST_F(KeyActionTest, AttentionAndSysReqReachTheSession)
{
    Kbd_Attention();
    EXPECT_EQ(session.attns, 1);
    Kbd_SysReq();
    EXPECT_EQ(session.sysReqs, 1);
    // The connection kind decides the route: here SysReq goes out as data, and the session's
    // counter stays at 1.
    Wnd.nConnection = 0; // SNA: Read Modified with AID 70
    Kbd_SysReq();
    EXPECT_EQ(session.sysReqs, 1);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back()[0], 0x70);
}

TEST_F(KeyActionTest, ActionsHoldTheHostUpdateLockWhileTheyEditTheScreen)
{
    bool heldElsewhere = false;
    view.onMove = [&] {
        // The try must come from another thread, because a thread that already owns a mutex cannot
        // probe it in this way. The join makes the result ready before onMove returns.
        std::thread other([&] {
            bool got = Wnd.hHostUpdateMutex->try_lock();
            // A lock that was won is given back at once, or the next action would wait for it.
            if (got)
                Wnd.hHostUpdateMutex->unlock();
            heldElsewhere = !got;
        });
        other.join();
    };
    for (void (*action)() : {Kbd_Right, Kbd_Tab, Kbd_NewLine}) {
        // Cleared before each action, so the check fails both when the lock is free and when
        // onMove is never called.
        heldElsewhere = false;
        action();
        EXPECT_TRUE(heldElsewhere);
    }
    heldElsewhere = false;
    PS.m_nCursor = 7;
    EnterDataChar('a', false);
    EXPECT_TRUE(heldElsewhere);
}

} // namespace
