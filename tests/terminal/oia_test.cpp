/*
 * Checks the operator information line: a model that turns session inputs into a row of character
 * cells, and the global update call built on it. An update takes a mask naming the parts to
 * redraw, leaves the others alone, and returns whether something worth reporting changed. Most
 * tests build a fresh model, update it and compare a slice of cells. The last one works on the
 * global record and model, so it has to put both back.
 */
#include "terminal/oia.h"

#include "core/wnd_data.h"

#include <gtest/gtest.h>

namespace {

// The cells are held in a local so that both iterators belong to the same object. The range is not
// checked, so column plus width must stay within the row.
std::string Row(const COiaModel& m, int column, int width)
{
    const auto cells = m.Cells();
    return std::string(cells.begin() + column, cells.begin() + column + width);
}

// Taking unsigned char allows values above 0x7F in the braces; a list of plain char would reject
// them as narrowing where char is signed.
std::string B(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(OiaModel, InhibitBytesForEachLockState)
{
    struct Case {
        int lock;
        std::string bytes; // the 11 cells from column 8
    };
    // The indicator takes seven cells, and the four after it must stay blank. States 5 and 6 give
    // the same cells, so the row alone cannot tell them apart.
    const Case cases[] = {
        {0, std::string(11, ' ')},
        {1, B({0x82, ' ', 0x88, 0x80, 0x89, ' ', ' '}) + "    "},
        {2, B({0x82, ' ', 0x80, ' ', 'N', 'U', 'M'}) + "    "},
        {3, B({0x82, ' ', '-', 'f', ' ', ' ', ' '}) + "    "},
        {4, B({0x82, ' ', 0x80, 0x89, ' ', ' ', ' '}) + "    "},
        {5, B({0x82, ' ', 0x83, ' ', ' ', ' ', ' '}) + "    "},
        {6, B({0x82, ' ', 0x83, ' ', ' ', ' ', ' '}) + "    "},
    };
    for (const Case& c : cases) {
        COiaModel m;
        OiaInputs in;
        in.keyboardLock = c.lock;
        m.Update(kOiaAll, in);
        EXPECT_EQ(Row(m, 8, 11), c.bytes) << c.lock;
    }
}

TEST(OiaModel, UnknownLockLeavesTheIndicatorAsItWas)
{
    COiaModel m;
    OiaInputs in;
    in.keyboardLock = 2;
    m.Update(OIA_INPUT_INHIBIT, in);
    // No text exists for this value. The previous indicator has to stay, neither blanked nor half
    // overwritten.
    in.keyboardLock = 9;
    m.Update(OIA_INPUT_INHIBIT, in);
    EXPECT_EQ(Row(m, 8, 7), InputInhibitText(2));
}

TEST(OiaModel, SessionOwnerBySessionState)
{
    struct Case {
        int connection;
        bool connected, active, nvt;
        int sessionState;
        std::string owner;
    };
    // The session state counts only while the session is active: row two has state 4 but still
    // shows "TN?". An active session shows that too for states 0 and 1, while a state without a
    // mark, such as 7, leaves the third cell blank. With nvt and a connection, the state is
    // ignored.
    const Case cases[] = {
        {1, false, false, false, 0, "T  "},
        {1, true, false, false, 4, "TN?"},
        {1, true, true, false, 0, "TN?"},
        {1, true, true, false, 1, "TN?"},
        {1, true, true, false, 2, B({'T', 'N', 0x81})},
        {1, true, true, false, 3, B({'T', 'N', 0x81})},
        {1, true, true, false, 4, B({'T', 'N', 0x8E})},
        {1, true, true, false, 7, "TN "},
        {1, true, true, true, 4, "NVT"},
        {1, false, false, true, 0, "T  "}, // NVT only while connected
        {0, false, false, false, 0, B({0x8C, ' ', ' '})},
        {0, true, true, false, 4, B({0x8C, 0x8B, 0x8E})},
        {2, true, true, false, 2, B({0x8C, 0x8B, 0x81})},
    };
    for (const Case& c : cases) {
        OiaInputs in;
        in.connection = c.connection;
        in.connected = c.connected;
        in.active = c.active;
        in.nvt = c.nvt;
        in.sessionState = c.sessionState;
        // A new model for each row, so that cells left by the previous row cannot hide a missing
        // write.
        COiaModel m;
        m.Update(kOiaAll, in);
        EXPECT_EQ(Row(m, 0, 3), c.owner) << c.connection << c.connected << c.sessionState;
    }
}

TEST(OiaModel, CursorPositionText)
{
    struct Case {
        int address, columns;
        const char* text;
    };
    // Address and result count from 0 and 1 respectively: 1919 / 80 is 23 with remainder 79,
    // giving "24/80". The row is padded on the left to two characters and the column on the right,
    // to two for 80 columns and to three for 132, so the field keeps its width.
    const Case cases[] = {
        {4, 80, " 1/5 "},   {0, 80, " 1/1 "},    {1919, 80, "24/80"}, {23 * 132 + 99, 132, "24/100"},
        {0, 132, " 1/1  "}, {131, 132, " 1/132"}, {25 * 132 + 9, 132, "26/10 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCursorPosition(c.address, c.columns), c.text) << c.address;
}

TEST(OiaModel, InsertAndCursorPartsPlacedByColumn)
{
    COiaModel m;
    OiaInputs in;
    in.insertMode = true;
    // One past the end of an 80-column row, hence row 2, column 2.
    in.cursorAddress = 81;
    m.Update(kOiaAll, in);
    EXPECT_EQ(Row(m, 52, 1), "^");
    EXPECT_EQ(Row(m, 74, 5), " 2/2 ");
    in.displaySession = false; // a printer shows neither
    m.Update(OIA_INSERT_MODE | OIA_CURSOR_POSITION, in);
    EXPECT_EQ(Row(m, 52, 1), " ");
    // Six cells are read, one more than the text written above, so the full width of the wider
    // format is checked as well.
    EXPECT_EQ(Row(m, 74, 6), "      ");
}

TEST(OiaModel, ChangesReportedForOwnerAndForTheEndOfASystemLock)
{
    COiaModel m;
    OiaInputs in;
    EXPECT_TRUE(m.Update(OIA_SESSION_OWNER, in)); // the first drawing counts as a change
    EXPECT_FALSE(m.Update(OIA_SESSION_OWNER, in));
    in.connected = in.active = true;
    in.sessionState = 4;
    EXPECT_TRUE(m.Update(OIA_SESSION_OWNER, in));

    // Setting a lock is not reported; leaving lock 5 for 0 is. The same step from lock 1 is not,
    // so the model has to remember which lock came before.
    in.keyboardLock = 5;
    EXPECT_FALSE(m.Update(OIA_INPUT_INHIBIT, in));
    in.keyboardLock = 0;
    EXPECT_TRUE(m.Update(OIA_INPUT_INHIBIT, in)); // Reset after the host lock
    in.keyboardLock = 1;
    EXPECT_FALSE(m.Update(OIA_INPUT_INHIBIT, in));
    in.keyboardLock = 0;
    EXPECT_FALSE(m.Update(OIA_INPUT_INHIBIT, in));
}

TEST(OiaModel, BlankLineClearsEverything)
{
    COiaModel m;
    OiaInputs in;
    in.keyboardLock = 3;
    m.Update(kOiaAll, in);
    // The inputs still carry lock 3, so blanking must not redraw any part from them.
    m.Update(OIA_BLANK_LINE, in);
    const auto cells = m.Cells();
    EXPECT_EQ(std::string(cells.begin(), cells.end()), std::string(kOiaColumns, ' '));
}

TEST(UpdateOia, RaisesTheProgrammingInterfaceFlagOnlyOnceWindowsExist)
{
    // Static so that the handler can use it without a capture. The initialiser runs only once, so
    // the next line resets the count for repeated runs.
    static int events = 0;
    events = 0;
    SetOiaHostEventHandler([] { ++events; });
    // The whole global record is saved because the test changes many of its fields. The checks
    // that follow are EXPECTs, which continue after a failure, so the restore at the end is
    // reached.
    CWndData saved = Wnd;
    Oia().Reset();
    Wnd.bHllapiOiaUpdated = 0;
    // Both notification flags are on from the start, so the missing font and windows are the only
    // reason for the first call to stay silent.
    Wnd.bHllapiNotify = Wnd.bHllapiAsyncNotify = 1;
    UpdateOIA(kOiaAll);
    EXPECT_EQ(Wnd.bHllapiOiaUpdated, 0); // no font, no window yet

    // Only the addresses matter, as non-null window handles. They are valid only inside this test,
    // another reason to restore Wnd before it returns.
    int frame = 0, view = 0;
    Wnd.hWnd = &frame;
    Wnd.hWndView = &view;
    Wnd.bOIAFontCreated = 1;
    UpdateOIA(kOiaAll);
    EXPECT_EQ(Wnd.bHllapiOiaUpdated, 1);
    EXPECT_EQ(events, 1);
    // Cleared by hand so that the next check shows whether this call raised it again.
    Wnd.bHllapiOiaUpdated = 0;
    UpdateOIA(OIA_SESSION_OWNER); // unchanged owner
    EXPECT_EQ(Wnd.bHllapiOiaUpdated, 0);
    EXPECT_EQ(events, 1);

    // The handler is removed so that later tests in the same process do not reach it.
    SetOiaHostEventHandler(nullptr);
    Oia().Reset();
    Wnd = saved;
}

} // namespace
