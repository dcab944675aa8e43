/*
 * Checks both directions of the clipboard, mostly on a screen of 4 rows by 10 columns. Copying
 * turns two addresses into a cell range and then into text, and cutting also blanks the
 * unprotected cells. Pasting plans a list of address and character writes, then applies them so
 * that the next Enter sends the changed fields. A locked keyboard stops cut and paste from
 * changing cells.
 */
#include "screen_fixture.h"

#include "terminal/clipboard_actions.h"
#include "terminal/key_actions.h"
#include "terminal/selection_text.h"

namespace {

using ClipboardTest = ScreenTest;

std::string Shown(const std::vector<PasteWrite>& writes)
{
    std::string s;
    for (const PasteWrite& w : writes)
        s += std::to_string(w.address) + ":" + static_cast<char>(w.ch) + " ";
    return s;
}

TEST(SelectionRange, CornersInAnyOrder)
{
    EXPECT_EQ(RangeOfAddresses(13, 1, 10), (CellRange{1, 0, 3, 1}));
    // Columns and rows are ordered separately: 3 is column 3 of row 0 and 11 is column 1 of row 1,
    // giving columns 1 to 3 and rows 0 to 1, both ends included.
    EXPECT_EQ(RangeOfAddresses(3, 11, 10), (CellRange{1, 0, 3, 1}));
    EXPECT_EQ(RangeOfAddresses(5, 5, 10), (CellRange{5, 0, 5, 0}));
}

TEST_F(ClipboardTest, SelectionTextByLayout)
{
    Field(19, 0x0C, "SECRET"); // unprotected non-display
    PS.UpdateFlags();
    Put(7, "ab");
    PS.m_pAttrs[8].nAttr |= ATTR_GE;
    struct Case {
        const char* name;
        CellRange range;
        SelectionLayout layout;
        std::string text;
    } cases[] = {
        {"3 by 2, each row ended by CR LF", {1, 0, 3, 1}, kLayoutClipboard, std::string("USE\r\n   \r\n")},
        {"a field attribute is a blank", {0, 0, 2, 0}, kLayoutClipboard, " US\r\n"},
        {"non-display cells are blanks", {0, 2, 3, 2}, kLayoutClipboard, "    \r\n"},
        {"graphic escape is a blank on the clipboard", {7, 0, 8, 0}, kLayoutClipboard, "a \r\n"},
        {"graphic escape is itself in print", {7, 0, 8, 0}, kLayoutPrint, std::string("       ab ")},
        {"print rows are full width", {1, 0, 2, 1}, kLayoutPrint, std::string(" US       ") + std::string(10, ' ')},
        {"a range past the screen is clipped", {8, 3, 20, 9}, kLayoutClipboard, "  \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionText(PS, c.range, c.layout), c.text) << c.name;
}

TEST_F(ClipboardTest, SelectionTextSizedForTheLargestScreen)
{
    ASSERT_TRUE(PS.Resize(27, 132));
    PS.Clear(false);
    std::vector<CellAttr> attrs;
    const std::string text = SelectionText(PS, {0, 0, 131, 26}, kLayoutClipboard, &attrs);
    // A row is 132 cells plus CR LF, so 134 bytes, and attrs has entries for the line-end bytes
    // too.
    EXPECT_EQ(text.size(), 27u * 134u);
    EXPECT_EQ(attrs.size(), text.size());
    EXPECT_EQ(text.substr(132, 2), "\r\n");
}

TEST_F(ClipboardTest, CutBlanksOnlyUnprotectedCells)
{
    Put(7, "abc");
    const std::string text = TakeSelectionText({0, 0, 9, 0}, true);
    EXPECT_EQ(text, " USER: abc\r\n");
    // The cut cells hold spaces, not the _ that Text gives for an empty cell; the label and the
    // attribute at 6 are unchanged.
    EXPECT_EQ(Text(0, 10), "_USER:_   ");
    EXPECT_TRUE(PS.IsFieldAttribute(6));
    EXPECT_TRUE(PS.IsModified(7));
    EXPECT_FALSE(PS.IsModified(2));
}

TEST_F(ClipboardTest, CutWithTheKeyboardLockedOnlyCopies)
{
    Put(7, "abc");
    Wnd.nKeyboardLock = kLockProtected;
    EXPECT_EQ(TakeSelectionText({7, 0, 9, 0}, true), "abc\r\n");
    EXPECT_EQ(Text(7, 3), "abc");
    EXPECT_FALSE(PS.IsModified(7));
}

TEST_F(ClipboardTest, PastePlans)
{
    // Unprotected fields start at 7, 20 and 30. A line end leaves the current field, so the write
    // after 8 is at 20 and not at 10, which is the next row of the same field. A refused x in the
    // numeric field still uses up cell 31, while control characters use no cell.
    struct Case {
        const char* name;
        std::uint32_t start;
        std::string text;
        std::string writes;
    } cases[] = {
        {"LF goes to the next unprotected field", 7, "ab\ncd", "7:a 8:b 20:c 21:d "},
        {"CR LF is one line end", 7, "ab\r\ncd", "7:a 8:b 20:c 21:d "},
        {"CR alone is a line end", 7, "ab\rcd", "7:a 8:b 20:c 21:d "},
        {"a protected field takes nothing", 2, "xyz", ""},
        {"a field attribute takes nothing", 6, "xyz", ""},
        {"control characters are never stored", 7, "a\x11\x1D\x05\x1B\x7F\x85\tb", "7:a 8:b "},
        {"a numeric field keeps numeric characters", 30, "1x2", "30:1 32:2 "},
        {"the end of a field drops the rest of the line", 7, "abcdefghij\nk", "7:a 8:b 9:c 10:d 11:e 12:f 13:g 14:h 20:k "},
        {"a line end that wraps to the top ends it", 30, "1\n2", "30:1 "},
        {"a null ends the text", 7, std::string("a\0b", 3), "7:a "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(PlanPaste(PS, c.start, c.text, Wnd.PcToHost)), c.writes) << c.name;
}

TEST_F(ClipboardTest, PastePlansOnAnUnformattedScreen)
{
    PS.Clear(false);
    PS.UpdateFlags();
    ASSERT_FALSE(PS.m_bFormatted);
    // Without fields the row is the limit: c and d do not fit after cell 9 and are dropped, and
    // the line end goes to column 0 of the next row.
    EXPECT_EQ(Shown(PlanPaste(PS, 8, "abcd\nxy", Wnd.PcToHost)), "8:a 9:b 10:x 11:y ");
    EXPECT_EQ(Shown(PlanPaste(PS, 38, "ab\ncd", Wnd.PcToHost)), "38:a 39:b ");
    EXPECT_EQ(Shown(PlanPaste(PS, 39, "abc", Wnd.PcToHost)), "39:a ");
}

TEST_F(ClipboardTest, PastedTwoLinesGoOutInTheReadModified)
{
    ASSERT_EQ(PasteText("ab\ncd"), 4u);
    EXPECT_EQ(PS.m_nCursor, 7u);
    Kbd_Enter();
    ASSERT_EQ(Sent().size(), 1u);
    // An address goes out as two 6-bit halves: 7 is 0 and 7, coded 40 C7; 20 is 0 and 20, coded 40
    // D4.
    const std::vector<std::uint8_t> expected{0x7D, 0x40, 0xC7, 0x11, 0x40, 0xC7, 0x81, 0x82,
                                             0x11, 0x40, 0xD4, 0x83, 0x84};
    EXPECT_EQ(Sent()[0], expected);
}

TEST_F(ClipboardTest, PasteWaitsForAFreeKeyboard)
{
    Wnd.nKeyboardLock = kLockSystem;
    EXPECT_EQ(PasteText("ab"), 0u);
    EXPECT_EQ(Text(7, 2), "__");
}

} // namespace
