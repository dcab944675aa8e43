/*
 * Types strings into the fixture's screen and checks the cells and the records sent to the host.
 * SendKeyString runs names in angle brackets as keys when its flag is on, and HllapiSendKey turns
 * '@' codes into strokes for TypeKeyStrokes. The field under test starts at offset 7, and an empty
 * cell in it reads as "_".
 */
#include "automation/hllapi_keys.h"
#include "automation/key_strokes.h"

#include "../keyboard_actions/screen_fixture.h"

namespace {

using KeyStringTest = ScreenTest;

TEST_F(KeyStringTest, KeyNamesRunTheirActionAndCharactersAreTyped)
{
    SendKeyString("abc<enter>", true);
    EXPECT_EQ(Text(7, 3), "abc");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], 0x7D); // the Enter AID
}

TEST_F(KeyStringTest, UnknownAndOverlongNamesTypeNothing)
{
    SendKeyString("a<Nosuch>b<ABCDEFGHIJKLMNOPQRSTUVWXYZ>c<CapsLock>", true);
    EXPECT_EQ(Text(7, 4), "abc_");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyStringTest, KeyNamesOffTypeTheBracketsAsData)
{
    EXPECT_EQ(SendKeyString("<Enter>", false), 7);
    EXPECT_EQ(Text(7, 8), "<Enter>_");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyStringTest, ALessThanWithoutItsCloseIsACharacter)
{
    SendKeyString("a<b", true);
    EXPECT_EQ(Text(7, 4), "a<b_");
}

TEST_F(KeyStringTest, DataEntryCountsOnlyStoredCharacters)
{
    PS.m_nCursor = 13;
    EXPECT_EQ(SendKeyString("xyz", false), 2); // 13, 14 stored; 15 is the protected field
    EXPECT_EQ(Text(13, 2), "xy");
}

TEST_F(KeyStringTest, HllapiTextWithALessThanNeverRunsAKey)
{
    auto strokes = HllapiSendKey("<Enter>", '@');
    ASSERT_TRUE(strokes);
    TypeKeyStrokes(*strokes, false);
    EXPECT_EQ(Text(7, 7), "<Enter>");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(KeyStringTest, WithTypeAheadOnCharactersAndKeysKeepTheirOrder)
{
    // "@T" moves the cursor from the field at 7 to the one at 20. Run out of its turn, it would
    // leave "abcd" together in one field.
    Wnd.bTypeAhead = 1;
    auto strokes = HllapiSendKey("ab@Tcd", '@');
    ASSERT_TRUE(strokes);
    TypeKeyStrokes(*strokes, false);
    EXPECT_EQ(Text(7, 3), "ab_");
    EXPECT_EQ(Text(20, 3), "cd_");
    TypeAheadItem item;
    int remaining = 0;
    EXPECT_EQ(TakeTypeAhead(item, remaining), 0); // nothing left behind in the ring
}

} // namespace
