/*
 * Runs host records through the 3270 interpreter and checks what they leave behind: cells,
 * attributes, cursor, sense code, keyboard lock, UI messages and the answer sent back. Run hands a
 * record to Outbound_3270 and then calls AnswerPendingRead, because a read command only marks what
 * is wanted and the answer goes out in the second step. The table kGolden covers single records on
 * a tiny screen; the tests after it cover session states, records that build on one another, hooks
 * and printer sessions on 24 x 80. The tests share the fixture's ps, session, Wnd, sink and hooks,
 * so whatever one record changes is there for the next.
 */
#include "host/inbound_3270.h"
#include "terminal/messages.h"

#include "host_fixture.h"

#include <thread>

namespace {

using test::Hex;

// One record on a 3 x 10 screen (alternate size 4 x 12), CCSID 37, keyboard locked by
// the AID that the host answers; then the pending read is answered as the transport does.
struct Golden {
    const char* name;
    const char* before; // screen dump, rows joined
    // One attribute byte for each '@' in before, in order.
    std::vector<std::uint8_t> fields;
    std::uint32_t cursorBefore;
    // A write record starts with the command and a write control character, whose bit 0x02
    // restores the keyboard and 0x01 resets the modified flags. Orders and EBCDIC text follow.
    const char* record;
    // In the dump '@' is a field attribute, '.' a null and '?' a cell that keeps a host code from
    // GE or another character set.
    const char* after;
    // Entries read cell:attribute, with /h for highlight, /c for colour, /s for character set and
    // /g for GE. Nothing after the colon means a character cell with attributes of its own. Only
    // the low six bits of the attribute are shown, so 1D 60 gives 20 and 1D E8 gives 28.
    const char* attrs;
    std::uint32_t cursor;
    // A sense code does not by itself end the record. An address outside the buffer stops it, with
    // the lock still 6 and no repaint, but a refused colour or an MF where no field is lets the
    // rest run, restore included.
    std::uint32_t sense;
    const char* sent;
    std::int32_t lock;
    bool repaint;
};

const char* const kBlank = ".........." ".........." "..........";
// The three fields start at cells 0, 5 and 10, and the last runs on to the end of the buffer,
// since no attribute follows it.
const char* const kForm = "@abcd@wxyz" "@hello...." "..........";           // 0 unprot, 5 prot, 10 unprot
const std::vector<std::uint8_t> kFormFields = {0x00, 0x20, 0x00};
// The same attributes with the modified bit set on the two unprotected fields, for records that
// reset or read it.
const std::vector<std::uint8_t> kModifiedForm = {0x01, 0x20, 0x01};

// Addresses in the records are mostly of the graphic kind: 40 D4 is cell 20. In "PT past the last
// field" A goes to cell 12, PT nulls 13 to 29 and wraps to 0, and B then overwrites the attribute
// there, so the field at 0 is gone. In "EUA erases unprotected cells only" the range is 2 to 19:
// cells 2 to 4 and 11 to 19 become null, while the protected field and the attributes stay,
// modified bits included.
const Golden kGolden[] = {
    // Erase/Write and Write
    {"EW unformatted text", "XXXXXXXXXX" "XXXXXXXXXX" "XXXXXXXXXX", {}, 7, "F5 C3 C1 C2 C3",
     "ABC......." ".........." "..........", "", 0, 0, "", 0, true},
    {"EW text wraps the row", kBlank, {}, 0, "F5 C2 C1 C2 C3 C4 C5 C6 C7 C8 C9 D1 D2 D3",
     "ABCDEFGHIJ" "KL........" "..........", "", 0, 0, "", 0, true},
    {"EW NL and CR move to the next row, LF is skipped", kBlank, {}, 0, "F5 C2 C1 15 C2 0D C3 25 C4",
     "A........." "B........." "CD........", "", 0, 0, "", 0, true},
    {"NL on the last row wraps to 0", kBlank, {}, 0, "F1 C2 11 40 D4 C1 15 C2",
     "B........." ".........." "A.........", "", 0, 0, "", 0, true},
    {"Write without SBA starts at the cursor", kBlank, {}, 12, "F1 C2 C1 C2",
     ".........." "..AB......" "..........", "", 12, 0, "", 0, true},
    {"Write without keyboard restore", kBlank, {}, 0, "F1 C0 C1",
     "A........." ".........." "..........", "", 0, 0, "", 6, true},
    {"empty Write still restores the keyboard", kBlank, {}, 0, "F1 C2",
     kBlank, "", 0, 0, "", 0, true},
    {"WCC reset MDT", kForm, kModifiedForm, 0, "F1 C3",
     kForm, "0:00 5:20 10:00", 0, 0, "", 0, true},
    // SBA
    {"SBA 12-bit", kBlank, {}, 0, "F1 C2 11 40 C5 C1",
     ".....A...." ".........." "..........", "", 0, 0, "", 0, true},
    {"SBA 14-bit", kBlank, {}, 0, "F1 C2 11 00 14 C1",
     ".........." ".........." "A.........", "", 0, 0, "", 0, true},
    {"SBA to the buffer size ends the Write", kBlank, {}, 0, "F1 C2 C1 11 40 5E C2",
     "A........." ".........." "..........", "", 0, 0x1005, "", 6, false},
    {"SBA 14-bit past the buffer", kBlank, {}, 0, "F1 C2 11 3F FF C1", kBlank, "", 0, 0x1005, "", 6, false},
    {"SBA cut off by the record end", kBlank, {}, 0, "F1 C2 C1 11 40", "A........." ".........." "..........",
     "", 0, 0, "", 0, true},
    // SF, SFE, MF
    {"SF", kBlank, {}, 0, "F5 C3 1D 60 C1 C2 11 40 C5 1D 40 C3",
     "@AB..@C..." ".........." "..........", "0:20 5:00", 0, 0, "", 0, true},
    {"SF intensified, non-display, numeric", kBlank, {}, 0, "F5 C3 1D E8 11 40 C5 1D 4C 11 40 4A 1D 50",
     "@....@...." "@........." "..........", "0:28 5:0C 10:10", 0, 0, "", 0, true},
    {"SFE with highlight and colour", kBlank, {}, 0, "F5 C3 29 03 C0 60 41 F2 42 F4 C1",
     "@A........" ".........." "..........", "0:20/hF2/cF4", 0, 0, "", 0, true},
    {"SFE intensified field keeps its intensity beside a highlight", kBlank, {}, 0,
     "F5 C3 29 02 C0 E8 41 00 11 40 C5 29 02 41 F4 C0 F8 11 40 4A 29 02 C0 60 41 F8",
     "@....@...." "@........." "..........", "0:28 5:38/hF4 10:28", 0, 0, "", 0, true},
    {"SFE refused colour", kBlank, {}, 0, "F5 C3 29 02 C0 60 42 05 C1",
     "@A........" ".........." "..........", "0:20", 0, 0x1003, "", 0, true},
    {"SFE unknown type", kBlank, {}, 0, "F5 C3 29 02 45 00 C0 40 C1",
     "@A........" ".........." "..........", "0:00", 0, 0x1003, "", 0, true},
    {"SFE without C0 on a formatted screen is protected", kForm, kFormFields, 0, "F5 C3 29 01 41 F1",
     "@........." ".........." "..........", "0:20/hF1", 0, 0, "", 0, true},
    {"SFE without C0 on an unformatted screen is not", kBlank, {}, 0, "F5 C3 29 01 41 F1",
     "@........." ".........." "..........", "0:00/hF1", 0, 0, "", 0, true},
    {"SFE character set", kBlank, {}, 0, "F5 C3 29 02 C0 40 43 F1 C1",
     "@?........" ".........." "..........", "0:00/sF1 1:/sF1", 0, 0, "", 0, true},
    {"a new field starts in the base set", kBlank, {}, 0, "F5 C3 29 02 C0 40 43 F1 C1 1D 40 C1 29 01 C0 40 C2",
     "@?@A@B...." ".........." "..........", "0:00/sF1 1:/sF1 2:00 4:00", 0, 0, "", 0, true},
    {"RA in the next field is in the base set", kBlank, {}, 0, "F5 C3 29 02 C0 40 43 F1 C1 1D 40 3C 40 C5 C2",
     "@?@BB....." ".........." "..........", "0:00/sF1 1:/sF1 2:00", 0, 0, "", 0, true},
    {"SA character set outlasts a field start", kBlank, {}, 0, "F5 C3 28 43 F1 1D 40 C1 29 02 C0 40 43 F2 C1 1D 40 C1",
     "@?@?@?...." ".........." "..........", "0:00 1:/sF1 2:00/sF2 3:/sF2 4:00 5:/sF1", 0, 0, "", 0, true},
    {"SFE pairs cut off", kBlank, {}, 0, "F5 C3 29 03 C0 60 41", "@........." ".........." "..........", "0:20", 0, 0, "", 0, true},
    {"MF", kForm, kFormFields, 0, "F1 C2 2C 02 41 F4 C0 E1",
     kForm, "0:21/hF4 5:20 10:00", 0, 0, "", 0, true},
    {"MF where no field is", kForm, kFormFields, 0, "F1 C2 11 40 C1 2C 01 41 F4 C1",
     "@aAcd@wxyz" "@hello...." "..........", "0:00 5:20 10:00", 0, 0x1005, "", 0, true},
    {"MF refused colour", kForm, kFormFields, 0, "F1 C2 2C 01 42 33",
     kForm, "0:00 5:20 10:00", 0, 0x1003, "", 0, true},
    // SA
    {"SA colour then reset", kBlank, {}, 0, "F5 C3 28 42 F2 C1 28 00 00 C2",
     "AB........" ".........." "..........", "0:/cF2", 0, 0, "", 0, true},
    {"SA highlight and a refused colour", kBlank, {}, 0, "F5 C3 28 41 F4 28 42 01 C1",
     "A........." ".........." "..........", "0:/hF4", 0, 0, "", 0, true},
    {"SA unknown type", kBlank, {}, 0, "F5 C3 28 45 00 C1",
     "A........." ".........." "..........", "", 0, 0x1003, "", 0, true},
    {"SA character set keeps host codes", kBlank, {}, 0, "F5 C3 28 43 F1 C1 28 00 00 C1",
     "?A........" ".........." "..........", "0:/sF1", 0, 0, "", 0, true},
    // IC, PT
    {"IC", kBlank, {}, 0, "F1 C2 11 40 C5 13 C1",
     ".....A...." ".........." "..........", "", 5, 0, "", 0, true},
    {"PT after SBA moves without filling", kForm, kFormFields, 0, "F1 C2 11 40 C1 05 C1",
     "@abcd@wxyz" "@Aello...." "..........", "0:00 5:20 10:00", 0, 0, "", 0, true},
    {"PT after data nulls the rest of the field", kForm, kFormFields, 0, "F1 C2 11 40 C1 C1 05 C2",
     "@A...@wxyz" "@Bello...." "..........", "0:00 5:20 10:00", 0, 0, "", 0, true},
    {"PT on an unprotected field attribute", kForm, kFormFields, 0, "F1 C2 11 40 4A 05 C1",
     "@abcd@wxyz" "@Aello...." "..........", "0:00 5:20 10:00", 0, 0, "", 0, true},
    {"PT past the last field wraps to 0 and fills", kForm, kFormFields, 0, "F1 C2 11 40 4C C1 05 C2",
     "Babcd@wxyz" "@hA......." "..........", "5:20 10:00", 0, 0, "", 0, true},
    // RA, EUA, GE
    {"RA", kBlank, {}, 0, "F5 C3 3C 40 C5 C1",
     "AAAAA....." ".........." "..........", "", 0, 0, "", 0, true},
    {"RA to the current address fills everything", kBlank, {}, 0, "F1 C2 11 40 C3 3C 40 C3 C2",
     "BBBBBBBBBB" "BBBBBBBBBB" "BBBBBBBBBB", "", 0, 0, "", 0, true},
    {"RA wraps", kBlank, {}, 0, "F1 C2 11 40 D9 3C 40 C2 C2",
     "BB........" ".........." ".....BBBBB", "", 0, 0, "", 0, true},
    {"RA with GE", kBlank, {}, 0, "F5 C3 3C 40 C2 08 AD C1",
     "??A......." ".........." "..........", "0:/g 1:/g", 0, 0, "", 0, true},
    {"RA invalid stop address", kBlank, {}, 0, "F1 C2 C1 3C 40 5E C2", "A........." ".........." "..........",
     "", 0, 0x1005, "", 6, false},
    {"RA cut off", kBlank, {}, 0, "F1 C2 C1 3C 40 C5", "A........." ".........." "..........", "", 0, 0, "", 0, true},
    {"EUA erases unprotected cells only", kForm, kModifiedForm, 0, "F1 C2 11 40 C2 12 40 D4",
     "@a...@wxyz" "@........." "..........", "0:01 5:20 10:01", 0, 0, "", 0, true},
    {"EUA invalid stop address", kForm, kFormFields, 0, "F1 C2 12 3F 00", kForm, "0:00 5:20 10:00", 0, 0x1005, "", 6,
     false},
    {"GE", kBlank, {}, 0, "F5 C3 08 AD C1", "?A........" ".........." "..........", "0:/g", 0, 0, "", 0, true},
    {"GE cut off", kBlank, {}, 0, "F5 C3 C1 08", "A........." ".........." "..........", "", 0, 0, "", 0, true},
    // Erase All Unprotected
    {"EAU nulls unprotected fields, resets MDTs, unlocks", kForm, kModifiedForm, 17, "6F",
     "@....@wxyz" "@........." "..........", "0:00 5:20 10:00", 1, 0, "", 0, true},
    {"EAU on an unformatted screen clears it", "ABC", {}, 2, "6F", kBlank, "", 0, 0, "", 0, true},
    {"EAU of a field that wraps from the last cell", "abcd@wxyzq" "rstuvwxyzq" "ABCDEFGHI@", {0x20, 0x01}, 17, "6F",
     "....@wxyzq" "rstuvwxyzq" "ABCDEFGHI@", "4:20 29:00", 0, 0, "", 0, true},
    {"EAU TN short code", kForm, kModifiedForm, 17, "0F",
     "@....@wxyz" "@........." "..........", "0:00 5:20 10:00", 1, 0, "", 0, true},
    // Reads
    {"Read Modified", kForm, kModifiedForm, 3, "F6",
     kForm, "0:01 5:20 10:01", 3, 0, "7D 40 C3 11 40 C1 81 82 83 84 11 40 4B 88 85 93 93 96", 6, false},
    {"Read Modified All", kForm, kModifiedForm, 3, "6E",
     kForm, "0:01 5:20 10:01", 3, 0, "7D 40 C3 11 40 C1 81 82 83 84 11 40 4B 88 85 93 93 96", 6, false},
    {"Read Buffer", "@ab", {0x20}, 1, "F2",
     "@ab......." ".........." "..........", "0:20",
     1, 0, "7D 40 C1 1D 20 81 82 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 6,
     false},
    {"TN short Read Modified", "@a", {0x01}, 0, "06", "@a........" ".........." "..........", "0:01", 0, 0,
     "7D 40 40 11 40 C1 81", 6, false},
    // Commands
    {"TN short Erase/Write", kForm, kFormFields, 5, "05 C3 C1", "A........." ".........." "..........", "", 0, 0, "",
     0, true},
    {"Erase/Write Alternate takes the alternate size", kBlank, {}, 0, "7E C3 11 40 4C C1",
     "............" "A..........." "............" "............", "", 0, 0, "", 0, true},
    {"TN short EWA", kBlank, {}, 0, "0D C3", "............" "............" "............" "............", "", 0, 0,
     "", 0, true},
    {"unknown command", kForm, kFormFields, 4, "F4 C3 C1", kForm, "0:00 5:20 10:00", 4, 0x1003, "", 6, false},
    {"0E is no TN command", kForm, kFormFields, 4, "0E C3 C1", kForm, "0:00 5:20 10:00", 4, 0x1003, "", 6, false},
    // Write Structured Field
    {"Outbound 3270 DS Write", kBlank, {}, 4, "F3 00 08 40 00 F1 C2 C1 C2",
     "....AB...." ".........." "..........", "", 4, 0, "", 0, true},
    {"Outbound 3270 DS Erase/Write", "XYZ", {}, 4, "F3 00 07 40 00 F5 C2 C1",
     "A........." ".........." "..........", "", 0, 0, "", 0, true},
    {"Outbound 3270 DS EAU", kForm, kModifiedForm, 4, "F3 00 05 40 00 6F",
     "@....@wxyz" "@........." "..........", "0:00 5:20 10:00", 1, 0, "", 0, true},
    {"Outbound 3270 DS bad command", kBlank, {}, 0, "F3 00 07 40 00 F4 C2 C1", kBlank, "", 0, 0x1003, "", 6, false},
    {"Outbound 3270 DS nop", kBlank, {}, 0, "F3 00 05 40 00 F7", kBlank, "", 0, 0, "", 6, false},
    {"structured field of length 0 runs to the end", kBlank, {}, 0, "F3 00 00 40 00 F1 C2 C1 C2 C3",
     "ABC......." ".........." "..........", "", 0, 0, "", 0, true},
    {"structured field longer than the record", kBlank, {}, 0, "F3 00 FF 40 00 F1 C2 C1",
     "A........." ".........." "..........", "", 0, 0, "", 0, true},
    {"two structured fields", kBlank, {}, 0, "F3 00 07 40 00 F1 C2 C1 00 0A 40 00 F1 C0 11 40 C1 C2",
     "AB........" ".........." "..........", "", 0, 0, "", 0, true},
    {"Erase/Reset alternate", "ABC", {}, 2, "F3 00 04 03 80",
     "............" "............" "............" "............", "", 0, 0, "", 6, true},
    {"Erase/Reset basic", "ABC", {}, 2, "F3 00 04 03 00", kBlank, "", 0, 0, "", 6, true},
    {"skipped structured fields", "ABC", {}, 2, "F3 00 04 0F 01 00 03 00 00 05 4B 01 02 03",
     "ABC......." ".........." "..........", "", 2, 0, "", 6, false},
    {"Read Partition Query List", kBlank, {}, 0, "F3 00 08 01 FF 03 00 81 A6",
     kBlank, "", 0, 0,
     "88 00 17 81 81 01 00 00 0C 00 04 00 00 02 00 89 00 02 00 85 09 10 00 30"
     " 00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 0C 00 04", 6, false},
    {"Read Partition not for FF", kBlank, {}, 0, "F3 00 05 01 00 02", kBlank, "", 0, 0x1003, "", 6, false},
    {"Read Partition unknown type", kBlank, {}, 0, "F3 00 05 01 FF 07", kBlank, "", 0, 0x1003, "", 6, false},
    {"Read Partition unknown request type", kBlank, {}, 0, "F3 00 06 01 FF 03 01", kBlank, "", 0, 0x1003, "", 6,
     false},
    {"Set Reply Mode for another partition", kBlank, {}, 0, "F3 00 05 09 01 01", kBlank, "", 0, 0x1005, "", 6,
     false},
    {"Set Reply Mode unknown mode", kBlank, {}, 0, "F3 00 05 09 00 03", kBlank, "", 0, 0x1003, "", 6, false},
    {"cut-off structured field length", kBlank, {}, 0, "F3 00", kBlank, "", 0, 0, "", 6, false},
};

class Outbound : public test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Erase/Write switches to the basic size and Erase/Write Alternate to the alternate one,
        // so both are set small here. The Query List case reports the alternate size too: 00 0C 00
        // 04, with 48 cells as 00 30.
        session.m_nBasicRowSize = 3;
        session.m_nBasicColumnSize = 10;
        session.m_nAlternateRowSize = 4;
        session.m_nAlternateColumnSize = 12;
        ps.Resize(3, 10);
        ps.Clear(false);
        ps.UpdateFlags();
        Wnd.bScreenBitmapValid = 1;
        Wnd.nLastAid = 0x7D;
    }
    // The record as the receive path runs it: interpreted, then its read answered.
    void Run(const std::vector<std::uint8_t>& record)
    {
        // The two flags stand for begin and end of a print job, which these display records don't
        // use.
        ps.Outbound_3270(record.data(), record.size(), false, false);
        ps.AnswerPendingRead();
    }
};

