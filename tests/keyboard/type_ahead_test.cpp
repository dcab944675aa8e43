/*
 * Exercises the type-ahead ring through its reset, add and take calls, which all work on one
 * shared ring. Capacity is given in bytes and an item takes four, so the expected counts are size
 * / 4 with a ceiling of 250. Add returns 0 when it stores and 1 when it refuses; take returns 1
 * with an item and 0 when the ring is empty.
 */
#include "keyboard_fixture.h"

#include "terminal/type_ahead.h"

namespace {

using TypeAheadTest = KeyboardRecordTest;

TypeAheadItem Key(std::uint8_t code) { return {code, 0x10, 1, 0x1E, true}; }

// Codes follow the insertion count, so a later take can check the order. The bound of 1000 ends
// the loop even if the ring never refuses.
int Fill(int size)
{
    ResetTypeAhead(size);
    int stored = 0;
    while (AddTypeAhead(Key(static_cast<std::uint8_t>(stored))) == 0 && stored <= 1000)
        ++stored;
    return stored;
}

TEST_F(TypeAheadTest, LimitHoldsWholeItemsOnly)
{
    // 10 bytes hold two whole items and the other two bytes stay unused; zero and negative sizes
    // hold none.
    const std::pair<int, int> cases[] = {{12, 3}, {10, 2}, {1000, 250}, {1001, 250}, {5000, 250},
                                         {4, 1}, {3, 0}, {0, 0}, {-7, 0}};
    for (auto [size, items] : cases)
        EXPECT_EQ(Fill(size), items) << "BufferSize " << size;
}

TEST_F(TypeAheadTest, RingTakesKeysBeforeItsFirstReset)
{
    // Type-ahead switched on after a session started without it: the ring was never reset.
    int stored = 0;
    while (AddTypeAhead(Key(static_cast<std::uint8_t>(stored))) == 0 && stored <= 1000)
        ++stored;
    EXPECT_EQ(stored, 250);
}

TEST_F(TypeAheadTest, FullRingRefusesUntilOneIsTaken)
{
    EXPECT_EQ(Fill(12), 3);
    EXPECT_EQ(AddTypeAhead(Key(9)), 1);
    TypeAheadItem got;
    int remaining = -1;
    ASSERT_EQ(TakeTypeAhead(got, remaining), 1);
    EXPECT_EQ(got.nCode, 0);
    EXPECT_EQ(remaining, 2);
    EXPECT_EQ(AddTypeAhead(Key(9)), 0);
    EXPECT_EQ(AddTypeAhead(Key(10)), 1);
}

TEST_F(TypeAheadTest, ItemsComeBackInOrderAcrossTheWrap)
{
    ResetTypeAhead(10); // two items, so every third write wraps
    std::uint8_t next = 0, expected = 0;
    for (int round = 0; round < 5; ++round) {
        // 0x11D needs nine bits, so this item also shows that the flags are not cut to one byte.
        ASSERT_EQ(AddTypeAhead({next, 0xA0, 3, 0x11D, false}), 0);
        ++next;
        ASSERT_EQ(AddTypeAhead(Key(next)), 0);
        ++next;
        for (int i = 0; i < 2; ++i) {
            TypeAheadItem got;
            int remaining = 0;
            ASSERT_EQ(TakeTypeAhead(got, remaining), 1);
            EXPECT_EQ(got.nCode, expected);
            EXPECT_EQ(remaining, 1 - i);
            EXPECT_EQ(got.bIsKey, i == 1);
            EXPECT_EQ(got.nModifier, i == 0 ? 0xA0 : 0x10);
            EXPECT_EQ(got.nRepeat, i == 0 ? 3 : 1);
            EXPECT_EQ(got.nFlags, i == 0 ? 0x11D : 0x1E);
            ++expected;
        }
    }
    TypeAheadItem got;
    int remaining = 0;
    EXPECT_EQ(TakeTypeAhead(got, remaining), 0);
}

TEST_F(TypeAheadTest, ResetEmptiesTheRing)
{
    Fill(1000);
    ResetTypeAhead(8);
    // nLimit is in bytes, nCount in items.
    EXPECT_EQ(Wnd.TypeAhead.nLimit, 8);
    EXPECT_EQ(Wnd.TypeAhead.nCount, 0);
    TypeAheadItem got;
    int remaining = 0;
    EXPECT_EQ(TakeTypeAhead(got, remaining), 0);
    EXPECT_EQ(Fill(8), 2);
}

} // namespace
