/*
 * Feeds byte strings to the NVT interpreter and reads the outcome from the global presentation
 * space PS and session record Wnd. SetUp gives each test a blank 24 by 80 screen with the cursor
 * at cell 0. One Feed call stands for one received buffer, and that boundary matters: unfinished
 * sequences and the cursor carry over to the next buffer, while colour and intensity start again
 * from white. Several tests therefore depend on how their input is divided between calls.
 */
#include "host/nvt.h"

#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/ui_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Nvt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wnd and PS are global, so what an earlier test left is replaced first. ResetANSI comes
        // last because it blanks the screen at the size just set.
        Wnd = CWndData();
        PS.Resize(24, 80);
        ResetANSI();
    }
    static void Feed(const std::string& bytes)
    {
        Outbound_ANSI(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // Rows and columns count from 0 here but from 1 in the escape sequences, so ESC [12;40H is row
    // 11, column 39. The range is not clipped: a count running past column 79 reads on into the
    // next row.
    static std::string Row(std::uint32_t row, std::uint32_t from = 0, std::uint32_t count = 80)
    {
        return std::string(reinterpret_cast<const char*>(&PS.m_pChars[row * 80 + from]), count);
    }
    static std::uint32_t Cursor() { return PS.m_nCursor; }
    static std::uint32_t At(std::uint32_t row, std::uint32_t col) { return row * 80 + col; }
};

TEST_F(Nvt, ResetBlanksTheScreenInWhiteAndHomesTheCursor)
{
    Feed("xyz");
    ResetANSI();
    EXPECT_EQ(Row(0), std::string(80, ' '));
    EXPECT_EQ(Row(23), std::string(80, ' '));
    EXPECT_EQ(Cursor(), 0u);
    EXPECT_EQ(PS.m_pAttrs[0].nAttr & (ATTR_COLOR | ATTR_DEFAULT_COLOR), 7u);
}

TEST_F(Nvt, TextWrapsFromTheLastCellToTheFirst)
{
    // Cell 1918 is row 23, column 78 (23 * 80 + 78), which leaves room for two characters before
    // the wrap.
    PS.m_nCursor = 1918;
    Feed("abc");
    EXPECT_EQ(PS.m_pChars[1918], 'a');
    EXPECT_EQ(PS.m_pChars[1919], 'b');
    EXPECT_EQ(PS.m_pChars[0], 'c');
    EXPECT_EQ(Cursor(), 1u);
}

TEST_F(Nvt, LineFeedOnTheLastRowGoesToTheFirstWithoutScrolling)
{
    Feed("\x1b[24;5Htop");
    // Line feed keeps the column, so row 23, column 4 leads to row 0, column 4.
    Feed("\x1b[24;5H\n");
    EXPECT_EQ(Cursor(), At(0, 4));
    EXPECT_EQ(Row(23, 4, 3), "top") << "nothing scrolled";
}

struct CursorCase {
    const char* name;
    // A std::string rather than a pointer, because one case starts with a NUL byte and has to give
    // its length explicitly.
    std::string bytes;
    std::uint32_t row, col;
};

class NvtCursor : public Nvt, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(NvtCursor, Moves)
{
    // Starting away from the edges gives relative moves room in each direction and makes an
    // unwanted jump to 0 visible.
    Feed("\x1b[10;20H"); // start at row 9, column 19
    Feed(GetParam().bytes);
    EXPECT_EQ(Cursor(), At(GetParam().row, GetParam().col));
}

// Expected positions are absolute. Up 3 from row 9 gives row 6, and left 30 from column 19 stops
// at 0. Tab goes to the next multiple of 8, from 19 to 24, but stops at 79. ESC Y takes row and
// column as bytes offset by 0x20, so 0x22 0x25 is row 2, column 5. A control inside a sequence
// acts at once and the sequence goes on: the CR moves to column 0, then 2C to column 2. Literals
// such as "\x1b" "A" are split because the hex escape would otherwise swallow the A.
INSTANTIATE_TEST_SUITE_P(
    Table, NvtCursor,
    ::testing::Values(CursorCase{"Position", "\x1b[5;10H", 4, 9}, CursorCase{"Home", "\x1b[H", 0, 0},
                      CursorCase{"RowOnly", "\x1b[7H", 6, 0}, CursorCase{"PositionF", "\x1b[3;4f", 2, 3},
                      CursorCase{"Clamped", "\x1b[99;200H", 23, 79}, CursorCase{"Up", "\x1b[3A", 6, 19},
                      CursorCase{"DownDefault", "\x1b[B", 10, 19}, CursorCase{"Right", "\x1b[5C", 9, 24},
                      CursorCase{"RightA", "\x1b[2a", 9, 21}, CursorCase{"DownE", "\x1b[2e", 11, 19},
                      CursorCase{"Left", "\x1b[30D", 9, 0}, CursorCase{"NextLine", "\x1b[2E", 11, 0},
                      CursorCase{"PreviousLine", "\x1b[2F", 7, 0}, CursorCase{"Column", "\x1b[40G", 9, 39},
                      CursorCase{"ColumnNone", "\x1b[G", 9, 0}, CursorCase{"ColumnBacktick", "\x1b[3`", 9, 2},
                      CursorCase{"RowD", "\x1b[4d", 3, 19}, CursorCase{"RowDNone", "\x1b[d", 0, 19},
                      CursorCase{"Vt52Up", "\x1b" "A", 8, 19}, CursorCase{"Vt52Home", "\x1bH", 0, 0},
                      CursorCase{"Vt52Direct", "\x1bY\x22\x25", 2, 5}, CursorCase{"Tab", "\t", 9, 24},
                      CursorCase{"TabClamped", "\x1b[10;79H\t", 9, 79}, CursorCase{"CarriageReturn", "\r", 9, 0},
                      CursorCase{"Vt52NewLine", "\x1b" "E", 10, 0}, CursorCase{"Backspace", "\b", 9, 18},
                      CursorCase{"ControlInsideSequence", "\x1b[2\rC", 9, 2},
                      CursorCase{"BackspaceInsideSequenceStops", "\x1b[1;1H\x1b[\b1C", 0, 1},
                      CursorCase{"IgnoredBytes", std::string("\x00\x11\x13", 3), 9, 19}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Nvt, BackspaceFromTheFirstCellGoesToTheLast)
{
    // SetUp left the cursor at cell 0. The same byte inside an unfinished sequence stays at the
    // first cell instead, as the cursor table shows.
    Feed("\b");
    EXPECT_EQ(Cursor(), 1919u);
}

TEST_F(Nvt, SequenceSplitBetweenBuffersIsAssembled)
{
    // The breaks fall after ESC, between parameters and before the final letter, so the
    // interpreter must keep its state and the digits read so far. The ESC Y form is broken between
    // its two position bytes: 0x21 and 0x22 give row 1, column 2.
    Feed("\x1b");
    Feed("[5;");
    Feed("10");
    Feed("Hx");
    EXPECT_EQ(PS.m_pChars[At(4, 9)], 'x');
    Feed("\x1bY");
    Feed("\x21");
    Feed("\x22y");
    EXPECT_EQ(PS.m_pChars[At(1, 2)], 'y');
}

TEST_F(Nvt, EraseScreenBlanksEveryCellAndHomes)
{
    Feed("hello\x1b[12;40Hworld");
    Feed("\x1b[2J");
    EXPECT_EQ(Row(0), std::string(80, ' '));
    EXPECT_EQ(Row(11), std::string(80, ' '));
    EXPECT_EQ(Cursor(), 0u);
}

TEST_F(Nvt, EraseInDisplayAndLine)
{
    // Gives rows 0 to 2 a letter of their own, so that an erase reaching into a neighbouring row
    // shows. The reset is needed because the previous erase left blanks, and the cursor ends
    // inside row 1 with four cells to its left.
    auto fill = [] {
        ResetANSI();
        for (int r = 0; r < 3; ++r)
            Feed("\x1b[" + std::to_string(r + 1) + ";1H" + std::string(80, char('a' + r)));
        Feed("\x1b[2;5H"); // row 1, column 4
    };
    fill();
    Feed("\x1b[J");
    EXPECT_EQ(Row(1), "bbbb" + std::string(76, ' '));
    EXPECT_EQ(Row(2), std::string(80, ' '));
    fill();
    Feed("\x1b[1J");
    EXPECT_EQ(Row(0), std::string(80, ' '));
    EXPECT_EQ(Row(1), "    " + std::string(76, 'b')) << "the cursor cell stays";
    fill();
    Feed("\x1b[K");
    EXPECT_EQ(Row(1), "bbbb" + std::string(76, ' '));
    EXPECT_EQ(Row(2), std::string(80, 'c'));
    fill();
    // The line forms follow the emulator's own rules, not the ANSI ones: 1K gives the same row as
    // a plain K, and 2K leaves the row as it was. Code made to follow the standard would fail
    // here.
    Feed("\x1b[1K");
    EXPECT_EQ(Row(1), "bbbb" + std::string(76, ' ')) << "toward the end of the line";
    fill();
    Feed("\x1b[2K");
    EXPECT_EQ(Row(1), std::string(80, 'b')) << "the line is not erased";
    fill();
    Feed("\x1b[2;1H\x1b[K");
    EXPECT_EQ(Row(1), std::string(80, 'b')) << "nothing at column 0";
    fill();
    Feed("\x1bJ");
    EXPECT_EQ(Row(2), std::string(80, ' '));
}

TEST_F(Nvt, CarriageReturnLineFeedClearsTheRestOfTheLine)
{
    // The CR ends one buffer and the LF starts the next, so the pair must be recognised across the
    // boundary. Erasing starts at column 2, where the cursor stood before the CR, which keeps
    // "ab".
    Feed("abcdefgh\x1b[1;3H\r");
    Feed("\nx");
    EXPECT_EQ(Row(0, 0, 8), "ab      ");
    EXPECT_EQ(Cursor(), At(1, 1));
    EXPECT_EQ(PS.m_pChars[At(1, 0)], 'x');
    // The row holds "x" with the cursor at column 1, so the digits make "x12345" and the 5 after
    // the CR replaces the x.
    Feed("12345\r5");
    EXPECT_EQ(Row(1, 0, 6), "512345") << "a lone CR erases nothing";
}

TEST_F(Nvt, SaveAndRestoreCursorAndAttribute)
{
    // ESC 7 saves row 2, column 3 together with bold. The move and the attribute reset that follow
    // must both be undone by ESC 8, or the x lands elsewhere or loses 0x200.
    Feed("\x1b[3;4H\x1b[1m\x1b" "7\x1b[10;10H\x1b[0m\x1b" "8x");
    EXPECT_EQ(PS.m_pChars[At(2, 3)], 'x');
    EXPECT_EQ(PS.m_pAttrs[At(2, 3)].nAttr & ATTR_INTENSITY, 0x200u);
}

TEST_F(Nvt, BoldRedThenTheNextBufferStartsWhite)
{
    Feed("\x1b[1;31mR");
    const CellAttr red = PS.m_pAttrs[0];
    EXPECT_EQ(red.nAttr & ATTR_COLOR, 2u);
    EXPECT_EQ(red.nAttr & ATTR_DEFAULT_COLOR, 0u);
    EXPECT_EQ(red.nAttr & ATTR_INTENSITY, 0x200u);
    // A second Feed is a new buffer: the cursor goes on to cell 1, but red and bold are gone. The
    // whole attribute is compared, so a leftover bit fails too.
    Feed("W");
    EXPECT_EQ(PS.m_pAttrs[1].nAttr, 7u);
}

struct SgrCase {
    const char* name;
    const char* sequence;
    // Bits that must be on and bits that must be off; a bit in neither mask is not checked.
    std::uint32_t set, clear;
};

class NvtSgr : public Nvt, public ::testing::WithParamInterface<SgrCase> {};

TEST_P(NvtSgr, SetsTheCellAttribute)
{
    // The sequence and the x have to share one buffer, since a new buffer would start white and
    // lose the attribute under test.
    Feed(std::string(GetParam().sequence) + "x");
    const std::uint32_t a = PS.m_pAttrs[0].nAttr;
    EXPECT_EQ(a & GetParam().set, GetParam().set) << std::hex << a;
    EXPECT_EQ(a & GetParam().clear, 0u) << std::hex << a;
}

// The two masks together pin a colour: blue sets 1 and clears 0xE, leaving exactly 1 in the low
// four bits. Parameter 260 acts as 4, its low byte (260 - 256), hence underscore. After ESC [=3F,
// normal means colour 6 instead of 7, so the reset following red gives 6.
INSTANTIATE_TEST_SUITE_P(
    Table, NvtSgr,
    ::testing::Values(SgrCase{"Underscore", "\x1b[4m", ATTR_UNDERSCORE, ATTR_BLINK},
                      SgrCase{"Blink", "\x1b[5m", ATTR_BLINK, ATTR_UNDERSCORE},
                      SgrCase{"Reverse", "\x1b[7m", ATTR_REVERSE, 0},
                      SgrCase{"Faint", "\x1b[2m", 0x100, 0x200},
                      SgrCase{"OffAgain", "\x1b[4;5;7m\x1b[24;25;27m", 0, ATTR_UNDERSCORE | ATTR_BLINK | ATTR_REVERSE},
                      SgrCase{"Blue", "\x1b[34m", 1, ATTR_DEFAULT_COLOR | 0xE},
                      SgrCase{"Turquoise", "\x1b[36m", 5, ATTR_DEFAULT_COLOR | 0xA},
                      SgrCase{"BlackIsTheBaseColour", "\x1b[30m", ATTR_DEFAULT_COLOR, ATTR_COLOR},
                      SgrCase{"BackgroundIgnored", "\x1b[44m", 7, ATTR_DEFAULT_COLOR | 0x8},
                      SgrCase{"NoParametersIsNormal", "\x1b[1;4m\x1b[m", 7, ATTR_UNDERSCORE | 0x200},
                      SgrCase{"LowByteOfTheValue", "\x1b[260m", ATTR_UNDERSCORE, 0},
                      SgrCase{"DefaultForegroundForNormal", "\x1b[=3F\x1b[31m\x1b[0m", 6, ATTR_DEFAULT_COLOR | 0x1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Nvt, EndOfBufferUnlocksTheKeyboardAndCountsAReset)
{
    // Values other than the expected ones, so that an untouched field fails. One buffer must add
    // exactly one reset, from 2 to 3.
    Wnd.nKeyboardLock = 6;
    Wnd.nKeyboardResetsOccurred = 2;
    Wnd.bScreenBitmapValid = 1;
    Feed("ok");
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(Wnd.nKeyboardResetsOccurred, 3);
    EXPECT_EQ(Wnd.bScreenBitmapValid, 0);
}

TEST_F(Nvt, StoredUntranslatedIncludingFormControls)
{
    // Vertical tab and form feed take a cell like ordinary characters instead of moving the
    // cursor, and 0xE9 is stored as it came.
    Feed("\x0b\x0c\xe9");
    EXPECT_EQ(Row(0, 0, 3), "\x0b\x0c\xe9");
}

} // namespace