TEST_F(Outbound, GoldenRecords)
{
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.name);
        // The case before may have left the 4 x 12 screen behind, so size, contents and the
        // alternate flag are all put back.
        ps.Resize(3, 10);
        ps.Clear(false);
        test::Load(ps, g.before, g.fields);
        ps.m_nCursor = g.cursorBefore;
        session.sent.clear();
        session.m_bAlternateSize = 0;
        session.m_nReadState = RS_NONE;
        sink.posts.clear();
        Wnd.nKeyboardLock = 6;
        // Restoring the keyboard sets the last AID to 60, and the read cases expect 7D, so it has
        // to be set again for each case.
        Wnd.nLastAid = 0x7D;
        Wnd.bScreenBitmapValid = 1;

        Run(Hex(g.record));

        std::string expected;
        for (const char* p = g.after; *p; ++p) {
            // The breaks use the column count after the record has run. A case that ends on the
            // alternate size therefore gets them every 12 characters, the others every 10.
            if (p != g.after && (p - g.after) % ps.m_nCols == 0)
                expected += '\n';
            expected += *p;
        }
        EXPECT_EQ(test::Dump(ps), expected);
        EXPECT_EQ(test::Attrs(ps), g.attrs);
        EXPECT_EQ(ps.m_nCursor, g.cursor);
        EXPECT_EQ(session.m_nSenseCode, g.sense);
        EXPECT_EQ(Sent(), g.sent);
        EXPECT_EQ(Wnd.nKeyboardLock, g.lock);
        EXPECT_EQ(sink.Posts(WMU_REPAINT), g.repaint);
    }
}

} // namespace

