/*
 * Loads small screens from text pictures and checks how cell addresses resolve to fields, how
 * attribute bytes turn into cell bits and back, and which colours a cell gets. test::Load writes
 * the cells and then calls UpdateFlags, so the field queries that follow see the new fields. A
 * field begins at its attribute cell and runs to the next one, round the end of the buffer, and
 * several expected addresses depend on that wrap. The colour and size tests also set the global
 * Wnd and the host session pointer, which outlive a single test.
 */
#include "host/presentation_space.h"

#include "core/wnd_data.h"
#include "host/host_session.h"
#include "terminal/color_scheme.h"
#include "host_fixture.h"

#include <gtest/gtest.h>

namespace {

class Screen : public ::testing::Test {
protected:
    // Gives 30 cells, addresses 0 to 29, ten to a row. UpdateFlags comes last because it has to
    // judge the cleared cells, not those from before.
    void SetUp() override
    {
        ps.Resize(3, 10);
        ps.Clear(false);
        ps.UpdateFlags();
    }
    CPresentationSpace ps;
};

TEST_F(Screen, UnformattedScreenAnswersForTheDefaultAttribute)
{
    std::uint32_t fa;
    EXPECT_FALSE(ps.FirstField(fa));
    EXPECT_FALSE(ps.FindFieldAttribute(5, fa));
    EXPECT_FALSE(ps.IsProtected(5));
    EXPECT_FALSE(ps.IsNumeric(5));
    EXPECT_TRUE(ps.IsDisplay(5));
    EXPECT_FALSE(ps.IsModified(5));
    // Without a field the queries fall back to this attribute, which explains the four answers
    // above: unprotected, not numeric, displayed and unmodified.
    EXPECT_EQ(ps.GetFieldAttr(5), CPresentationSpace::DefaultAttr());
    EXPECT_FALSE(ps.FirstModifiedField(fa));
}

TEST_F(Screen, SingleFieldWrapsRoundTheBuffer)
{
    test::Load(ps, "..........\n.....@....\n..........", {0x20});
    // 99 lies outside the screen, so a 15 can only have been written by the call.
    std::uint32_t fa = 99;
    EXPECT_TRUE(ps.FirstField(fa));
    EXPECT_EQ(fa, 15u);
    // The only field is its own successor: the search runs from 16 to 29, goes on at 0 and comes
    // back to 15.
    EXPECT_EQ(ps.NextField(15), 15u);
    EXPECT_EQ(ps.NextField(3), 15u);
    // 0 and 14 lie before the attribute but belong to its field all the same, as the data runs
    // from 16 to 29 and on from 0 to 14.
    for (std::uint32_t a : {0u, 14u, 16u, 29u}) {
        ASSERT_TRUE(ps.FindFieldAttribute(a, fa)) << a;
        EXPECT_EQ(fa, 15u) << a;
        EXPECT_TRUE(ps.IsProtected(a)) << a;
    }
    // 14 cells behind the attribute and 15 before it make 29; the attribute cell itself is not
    // counted.
    EXPECT_EQ(ps.GetFieldLength(15, true), 29u);
    EXPECT_EQ(ps.GetFieldLength(14, true), 0u); // no field attribute there
}

TEST_F(Screen, FieldWalksSkipEmptyFieldsUnlessAsked)
{
    // fields: 2 unprotected (empty, followed by 3), 3 unprotected, 6 protected, 12 unprotected numeric
    test::Load(ps, "..@@AB@xyz..@Q.R..........", {0x40, 0xC1, 0x60, 0x50});
    ps.m_pChars[4] = 'A';
    // The unprotected walks return the first data cell, not the attribute. Field 2 has no data
    // because 3 is an attribute too, so it is passed over and field 3 answers with 4. When empty
    // fields are asked for, the answer is 3, a cell that is itself an attribute.
    EXPECT_EQ(ps.NextUnprotectedField(0, false), 4u);
    EXPECT_EQ(ps.NextUnprotectedField(0, true), 3u);
    // Field 6 is protected (0x60 contains 0x20), so the walk goes on to attribute 12 and returns
    // 13.
    EXPECT_EQ(ps.NextUnprotectedField(5, false), 13u);
    EXPECT_EQ(ps.NextUnprotectedField(13, false), 4u); // wraps
    std::uint32_t first;
    EXPECT_TRUE(ps.FirstUnprotectedField(first));
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(ps.PreviousUnprotectedField(5), 4u);   // inside a field: its start
    EXPECT_EQ(ps.PreviousUnprotectedField(13), 4u);  // from a field's start: the previous one
    EXPECT_EQ(ps.PreviousUnprotectedField(4), 3u);   // the empty field before it
    EXPECT_EQ(ps.PreviousUnprotectedField(3), 13u);  // wraps backward
    // Address 8 lies in field 6, and the answer is the field before that one, given by its
    // attribute address.
    EXPECT_EQ(ps.PreviousField(8), 3u);
    EXPECT_EQ(ps.GetFieldLength(3, true), 2u);
    EXPECT_EQ(ps.GetFieldLength(12, false), 2u); // Q and R, not the nulls
    EXPECT_TRUE(ps.IsNumeric(14));
    EXPECT_TRUE(ps.IsProtected(8));

    // an unprotected field attribute on the last cell: its field starts at 0
    test::Load(ps, "AB@xyz" "......................." "@", {0x60, 0x40});
    EXPECT_TRUE(ps.FirstUnprotectedField(first));
    EXPECT_EQ(first, 0u);
}

TEST_F(Screen, ModifiedFieldWalkStopsAtTheFirstAgain)
{
    // The attributes land on 0, 3, 6 and 10, and all but 3 carry the modified bit 0x01. Field 10
    // is protected as well, which does not keep it out of the walk.
    test::Load(ps, "@ab@cd@ef.@gh.................", {0x01, 0x00, 0x01, 0x21});
    std::uint32_t first;
    ASSERT_TRUE(ps.FirstModifiedField(first));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(ps.NextModifiedField(0), 6u);
    EXPECT_EQ(ps.NextModifiedField(6), 10u);
    // Getting the first address again is the sign to stop; a loop that waited for a failure here
    // would never end.
    EXPECT_EQ(ps.NextModifiedField(10), 0u);
    // Any address inside a field will do: 8 belongs to field 6, so the walk from 0 now goes
    // straight to 10.
    ps.ResetMDT(8);
    EXPECT_EQ(ps.NextModifiedField(0), 10u);
    ps.SetMDT(4);
    EXPECT_TRUE(ps.IsModified(5));
    ps.ResetAllMDT();
    EXPECT_FALSE(ps.FirstModifiedField(first));
    EXPECT_EQ(ps.NextModifiedField(0), 3u); // none: the next field
}

TEST(FieldAttribute, ConvertsBothWays)
{
    struct Case {
        std::uint8_t fa;
        std::uint32_t bits;
        std::uint8_t back;
    };
    // The 0x0C bits are read as one two-bit code, not as two flags: 0x08 is intensified, 0x0C
    // non-display, and 0x04 gives no bit and so comes back as 0x00.
    const Case cases[] = {
        {0x00, 0, 0x00},
        {0x20, ATTR_PROTECTED, 0x20},
        {0x10, ATTR_NUMERIC, 0x10},
        {0x04, 0, 0x00},
        {0x08, ATTR_INTENSIFIED, 0x08},
        {0x0C, ATTR_NONDISPLAY, 0x0C},
        {0x01, ATTR_MDT, 0x01},
        {0xFD, ATTR_PROTECTED | ATTR_NUMERIC | ATTR_NONDISPLAY | ATTR_MDT, 0x3D}, // 0xC0 never comes back
    };
    for (const Case& c : cases) {
        // Starts with every convertible bit set, so the conversion must clear what the byte lacks.
        // Blink is not part of the byte and has to survive.
        CellAttr attr{ATTR_PROTECTED | ATTR_NUMERIC | ATTR_INTENSIFIED | ATTR_NONDISPLAY | ATTR_MDT | ATTR_BLINK, 0};
        CPresentationSpace::FieldAttributeToAttr(attr, c.fa);
        EXPECT_EQ(attr.nAttr & ~ATTR_BLINK, c.bits) << int(c.fa);
        EXPECT_TRUE(attr.nAttr & ATTR_BLINK);
        EXPECT_EQ(CPresentationSpace::AttrToFieldAttribute(attr), c.back) << int(c.fa);
    }
}

TEST(CellAttributes, HighlightColourAndCharacterSet)
{
    struct HighlightCase {
        std::uint8_t value;
        bool ok;
        std::uint32_t bits;
        std::uint8_t back;
    };
    const HighlightCase highlights[] = {
        {0x00, true, ATTR_DEFAULT_HIGHLIGHT, 0x00}, {0xF1, true, ATTR_BLINK, 0xF1},
        {0xF2, true, ATTR_REVERSE, 0xF2},           {0xF4, true, ATTR_UNDERSCORE, 0xF4},
        {0xF8, true, ATTR_INTENSIFIED, 0xF8},       {0xF3, false, 0, 0x00},
    };
    for (const HighlightCase& c : highlights) {
        // Three highlights are set beforehand to show that a new one replaces them. The refused
        // 0xF3 clears them too and leaves only the protection, without even the default flag.
        CellAttr attr{ATTR_UNDERSCORE | ATTR_REVERSE | ATTR_INTENSIFIED | ATTR_PROTECTED, 0};
        EXPECT_EQ(CPresentationSpace::SetHighlight(attr, c.value), c.ok);
        EXPECT_EQ(attr.nAttr, c.bits | ATTR_PROTECTED) << int(c.value);
        EXPECT_EQ(CPresentationSpace::GetHighlight(attr), c.back);
    }
    // One code cannot express two highlights, so blink wins over underscore.
    CellAttr both{ATTR_BLINK | ATTR_UNDERSCORE, 0};
    EXPECT_EQ(CPresentationSpace::GetHighlight(both), 0xF1);

    CellAttr attr = CPresentationSpace::DefaultAttr();
    EXPECT_TRUE(CPresentationSpace::SetColor(attr, 0xF2));
    EXPECT_EQ(CPresentationSpace::GetColor(attr), 0xF2);
    // Unlike a refused highlight, a refused colour leaves the old value in place.
    EXPECT_FALSE(CPresentationSpace::SetColor(attr, 0x42));
    EXPECT_EQ(CPresentationSpace::GetColor(attr), 0xF2);
    EXPECT_TRUE(CPresentationSpace::SetColor(attr, 0xF9));
    EXPECT_EQ(CPresentationSpace::GetColor(attr), 0xF9);
    EXPECT_TRUE(CPresentationSpace::SetColor(attr, 0x00));
    EXPECT_TRUE(attr.nAttr & ATTR_DEFAULT_COLOR);
    EXPECT_EQ(attr.nAttr & ATTR_COLOR, 0u);

    CPresentationSpace ps;
    // This one needs an object, because besides the cell it records the set in m_nCharSet of the
    // presentation space.
    ps.SetCharacterSet(attr, 0xF1);
    EXPECT_EQ(CPresentationSpace::GetCharacterSet(attr), 0xF1);
    EXPECT_EQ(ps.m_nCharSet, 0xF1);
}

TEST_F(Screen, ClearSetsEveryCellButKeepsTheFlags)
{
    test::Load(ps, "@ab", {0x20});
    ps.m_nCursor = 7;
    Wnd.bScreenBitmapValid = 1;
    ps.Clear(true);
    EXPECT_EQ(test::Dump(ps), "..........\n..........\n..........");
    EXPECT_EQ(ps.m_nCursor, 0u);
    EXPECT_EQ(Wnd.bScreenBitmapValid, 0);
    // Still true although no field attribute is left: after Clear the flag is stale until
    // UpdateFlags runs. The argument true is what makes the cleared cells protected.
    EXPECT_TRUE(ps.m_bFormatted);
    for (const CellAttr& attr : ps.m_pAttrs)
        EXPECT_EQ(attr.nAttr, ATTR_DEFAULT_COLOR | ATTR_DEFAULT_HIGHLIGHT | ATTR_PROTECTED);
}

TEST_F(Screen, ResizeChangesRowsColumnsAndBuffersTogether)
{
    // 29 is the last cell now but lies outside the new 10-cell screen, so Resize has to move the
    // cursor.
    ps.m_nCursor = 29;
    ASSERT_TRUE(ps.Resize(2, 5));
    EXPECT_EQ(ps.m_nSize, 10u);
    EXPECT_EQ(ps.m_pChars.size(), 10u);
    EXPECT_EQ(ps.m_pAttrs.size(), 10u);
    EXPECT_EQ(ps.m_nCursor, 0u);
    EXPECT_FALSE(ps.Resize(0, 80));
    EXPECT_FALSE(ps.Resize(200, 200)); // past 14-bit addressing
    // The product is 2^32, which is 0 in 32-bit arithmetic, so the size limit must hold without
    // relying on a 32-bit product. A refused size leaves the 2 by 5 screen as it was.
    EXPECT_FALSE(ps.Resize(0x10000, 0x10000));
    EXPECT_EQ(ps.m_nRows, 2u);
    EXPECT_EQ(ps.m_nCols, 5u);
    std::uint32_t row, col;
    ps.AddressToRowCol(7, row, col);
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(col, 2u);
}

TEST_F(Screen, ResetDisplaySizeTakesTheSessionSize)
{
    test::FakeSession session;
    session.m_nBasicRowSize = 24;
    session.m_nBasicColumnSize = 80;
    session.m_nAlternateRowSize = 27;
    session.m_nAlternateColumnSize = 132;
    ps.ResetDisplaySize(); // no session: nothing
    EXPECT_EQ(ps.m_nSize, 30u);
    SetHostSession(&session);
    session.m_bAlternateSize = 1;
    // 29 also fits the alternate screen of 27 * 132 = 3564 cells and is kept. The 3000 set later
    // is beyond the 1920 cells of 24 by 80 and is reset to 0.
    session.m_nSSCPInputStart = 29;
    ps.ResetDisplaySize();
    EXPECT_EQ(session.m_nSSCPInputStart, 29u);
    EXPECT_EQ(ps.m_nRows, 27u);
    EXPECT_EQ(ps.m_nCols, 132u);
    EXPECT_EQ(ps.m_pAttrs.size(), 27u * 132u);
    EXPECT_TRUE(ps.m_bRefitFont);
    session.m_bAlternateSize = 0;
    session.m_nSSCPInputStart = 3000;
    ps.ResetDisplaySize();
    EXPECT_EQ(ps.m_nSize, 1920u);
    EXPECT_EQ(session.m_nSSCPInputStart, 0u);
    session.m_nBasicRowSize = 0; // a broken size leaves the screen alone
    ps.ResetDisplaySize();
    EXPECT_EQ(ps.m_nSize, 1920u);
    // The session is a local object, so the global pointer must be dropped before it goes out of
    // scope.
    SetHostSession(nullptr);
}

TEST_F(Screen, TextOfFieldsAndRows)
{
    test::Load(ps, "@ab.c@xy.....@zz..........", {0x00, 0x20, 0x00});
    // The null between b and c is left out here, whereas CopyRowText below hands it over as a zero
    // byte.
    EXPECT_EQ(ps.GetFieldText(0), "abc");
    EXPECT_EQ(ps.GetFieldText(13), "zz"); // wraps to the end of the buffer
    EXPECT_FALSE(ps.GetFieldText(1));
    char row[12];
    ps.CopyRowText(0, 1, 4, row);
    EXPECT_EQ(std::string(row, 4), std::string("ab\0c", 4));
    // Starts at address 28, so only two of the ten cells asked for exist. Both are null, and the
    // "ab" of the first copy must be overwritten for the string to be empty.
    ps.CopyRowText(2, 8, 10, row); // cut at the end of the buffer
    EXPECT_EQ(std::string(row), "");
}

class Colours : public Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        // Foreground entry i holds 0x100 + i and its background 0x200 + i, so a resolved colour
        // tells which entry it came from.
        for (std::uint32_t i = 0; i < 17; ++i) {
            Wnd.ColorScheme.words[i] = 0x100 + i;
            Wnd.ColorScheme.words[17 + i] = 0x200 + i;
        }
        Wnd.ColorScheme.words[kBackground] = 0x999;
        Wnd.ColorScheme.words[kSingleBackground] = 0;
        Wnd.nBlink = 0;
    }
    CellAttr Field(std::uint8_t fa) const
    {
        CellAttr a = CPresentationSpace::DefaultAttr();
        a.nAttr |= ATTR_FIELD;
        CPresentationSpace::FieldAttributeToAttr(a, fa);
        return a;
    }
};

