/*
 * Checks what print screen takes from the presentation space and what it writes to its file.
 * PrintScreenRows gives each row's characters with underline, graphic and reverse flags,
 * PrintScreenText gives the file's form with plain substitutes, and PrintScreenToFile writes the
 * text or a marked part. The tests fill the shared PS cell by cell and set Wnd for file name and
 * append; the keyboard view and the selection source are global too, so each test that sets one
 * removes it again.
 */
#include "printer/print_screen.h"

#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "terminal/keyboard_view.h"
#include "tests/core/fake_ui_sink.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

class PrintScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test of the file that cannot be opened compares its message with the string table,
        // so the table has to be loaded first.
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd.strUserDir = dir.path().string();
        SetText(Wnd.szPrintScreenFileName, "screen.txt");
        Wnd.bPrintScreenAppend = 0;
        // Two rows of eight keep the expected text short. Cells are addressed in one run, so
        // address 12 is row 1, column 4.
        PS.Resize(2, 8);
        PS.Clear(false);
    }
    // PS outlives the test, so it goes back to the size of 24 by 80.
    void TearDown() override { PS.Resize(24, 80); }

    // Sets the character and both attribute values together, so leaving out the last two arguments
    // also clears what the cell had before.
    void Cell(std::uint32_t a, std::uint8_t c, std::uint32_t attr = 0, std::uint32_t set = 0)
    {
        PS.m_pChars[a] = c;
        PS.m_pAttrs[a] = CellAttr{attr, set};
    }

    TempDir dir;
    FakeUiSink sink;
};

// Row 0: a non-display field "PW" then a display field "OK"; row 1: graphic cells and a null.
TEST_F(PrintScreenTest, RowsEndInCrLfWithAttributesHiddenCellsAndNullsBlank)
{
    // The attribute cell takes up a position and prints as a blank, whatever character it holds.
    // Its non-display setting reaches P and W and stops at the next attribute in cell 3, so row 0
    // starts with four blanks.
    Cell(0, 'X', ATTR_FIELD | ATTR_NONDISPLAY);
    Cell(1, 'P');
    Cell(2, 'W');
    Cell(3, 'Y', ATTR_FIELD);
    Cell(4, 'O');
    Cell(5, 'K');
    Cell(6, 0);
    Cell(7, 'Z');
    Cell(8, 197, 0, 1);            // box corner of the graphic set
    Cell(9, 162, ATTR_GE);         // horizontal line through Graphic Escape
    Cell(10, 129, 0, 1);           // vertical line
    Cell(11, 65, 0, 1);            // a graphic code without substitute
    Cell(12, 'A');
    PS.m_bFormatted = 1;
    // Row 1 is one character short: code 65 of the graphic set has no substitute and writes
    // nothing, so the A of column 4 follows the bar directly. The empty cell 6 in row 0 does
    // print, as a blank.
    EXPECT_EQ(PrintScreenText(), "    OK Z\r\n" "+-|A   \r\n");
}

class MarkedView : public IKeyboardView {
public:
    std::optional<CellRange> MarkedRange() const override { return range; }
    // Left column, top row, right column, bottom row, with both ends included: columns 2 to 4 of
    // row 1, where the test has put k, l and m.
    CellRange range{2, 1, 4, 1};
};

// Each marked row is printed the screen's full width: blanks left and right of the
// rectangle, which keeps its columns.
TEST_F(PrintScreenTest, TheViewsMarkedRectangleIsPrintedInPlaceOfTheScreen)
{
    for (std::uint32_t a = 0; a < 16; ++a)
        Cell(a, static_cast<std::uint8_t>('a' + a));
    MarkedView view;
    SetKeyboardView(&view);
    ASSERT_TRUE(PrintScreenToFile());
    // Marked rows have CR LF between them but none after the last, unlike the whole screen, where
    // each row ends in one.
    EXPECT_EQ(dir.Read("screen.txt"), "  klm   ");
    view.range = CellRange{0, 0, 1, 1};
    ASSERT_TRUE(PrintScreenToFile());
    EXPECT_EQ(dir.Read("screen.txt"), "ab      \r\nij      ");
    EXPECT_EQ(PrintScreenText(), "abcdefgh\r\nijklmnop\r\n") << "the screen itself is unchanged";
    // The view is a local object, so it is taken out before it goes away; from then on the whole
    // screen is printed again.
    SetKeyboardView(nullptr);
    ASSERT_TRUE(PrintScreenToFile());
    EXPECT_EQ(dir.Read("screen.txt"), "abcdefgh\r\nijklmnop\r\n");
}