namespace {

// Keeps the fixture's screen of 1920 cells and lets a test pass the print job flags along with the
// record.
class Outbound24x80 : public test::HostTest {
protected:
    void Run(const char* hex, bool beginOfJob = false, bool endOfJob = false)
    {
        std::vector<std::uint8_t> record = Hex(hex);
        ps.Outbound_3270(record.data(), record.size(), beginOfJob, endOfJob);
        ps.AnswerPendingRead();
    }
};

// 07 80 is 1920, one past the last cell. Such an address ends the record in both session states:
// what came before stays in the buffer, but neither the repaint nor the macro step is posted.
TEST_F(Outbound24x80, AddressAtTheBufferSizeGivesSenseAndNoRepaint)
{
    Wnd.nConnection = 0; // SNA: no TN short codes; SSCP-LU text runs from the first byte
    session.m_nSessionState = 3;
    Run("11 07 80");
    EXPECT_EQ(session.m_nSenseCode, 0x1005u);
    EXPECT_FALSE(sink.Posts(WMU_REPAINT));
    EXPECT_FALSE(sink.Posts(WMU_RESCAN_HOTSPOTS));

    session.m_nSessionState = kSessionLuLu;
    Wnd.nKeyboardLock = 6;
    Run("F1 C3 C1 11 07 80 C2");
    EXPECT_EQ(session.m_nSenseCode, 0x1005u);
    EXPECT_EQ(ps.m_pChars[0], 'A'); // the cells before the order stay written
    EXPECT_EQ(Wnd.nKeyboardLock, 6);
    EXPECT_FALSE(sink.Posts(WMU_REPAINT));
    EXPECT_FALSE(sink.Posts(WMU_MACRO_STEP));

    Run("F1 C3 11 07 7F C2"); // 1919 is the last cell
    EXPECT_EQ(session.m_nSenseCode, 0u);
    EXPECT_EQ(ps.m_pChars[1919], 'B');
    EXPECT_TRUE(sink.Posts(WMU_REPAINT));
}

// The same faulty record runs twice, and the log stays empty until bTrace is set. The entry shows
// the address bytes as they came, not the decoded number.
TEST_F(Outbound24x80, ErrorsAreLoggedOnlyWhileTracing)
{
    Run("F1 C3 11 07 80");
    EXPECT_TRUE(hooks.log.empty());
    Wnd.bTrace = 1;
    Run("F1 C3 11 07 80");
    Wnd.bTrace = 0;
    EXPECT_EQ(hooks.log, (std::vector<std::string>{
                             "ucCommand = CMD_WRITE",
                             "**ERROR**  Invalid address [0x07 0x80] in Set Buffer Address(), setting sense code to: 0x1005"}));
}

TEST_F(Outbound24x80, QueryWhileLockedAnswersAndKeepsTheKeyboardLocked)
{
    Wnd.nKeyboardLock = 6;
    Run("F3 00 05 01 FF 02");
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0][0], 0x88);
    EXPECT_EQ(session.sent[0].size(), 121u); // no DDM reply while no transfer starts
    EXPECT_EQ(session.m_nReadState, RS_RPQ_OUTSTANDING);
    EXPECT_EQ(Wnd.nKeyboardLock, 6);
    EXPECT_FALSE(sink.Posts(WMU_MACRO_STEP));

    Run("F2"); // a read does not end the wait
    EXPECT_EQ(Wnd.nKeyboardLock, 6);
    // Set by hand, so that the next record meets an outstanding reply whatever state the read
    // above left.
    session.m_nReadState = RS_RPQ_OUTSTANDING;
    Run("F1 C0"); // the next other record does, without a restore bit
    EXPECT_EQ(session.m_nReadState, RS_NONE);
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(Wnd.nKeyboardResetsOccurred, 1);
    EXPECT_TRUE(sink.Posts(WMU_MACRO_STEP));
}