TEST_F(Colours, BaseEntriesByFieldAndExtendedColours)
{
    struct Case {
        std::uint8_t fa;
        std::uint8_t fieldColor, cellColor;
        std::uint32_t fg, bg;
    };
    // Protected fields start at entry 0 and unprotected ones at 4; numeric adds 2 and intensified
    // adds 1, so 0x18 gives 7. Colours from 0xF1 on start at entry 8, so 0xF7 gives 14, that is
    // 0x10E. The cell's colour beats the field's, 0xF0 falls back to the field's entry, and 0xF9
    // is a fixed pair outside the scheme.
    const Case cases[] = {
        {0x20, 0, 0, 0x100, 0x200}, {0x28, 0, 0, 0x101, 0x201}, {0x30, 0, 0, 0x102, 0x202},
        {0x38, 0, 0, 0x103, 0x203}, {0x00, 0, 0, 0x104, 0x204}, {0x08, 0, 0, 0x105, 0x205},
        {0x10, 0, 0, 0x106, 0x206}, {0x18, 0, 0, 0x107, 0x207},
        {0x00, 0xF1, 0, 0x108, 0x208}, {0x00, 0xF1, 0xF7, 0x10E, 0x20E}, {0x00, 0, 0xF2, 0x109, 0x209},
        {0x20, 0, 0xF0, 0x100, 0x200}, {0x00, 0, 0xF9, 0x00FF00, 0x000000},
    };
    for (const Case& c : cases) {
        CellAttr field = Field(c.fa), cell = CPresentationSpace::DefaultAttr();
        CPresentationSpace::SetColor(field, c.fieldColor);
        CPresentationSpace::SetColor(cell, c.cellColor);
        std::uint32_t fg, bg;
        ps.ResolveColors(field, cell, fg, bg);
        EXPECT_EQ(fg, c.fg) << int(c.fa) << " " << int(c.cellColor);
        EXPECT_EQ(bg, c.bg) << int(c.fa) << " " << int(c.cellColor);
    }
    // With this entry set, the background comes from kBackground whatever the field is; the
    // foreground is still looked up.
    Wnd.ColorScheme.words[kSingleBackground] = 1;
    std::uint32_t fg, bg;
    ps.ResolveColors(Field(0x20), CPresentationSpace::DefaultAttr(), fg, bg);
    EXPECT_EQ(bg, 0x999u);
    // 0x4711 exists only in the copy, which shows that this overload reads the table it is given
    // and not Wnd.
    ColorScheme other = Wnd.ColorScheme;
    other.words[kProtectedAlphaNormal] = 0x4711;
    ps.ResolveColors(Field(0x20), CPresentationSpace::DefaultAttr(), other.words.data(), fg, bg);
    EXPECT_EQ(fg, 0x4711u);
}

