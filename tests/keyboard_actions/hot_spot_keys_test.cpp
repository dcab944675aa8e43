/*
 * Runs a string of letters and bracketed key names as if typed, pausing when a key locks the
 * keyboard. Start and continue return true while keys still wait, and the rest is kept between
 * calls until it is continued or cancelled.
 */
#include "screen_fixture.h"

#include "terminal/hot_spot_run.h"
#include "terminal/key_actions.h"

namespace {

using HotSpotKeysTest = ScreenTest;

TEST_F(HotSpotKeysTest, TypesTheLettersThenPressesEnter)
{
    EXPECT_FALSE(StartHotSpotKeys("LOGON<Enter>"));
    EXPECT_EQ(Text(7, 5), "LOGON");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], AID_ENTER);
}

TEST_F(HotSpotKeysTest, WaitsForTheKeyboardBetweenAids)
{
    EXPECT_TRUE(StartHotSpotKeys("<Enter>AB<Pf3>"));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_TRUE(ContinueHotSpotKeys()); // still locked: nothing more
    EXPECT_EQ(Sent().size(), 1u);
    Wnd.nKeyboardLock = kLockFree; // the host's keyboard restore
    session.m_nReadState = RS_NONE;
    // The cursor must be in an unprotected field again, or A and B would be refused.
    PS.m_nCursor = 7;
    EXPECT_FALSE(ContinueHotSpotKeys());
    EXPECT_EQ(Text(7, 2), "AB");
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1][0], 0xF3);
}

TEST_F(HotSpotKeysTest, CancelDropsWhatWaits)
{
    EXPECT_TRUE(StartHotSpotKeys("<Enter>AB"));
    CancelHotSpotKeys();
    Wnd.nKeyboardLock = kLockFree;
    EXPECT_FALSE(ContinueHotSpotKeys());
    EXPECT_EQ(Text(7, 2), "__");
}

} // namespace