// The check applies only with the bracket protocol on and no bracket open; the refused query gets
// 0829 and no answer. The second run also shows that a new record starts with the sense code
// cleared.
TEST_F(Outbound24x80, ReadPartitionOutsideABracketIsRefused)
{
    session.m_bBracketProtocol = 1;
    Run("F3 00 05 01 FF 02");
    EXPECT_EQ(session.m_nSenseCode, 0x0829u);
    EXPECT_TRUE(session.sent.empty());
    session.m_bInBracket = 1;
    Run("F3 00 05 01 FF 02");
    EXPECT_EQ(session.m_nSenseCode, 0u);
    EXPECT_EQ(session.sent.size(), 1u);
}

TEST_F(Outbound24x80, QueryListKeepsOnlySupportedCodes)
{
    Run("F3 00 0D 01 FF 03 00 81 84 85 86 87 88 A6");
    EXPECT_EQ(test::ToHex({ps.m_QueryList, ps.m_QueryList + ps.m_nQueryCount}), "81 85 86 87 88 A6");
    // Request type 80 asks for everything, so the eight supported codes are stored. That includes
    // 95, although no transfer is starting; it is left out only when the reply is built.
    Run("F3 00 06 01 FF 03 80");
    EXPECT_EQ(ps.m_nQueryCount, 8u);
}

