/*
 * Checks the status bytes that BuildCopyOiaData builds, in both of its code sets, for lock states,
 * connection states, a check number, insert mode and the cursor position. Each test fills an
 * OiaInputs and lists the bytes it expects to be set. ExpectBytes then compares the whole array.
 * The two tables turn displaySession off, as the cursor text would add bytes of its own.
 */
#include "automation/hllapi_oia.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Bytes = std::map<int, int>; // byte index -> value; every other byte of 1-102 is 0

// Builds the LU-LU baseline for the lock table, so that rows of the same code set differ in the
// lock alone.
OiaInputs Connected(int lock)
{
    OiaInputs in;
    in.connection = 1;
    in.connected = true;
    in.active = true;
    in.sessionState = 4;
    in.keyboardLock = lock;
    in.displaySession = false; // no cursor text: the table shows only what the lock writes
    return in;
}

// Byte 0 is 0x31 in every case, so the tables leave it out. Any other index missing from want must
// be 0, so a byte written to the wrong place fails just as a wrong value does.
void ExpectBytes(const std::array<std::uint8_t, kCopyOiaSize>& got, const Bytes& want, const std::string& what)
{
    EXPECT_EQ(got[0], 0x31) << what;
    for (int i = 1; i < static_cast<int>(kCopyOiaSize); ++i) {
        auto it = want.find(i);
        EXPECT_EQ(got[i], it == want.end() ? 0 : it->second) << what << " byte " << i;
    }
}

struct LockCase {
    int lock;
    bool oiaSet;
    Bytes bytes; // besides the LU-LU owner bytes 1-3 and group 81
};

TEST(CopyOia, LockStatesInBothCodeSets)
{
    const LockCase cases[] = {
        {0, false, {}},
        {0, true, {}},
        {1, true, {{9, 0xC6}, {11, 0xC8}, {12, 0xE4}, {13, 0xE2}, {90, 0x08}}},
        {1, false, {{9, 'X'}, {11, 0x1B}, {12, 0x01}, {13, 0x1A}, {90, 0x08}}},
        {2, true, {{9, 0xC6}, {11, 0xE4}, {13, 0xAD}, {14, 0xB4}, {15, 0xAC}}},
        {2, false, {{9, 'X'}, {11, 0x01}, {13, 'N'}, {14, 'U'}, {15, 'M'}}},
        {3, true, {{9, 0xC6}, {11, 0x31}, {12, 0x85}, {89, 0x10}}},
        {3, false, {{9, 'X'}, {11, '-'}, {12, 'f'}, {89, 0x10}}},
        {4, true, {{9, 0xC6}, {11, 0xE4}, {12, 0xE2}, {89, 0x08}}},
        {4, false, {{9, 'X'}, {11, 0x01}, {12, '>'}, {89, 0x08}}},
        {5, true, {{9, 0xC6}, {11, 0xC4}, {12, 0xC5}, {89, 0x40}}},
        {6, true, {{9, 0xC6}, {11, 0xC4}, {12, 0xC5}, {89, 0x40}}},
        {6, false, {{9, 'X'}, {11, '('}, {12, ')'}, {89, 0x40}}},
    };
    for (const LockCase& c : cases) {
        Bytes want = c.bytes;
        // The baseline's own bytes are added here instead of in each row. Lock 0 has an empty row,
        // so beyond byte 0 it may set just these four.
        want[1] = c.oiaSet ? 0xB3 : 'T';
        want[2] = c.oiaSet ? 0xAD : 'N';
        want[3] = c.oiaSet ? 0xCF : 0xDB;
        want[81] = 0x14;
        ExpectBytes(BuildCopyOiaData(Connected(c.lock), 0, c.oiaSet), want,
                    "lock " + std::to_string(c.lock) + (c.oiaSet ? " 3270" : " ascii"));
    }
}

struct ConnectionCase {
    const char* name;
    int connection;
    bool connected, active;
    int state;
    bool oiaSet;
    Bytes bytes;
};