TEST_F(PrintScreenTest, FileIsStartedAnewOrAppended)
{
    Cell(12, 'A');
    ASSERT_TRUE(PrintScreenToFile());
    ASSERT_TRUE(PrintScreenToFile());
    EXPECT_EQ(dir.Read("screen.txt"), std::string(8, ' ') + "\r\n    A   \r\n");
    Wnd.bPrintScreenAppend = 1;
    ASSERT_TRUE(PrintScreenToFile());
    // One screen is 2 * (8 + 2) = 20 characters. The file started anew holds one, and the appended
    // copy makes it two.
    EXPECT_EQ(dir.Read("screen.txt").size(), 2u * 20u);
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(PrintScreenTest, LargestScreenGivesAllItsRowsAndColumns)
{
    PS.Resize(27, 132);
    PS.Clear(false);
    const std::string text = PrintScreenText();
    // Each row has 132 characters and its CR LF, 134 in all.
    ASSERT_EQ(text.size(), 27u * 134u);
    for (std::size_t row = 0; row < 27; ++row)
        EXPECT_EQ(text.substr(row * 134 + 132, 2), "\r\n") << row;
}

TEST_F(PrintScreenTest, FileThatCannotBeOpenedIsReported)
{
    // The folder does not exist, so the file cannot be created. The call returns false and shows
    // one message box, which the sink records.
    SetText(Wnd.szPrintScreenFileName, (dir.path() / "no-folder" / "screen.txt").string());
    EXPECT_FALSE(PrintScreenToFile());
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, LoadResString(61210).value_or("<missing>"));
}

TEST_F(PrintScreenTest, AMarkedSelectionGoesToTheFileAndAppendKeepsEachOneAfterTheOther)
{
    Cell(12, 'A');
    Wnd.bPrintScreenAppend = 1;
    // Rows from this source replace the screen. As no CR LF follows the last row, the second
    // selection starts right after "+D". A source that returns no value means nothing is marked,
    // and the whole screen is appended.
    SetPrintSelectionSource([] {
        return std::optional<std::vector<PrintedRow>>({{"AB", {false, false}}, {"+D", {false, true}}});
    });
    ASSERT_TRUE(PrintScreenToFile());
    ASSERT_TRUE(PrintScreenToFile());
    EXPECT_EQ(dir.Read("screen.txt"), "AB\r\n+D" "AB\r\n+D");
    SetPrintSelectionSource([] { return std::optional<std::vector<PrintedRow>>(); }); // nothing marked
    ASSERT_TRUE(PrintScreenToFile());
    SetPrintSelectionSource(nullptr);
    EXPECT_EQ(dir.Read("screen.txt"), "AB\r\n+D" "AB\r\n+D" + std::string(8, ' ') + "\r\n    A   \r\n");
}

// An underlined blank keeps its underline: an empty input field prints as its line.
TEST_F(PrintScreenTest, RowsKeepWhichCellsAreUnderlined)
{
    Cell(0, 'Y', ATTR_FIELD);
    Cell(1, 'U', ATTR_UNDERSCORE);
    Cell(2, 'V');
    Cell(3, ' ', ATTR_UNDERSCORE);
    // An empty cell prints as a blank but keeps its own underline, just as the typed blank before
    // it does.
    Cell(4, 0, ATTR_UNDERSCORE);
    const std::vector<PrintedRow> rows = PrintScreenRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, " UV     ");
    EXPECT_EQ(rows[0].underlined, std::vector<bool>({false, true, false, true, true, false, false, false}));
}

TEST(GraphicSubstitute, EachGraphicCodeWritesItsPlainCharacterOrNothing)
{
    // A zero marks a code without a substitute, for which nothing is written.
    std::string expected(256, '\0');
    for (int code : {113, 138})
        expected[std::size_t(code)] = '^';
    for (int code : {129, 131, 132, 133, 191})
        expected[std::size_t(code)] = '|';
    expected[130] = '=';
    expected[143] = '>';
    expected[159] = '<';
    expected[162] = '-';
    expected[163] = '*';
    for (int code : {196, 197, 198, 199, 211, 212, 213, 214, 215})
        expected[std::size_t(code)] = '+';
    for (int code = 0; code < 256; ++code) {
        // The string starts with an x, which shows that the substitute is added at the end and
        // that a code without one leaves the text unchanged.
        std::string file = "x";
        WriteGraphicSubstitute(file, std::uint8_t(code));
        EXPECT_EQ(file, expected[std::size_t(code)] ? std::string("x") + expected[std::size_t(code)] : "x") << code;
    }
}

// The printer gets the graphic codes themselves, one per cell, with their reverse video.
TEST_F(PrintScreenTest, RowsKeepGraphicCellsAsTheirCodesWithReverseVideo)
{
    Cell(0, 197, 0, 1);
    Cell(1, 65, ATTR_REVERSE, 1);
    Cell(2, 'R', ATTR_REVERSE);
    // An attribute cell stays a blank here even though it carries a graphic code: it is not
    // flagged as graphic, so the printer draws no corner for it.
    Cell(3, 197, ATTR_FIELD, 1);
    const std::vector<PrintedRow> rows = PrintScreenRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, std::string("\xC5" "AR     "));
    EXPECT_EQ(rows[0].graphic, std::vector<bool>({true, true, false, false, false, false, false, false}));
    EXPECT_EQ(rows[0].reverse, std::vector<bool>({false, true, true, false, false, false, false, false}));
    // Code 65 drops out of the file text, so R moves up next to the plus sign: two characters,
    // five blanks and CR LF make nine.
    EXPECT_EQ(PrintScreenText().substr(0, 9), "+R     \r\n") << "the file gets the substitutes";
}

} // namespace