TEST_F(Outbound24x80, SetReplyModeKeepsTheAttributeTypes)
{
    Run("F3 00 08 09 00 02 41 42 43");
    EXPECT_EQ(ps.m_nReplyMode, 2);
    EXPECT_EQ(test::ToHex({ps.m_ReplyTypes, ps.m_ReplyTypes + ps.m_nReplyTypeCount}), "41 42 43");
    // A length of 24 leaves room for 19 types after the five bytes of length, id, partition and
    // mode. No more than 15 are kept, and the rest are ignored without an error.
    Run("F3 00 18 09 00 02 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41");
    EXPECT_EQ(ps.m_nReplyTypeCount, 15u);
    Run("F3 00 05 09 00 01");
    EXPECT_EQ(ps.m_nReplyMode, 1);
}

// C6 carries both the restore bit 02 and the alarm bit 04. C4 carries the alarm alone, so the
// second record must not count another keyboard reset, and with the beep disabled it makes no
// sound.
TEST_F(Outbound24x80, KeyboardRestoreAlarmAndCounting)
{
    Wnd.nKeyboardLock = 6;
    Wnd.nLastAid = 0x7D;
    Run("F1 C6"); // restore and alarm
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(Wnd.nKeyboardResetsOccurred, 1);
    EXPECT_EQ(Wnd.nLastAid, 0x60);
    EXPECT_EQ(sink.aidAtMacroStep, std::vector<int>{0x60}) << "the AID is reset before the macro step is posted";
    EXPECT_EQ(sink.beeps, 1);
    EXPECT_TRUE((std::find(sink.posts.begin(), sink.posts.end(), test::Posted{UiTarget::Frame, WMU_MACRO_STEP, 0}) !=
                 sink.posts.end()));
    EXPECT_TRUE((std::find(sink.posts.begin(), sink.posts.end(), test::Posted{UiTarget::View, WMU_REPAINT, 1}) !=
                 sink.posts.end()));
    EXPECT_TRUE(Wnd.bRescanHotSpots);
    EXPECT_EQ(hooks.hostUpdates, 1);
    Wnd.bBeepEnable = 0;
    Run("F1 C4");
    EXPECT_EQ(sink.beeps, 1);
    EXPECT_EQ(Wnd.nKeyboardResetsOccurred, 1);
}