TEST(CopyOia, ConnectionStates)
{
    // The bytes fill up in stages: byte 1 is set even when disconnected, bytes 2 and 3 need a
    // connection, and byte 81 an active one. Byte 81 then follows the state: 0x04 for 0, 0x0C for
    // 1, 0x24 for 2 and 3, 0x14 for 4.
    const ConnectionCase cases[] = {
        {"TN3270 disconnected", 1, false, false, 0, false, {{1, 'T'}}},
        {"TN3270 disconnected 3270", 1, false, false, 0, true, {{1, 0xB3}}},
        {"SNA disconnected", 0, false, false, 0, false, {{1, '4'}}},
        {"SNA connected, inactive", 0, true, false, 0, true, {{1, 0xF4}, {2, 0xCD}, {3, 0xF1}}},
        {"SNA connected, inactive ascii", 0, true, false, 0, false, {{1, '4'}, {2, 'B'}, {3, '?'}}},
        {"PU active", 1, true, true, 1, false, {{1, 'T'}, {2, 'N'}, {3, '?'}, {81, 0x0C}}},
        {"state 0 active", 1, true, true, 0, true, {{1, 0xB3}, {2, 0xAD}, {3, 0xF1}, {81, 0x04}}},
        {"LU active", 1, true, true, 2, true, {{1, 0xB3}, {2, 0xAD}, {3, 0xF0}, {81, 0x24}}},
        {"SSCP-LU", 1, true, true, 3, false, {{1, 'T'}, {2, 'N'}, {3, 0x02}, {81, 0x24}}},
        {"LU-LU", 1, true, true, 4, true, {{1, 0xB3}, {2, 0xAD}, {3, 0xCF}, {81, 0x14}}},
    };
    for (const ConnectionCase& c : cases) {
        OiaInputs in;
        in.connection = c.connection;
        in.connected = c.connected;
        in.active = c.active;
        in.sessionState = c.state;
        in.displaySession = false;
        ExpectBytes(BuildCopyOiaData(in, 0, c.oiaSet), c.bytes, c.name);
    }
}

TEST(CopyOia, CommCheckInsertAndCursor)
{
    OiaInputs in;
    in.connection = 1;
    in.insertMode = true;
    in.cursorAddress = 4; // row 1, column 5: " 1/5 "
    in.columns = 80;
    // The number 510 lands as three digits in bytes 25 to 27. In the 3270 set a digit is 0x20 plus
    // its value, so 5, 1, 0 become 0x25, 0x21, 0x20; the cursor's 1 and 5 in bytes 76 and 78
    // follow the same rule.
    ExpectBytes(BuildCopyOiaData(in, 510, true), {{1, 0xB3}, {21, 0xC1}, {22, 0xC0}, {23, 0xC2}, {24, 0xC3},
                                                  {25, 0x25}, {26, 0x21}, {27, 0x20}, {96, 0x80}, {52, 0xD0},
                                                  {87, 0x80}, {75, 0x10}, {76, 0x21}, {77, 0x14}, {78, 0x25},
                                                  {79, 0x10}},
                "3270");
    ExpectBytes(BuildCopyOiaData(in, 510, false), {{1, 'T'}, {21, 0x2D}, {22, 0x2B}, {23, 0x7A}, {24, 0x5F},
                                                   {25, '5'}, {26, '1'}, {27, '0'}, {96, 0x80}, {52, '^'},
                                                   {87, 0x80}, {75, ' '}, {76, '1'}, {77, '/'}, {78, '5'},
                                                   {79, ' '}},
                "ascii");
    in.insertMode = false;
    // Address 3135 is row 23, column 99 counted from zero, shown as 24/100. Those six characters
    // fill bytes 75 to 80 exactly, and byte 81 must stay 0 after them.
    in.cursorAddress = 23 * 132 + 99;
    in.columns = 132;
    const auto bytes = BuildCopyOiaData(in, 0, false);
    EXPECT_EQ(std::string(bytes.begin() + 75, bytes.begin() + 81), "24/100");
    EXPECT_EQ(bytes[81], 0);
}

} // namespace