TEST_F(Colours, ReverseAndBlinkModes)
{
    CellAttr field = Field(0x20), cell = CPresentationSpace::DefaultAttr();
    CPresentationSpace::SetHighlight(field, 0xF2);
    std::uint32_t fg, bg;
    ps.ResolveColors(field, cell, fg, bg); // the field's reverse, the cell has default highlight
    EXPECT_EQ(fg, 0x200u);
    EXPECT_EQ(bg, 0x100u);

    struct Case {
        int mode;
        std::uint8_t phase;
        std::uint32_t fg, bg;
    };
    // In phase 0, mode 0 hides the text by drawing it in the background colour and mode 1 swaps
    // the pair; in phase 1 both look normal. Modes 2 and 3 leave the colours alone, and mode 4 is
    // swapped even in phase 1.
    const Case cases[] = {
        {0, 0, 0x200, 0x200}, {0, 1, 0x100, 0x200}, {1, 0, 0x200, 0x100}, {1, 1, 0x100, 0x200},
        {2, 0, 0x100, 0x200}, {3, 0, 0x100, 0x200}, {4, 1, 0x200, 0x100},
    };
    CPresentationSpace::SetHighlight(cell, 0xF1);
    // Drops the reverse set above, so a swap below can only come from blinking.
    field = Field(0x20);
    ps.m_bBlinkPresent = 1;
    for (const Case& c : cases) {
        Wnd.nBlink = static_cast<std::int16_t>(c.mode);
        ps.m_bBlinkPhase = c.phase;
        ps.ResolveColors(field, cell, fg, bg);
        EXPECT_EQ(fg, c.fg) << c.mode << " " << int(c.phase);
        EXPECT_EQ(bg, c.bg) << c.mode << " " << int(c.phase);
    }
    ps.m_bBlinkPresent = 0; // no blinking cell on the screen: blink is ignored
    Wnd.nBlink = 0;
    ps.m_bBlinkPhase = 0;
    ps.ResolveColors(field, cell, fg, bg);
    EXPECT_EQ(fg, 0x100u);
    Wnd.nBlink = 0;
}

TEST_F(Screen, UnderlineFromCellFieldOrBlinkMode)
{
    test::Load(ps, "@abc@def", {0x00, 0x00});
    CPresentationSpace::SetHighlight(ps.m_pAttrs[0], 0xF4);
    CPresentationSpace::SetHighlight(ps.m_pAttrs[6], 0xF1);
    EXPECT_TRUE(ps.IsUnderlined(1)); // from the field
    EXPECT_FALSE(ps.IsUnderlined(5));
    // In mode 2 a blinking cell is shown underlined instead, which is why the colours do not
    // change in that mode.
    Wnd.nBlink = 2;
    EXPECT_TRUE(ps.IsUnderlined(6));
    Wnd.nBlink = 0;
    EXPECT_FALSE(ps.IsUnderlined(6));
}

} // namespace