// 28 41 F1 makes the character after it blink, which starts the timer; a rate of 2 gives an
// interval of 250. The second record erases that cell, and with no blinking cell left the timer is
// stopped.
TEST_F(Outbound24x80, BlinkingCellsStartTheBlinkTimer)
{
    Wnd.nBlinkRate = 2;
    Run("F5 C3 28 41 F1 C1");
    ASSERT_EQ(sink.timers.size(), 1u);
    EXPECT_EQ(sink.timers[0], (std::pair<unsigned, unsigned>{IDT_TEXT_BLINK, 250}));
    EXPECT_EQ(ps.m_bBlinkPhase, 1);
    Run("F5 C3 C1");
    EXPECT_EQ(sink.stopped, std::vector<unsigned>{IDT_TEXT_BLINK});
}

// The font is refitted when the size really changes. The second 7E finds the screen already at 27
// x 132 and posts nothing, while F5 goes back to 24 x 80 and posts again.
TEST_F(Outbound24x80, SizeChangeAsksTheViewToRefitItsFont)
{
    session.m_nAlternateRowSize = 27;
    session.m_nAlternateColumnSize = 132;
    Run("7E C3 11 00 FF C1"); // 14-bit address 255
    EXPECT_EQ(ps.m_nSize, 27u * 132u);
    EXPECT_EQ(ps.m_pChars[255], 'A');
    EXPECT_TRUE(session.m_bAlternateSize);
    EXPECT_TRUE((std::find(sink.posts.begin(), sink.posts.end(), test::Posted{UiTarget::View, WMU_APPLY_FONT, 1}) !=
                 sink.posts.end()));
    sink.posts.clear();
    Run("7E C3");
    EXPECT_FALSE(sink.Posts(WMU_APPLY_FONT));
    Run("F5 C3");
    EXPECT_EQ(ps.m_nSize, 1920u);
    EXPECT_TRUE(sink.Posts(WMU_APPLY_FONT));
}

// A and B go to cells 80 and 81, the new line moves on to 160, and C leaves the cursor at 161,
// where input then starts. In the second record F5 is the digit 5 and not Erase/Write, so the
// earlier text survives.
TEST_F(Outbound24x80, SscpLuTextStartsAtTheCursorAndMovesIt)
{
    session.m_nSessionState = 3;
    ps.m_nCursor = 80;
    Run("C1 C2 15 C3"); // no command: the whole record is text from the cursor on
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&ps.m_pChars[80]), 2), "AB");
    EXPECT_EQ(ps.m_pChars[160], 'C');
    EXPECT_EQ(ps.m_nCursor, 161u);
    EXPECT_EQ(session.m_nSSCPInputStart, 161u);
    Run("F5 C1"); // a first byte with a command's code is text too
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&ps.m_pChars[161]), 2), "5A");
    EXPECT_EQ(ps.m_pChars[80], 'A'); // nothing was erased
    EXPECT_EQ(session.m_nSenseCode, 0u);
}

// On a live session F4 would be refused with 1003. In playback it is taken as a write instead,
// with C2 as its control character and C1 as data. The short code 05 is accepted because the
// recording is marked as connection 1.
TEST_F(Outbound24x80, UnknownCommandDuringPlaybackIsWritten)
{
    Wnd.nConnection = 2;
    Wnd.nPlaybackConnection = 1;
    Run("F4 C2 C1");
    EXPECT_EQ(session.m_nSenseCode, 0u);
    EXPECT_EQ(ps.m_pChars[0], 'A');
    Run("05 C2 C2"); // TN short codes of a TN3270 recording
    EXPECT_EQ(ps.m_pChars[0], 'B');
}

// The first record erases cells 1 and 2 before its field order arrives at cell 3, yet cell 1 ends
// up protected. The second has no field order, and the cells that RA fills come out unprotected.
TEST_F(Outbound24x80, FieldOrdersMakeTheRecordAttributeProtected)
{
    test::Load(ps, "@abc", {0x00});
    Run("F1 C2 11 40 C1 12 40 C3 1D 20");
    EXPECT_TRUE(ps.m_pAttrs[1].nAttr & ATTR_PROTECTED);
    Run("F1 C2 11 40 C1 3C 40 C3 C1");
    EXPECT_FALSE(ps.m_pAttrs[1].nAttr & ATTR_PROTECTED);
}

// The flag says that the screen has changed; the event is the separate, asynchronous notice,
// raised once for the record.
TEST_F(Outbound24x80, HllapiHostNotification)
{
    Wnd.bHllapiNotify = 1;
    Wnd.bHllapiAsyncNotify = 1;
    Run("F1 C2 C1");
    EXPECT_TRUE(Wnd.bHllapiPsUpdated);
    EXPECT_EQ(hooks.hllapiEvents, 1);
}

TEST_F(Outbound24x80, FileTransferFieldGoesToItsHandler)
{
    Run("F3 00 08 D0 00 09 05 01 03");
    ASSERT_EQ(hooks.transferFields.size(), 1u);
    // The handler gets the field without its two length bytes, so six of the eight bytes arrive.
    // The answer is then left to the transfer hook, called from AnswerPendingRead.
    EXPECT_EQ(test::ToHex(hooks.transferFields[0]), "D0 00 09 05 01 03");
    EXPECT_EQ(hooks.transferReplies, 1);
    EXPECT_EQ(Wnd.nKeyboardLock, 6);
}

// Session type 3 makes the interpreter treat FF, CR, NL and EM as printer orders and call the
// print job hooks.
class PrinterOutbound : public Outbound24x80 {
protected:
    void SetUp() override
    {
        Outbound24x80::SetUp();
        Wnd.nSessionType = 3;
        SetText(Wnd.szPrintTo, "Printer");
        Wnd.bEndPrintJobOnEB = 1;
    }
};

// The control characters are stored in the buffer beside the text, so four letters and three
// controls fill seven cells. EM ends the data and is not stored itself when the output goes to a
// printer. Both the flush and the finish get that count of 7. Control character 38 sets the line
// length to 80.
TEST_F(PrinterOutbound, PrinterOrdersAndPrintJob)
{
    Run("F1 38 C1 0C C2 0D C3 15 C4 19", true, true);
    EXPECT_EQ(hooks.printStarts, std::vector<bool>{true});
    EXPECT_EQ(Wnd.nDSCLineLength, 80);
    EXPECT_EQ(test::ToHex({ps.m_pChars.begin(), ps.m_pChars.begin() + 9}), "41 0C 42 0D 43 15 44 00 00");
    EXPECT_EQ(hooks.flushes, std::vector<std::uint32_t>{7});
    ASSERT_EQ(hooks.finishes.size(), 1u);
    EXPECT_EQ(hooks.finishes[0], (std::pair<std::uint32_t, bool>{7, true}));
}

TEST_F(PrinterOutbound, EmToAFileEndsTheLineAndLeadingNewLineIsKept)
{
    // The odd spelling shows that the name is compared without regard to case. For a file, EM is
    // stored as CR LF, which brings the count to 4: the null left by the leading new line, the
    // letter, and those two.
    SetText(Wnd.szPrintTo, "fILE");
    Run("F1 00 15 C1 19");
    EXPECT_TRUE(ps.m_bLeadingNewLine);
    EXPECT_EQ(test::ToHex({ps.m_pChars.begin(), ps.m_pChars.begin() + 6}), "00 41 0D 0A 00 00");
    EXPECT_EQ(hooks.flushes, std::vector<std::uint32_t>{4});
    EXPECT_EQ(Wnd.nDSCLineLength, 0);
}

// PT after data fills up to the next attribute, here cells 2 and 3. On a printer they become
// blanks, which take up room on the paper, where a display session would store nulls.
TEST_F(PrinterOutbound, PtFillsWithBlanksOnPrinters)
{
    test::Load(ps, "@...@", {0x20, 0x00});
    Run("F1 00 11 40 C1 C1 05");
    EXPECT_EQ(test::ToHex({ps.m_pChars.begin(), ps.m_pChars.begin() + 4}), "00 41 20 20");
}

// The screen lock is held while the record is interpreted: another thread cannot take it.
struct LockProbe : test::RecordingHooks {
    bool StartPrintJob(bool) override
    {
        // The attempt has to come from a second thread, because try_lock on a mutex that the
        // calling thread already owns proves nothing. Joining before the return makes the result
        // readable in the test.
        std::thread other([this] {
            heldElsewhere = !Wnd.hPaintMutex->try_lock();
            if (!heldElsewhere)
                Wnd.hPaintMutex->unlock();
        });
        other.join();
        return true;
    }
    bool heldElsewhere = false;
};

TEST_F(PrinterOutbound, RecordIsInterpretedUnderTheScreenLock)
{
    LockProbe probe;
    SetDataStreamHooks(&probe);
    Wnd.hPaintMutex = CreateMutexHandle();
    // Control character 08 starts the print job, which calls the probe in the middle of
    // interpretation.
    Run("F1 08 C1");
    EXPECT_TRUE(probe.heldElsewhere);
    EXPECT_TRUE(Wnd.hPaintMutex->try_lock()); // and released after it
    Wnd.hPaintMutex->unlock();
    CloseMutexHandle(Wnd.hPaintMutex);
}

// The job is started before any data is stored, so a failure leaves cell 0 null, and there is no
// job to finish. The host learns of it through sense 0801.
TEST_F(PrinterOutbound, FailedPrintStartEndsTheWrite)
{
    hooks.printStartResult = false;
    Run("F1 08 C1");
    EXPECT_EQ(session.m_nSenseCode, 0x0801u);
    EXPECT_EQ(ps.m_pChars[0], 0);
    EXPECT_TRUE(hooks.finishes.empty());
}

// In state 4 the data is skipped and no job is started, but the end-of-job flag still counts: the
// finish hook runs with a length of 0, so the cancelled job gets closed.
TEST_F(PrinterOutbound, CancelledJobIgnoresTheRecord)
{
    Wnd.nPrintJobState = 4;
    Run("F1 08 C1", false, true);
    EXPECT_EQ(ps.m_pChars[0], 0);
    EXPECT_TRUE(hooks.printStarts.empty());
    ASSERT_EQ(hooks.finishes.size(), 1u);
    EXPECT_EQ(hooks.finishes[0], (std::pair<std::uint32_t, bool>{0, true}));
}

// An empty record still clears the old sense code, but posts nothing to the UI. With no session
// set, even an Erase/Write leaves the buffer untouched.
TEST_F(Outbound24x80, EmptyRecordChangesNothing)
{
    session.m_nSenseCode = 0x1003;
    ps.Outbound_3270(nullptr, 0, false, false);
    EXPECT_EQ(session.m_nSenseCode, 0u);
    EXPECT_TRUE(sink.posts.empty());
    SetHostSession(nullptr); // without a session nothing is interpreted
    Run("F5 C3 C1");
    EXPECT_EQ(ps.m_pChars[0], 0);
}

// On a printer 19 would end the data. Here it is translated like any other character and takes a
// cell, so B lands in cell 2.
TEST_F(Outbound24x80, DisplaySessionsTreatPrinterOrdersAsData)
{
    Run("F1 C2 C1 19 C2");
    EXPECT_EQ(ps.m_pChars[1], Wnd.HostToPc[0x19]);
    EXPECT_EQ(ps.m_pChars[2], 'B');
}

} // namespace
