/*
 * Checks byte for byte the records that the terminal sends to a 3270 host: modified fields, whole
 * buffers, bare AIDs and query replies. A test lays out a small screen with test::Load, sets the
 * cursor, reply mode or session state, calls the presentation space ps and compares the latest
 * record, read as hex through Sent(), with the expected one. Records gather in session.sent, so a
 * test that counts them per case clears it first. The session's read state links the calls: it
 * tells AnswerPendingRead what to send, and sending usually moves it on.
 */
#include "host/inbound_3270.h"

#include "host_fixture.h"

namespace {

using test::Hex;
using test::ToHex;

TEST(EncodeBufferAddress, TwelveBitCodesThenFourteenBitBinary)
{
    // Up to 4095 an address is split into two six-bit halves, each sent as a graphic code: 1919 is
    // 29 * 64 + 63, so 5D and 7F. From 4096 on the two bytes hold the plain binary value, and
    // 16383 is the largest that 14 bits can hold.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "40 40"},    {1, "40 C1"},    {63, "40 7F"},    {64, "C1 40"},   {1919, "5D 7F"},
        {1920, "5E 40"}, {4095, "7F 7F"}, {4096, "10 00"}, {4097, "10 01"}, {16383, "3F FF"},
    };
    for (auto [address, hex] : cases) {
        std::uint8_t out[2];
        EncodeBufferAddress(out, address);
        EXPECT_EQ(ToHex({out[0], out[1]}), hex) << address;
    }
}

class Inbound : public test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // With 30 cells an address stays below 64, so its first byte is 40 and the second byte
        // alone tells the cell.
        ps.Resize(3, 10);
        ps.Clear(false);
    }
};

// In screen, '@' stands for a field attribute and '.' for a null; fields gives the attribute bytes
// in the order of the '@' signs. Bit 0x01 marks a field as modified, 0x20 as protected.
struct ReadModifiedCase {
    const char* name;
    const char* screen;
    std::vector<std::uint8_t> fields;
    std::uint32_t cursor;
    const char* sent;
};

TEST_F(Inbound, ReadModifiedSendsModifiedFieldsInBufferOrder)
{
    // A modified field goes out as 11, the address of its first data cell and its characters
    // without nulls; an empty one still sends the address. In the wrapping case the attribute is
    // at cell 25, so the address is 26 (40 5A). Then come y and z, the nulls in 28 and 29 drop
    // out, and x and y follow from cells 0 and 1, up to the attribute at 2.
    const ReadModifiedCase cases[] = {
        {"no modified field", "@ab.......@cd", {0x00, 0x20}, 5, "7D 40 C5"},
        {"one field, nulls left out", "@a.b......@cd", {0x01, 0x20}, 2, "7D 40 C2 11 40 C1 81 82"},
        {"empty modified field", "@@x", {0x01, 0x21}, 0, "7D 40 40 11 40 C1 11 40 C2 A7"},
        {"two fields, only modified", "@ab@cd@ef", {0x01, 0x00, 0xC1}, 9,
         "7D 40 C9 11 40 C1 81 82 11 40 C7 85 86"},
        {"field wraps past the end", "xy@ab....................@yz", {0x20, 0x01}, 0,
         "7D 40 40 11 40 5A A8 A9 A7 A8"},
    };
    for (const ReadModifiedCase& c : cases) {
        SCOPED_TRACE(c.name);
        session.sent.clear();
        ps.Clear(false);
        test::Load(ps, c.screen, c.fields);
        ps.m_nCursor = c.cursor;
        ps.ReadModified(0x7D, false);
        ASSERT_EQ(session.sent.size(), 1u);
        EXPECT_EQ(Sent(), c.sent);
    }
    EXPECT_EQ(Wnd.nKeyboardLock, 6);
    EXPECT_EQ(session.m_nReadState, RS_DATA_SENT);
}

TEST_F(Inbound, FieldCellsOfGraphicEscapeAndOtherSetsKeepTheirHostCode)
{
    test::Load(ps, "@abc", {0x01});
    // Both changed cells hold host codes, so they skip the translation that turns 'a' into 81. The
    // GE cell is prefixed with 08, the other is sent bare.
    ps.m_pChars[2] = 0xAD; // a GE character
    ps.m_pAttrs[2].nAttr |= ATTR_GE;
    ps.m_pChars[3] = 0x5F; // a character of set F1
    ps.m_pAttrs[3].nSet = 0xF1;
    ps.ReadModified(0x7D, false);
    EXPECT_EQ(Sent(), "7D 40 40 11 40 C1 81 08 AD 5F");
}

// Without fields there are no address orders: the characters follow the cursor address in buffer
// order, nulls dropped. Cell 1 holds 'b' as 62, and its GE flag makes that code go out
// untranslated after 08.
TEST_F(Inbound, UnformattedReadModifiedSendsEveryCharacter)
{
    test::Load(ps, "ab........\n..........\n.........c");
    ps.m_pAttrs[1].nAttr |= ATTR_GE;
    ps.m_nCursor = 12;
    ps.ReadModified(0xF1, false);
    EXPECT_EQ(Sent(), "F1 40 4C 81 08 62 83");
}

// A 28 order is sent when a value differs from that of the cell before. Here b gets 41 F4 and 42
// F2, while c keeps the colour and loses the highlight, so it gets 41 00 alone.
TEST_F(Inbound, CharacterReplyModeAddsSetAttributeOrders)
{
    test::Load(ps, "abc");
    CPresentationSpace::SetColor(ps.m_pAttrs[1], 0xF2);
    CPresentationSpace::SetHighlight(ps.m_pAttrs[1], 0xF4);
    CPresentationSpace::SetColor(ps.m_pAttrs[2], 0xF2);
    ps.m_nReplyMode = 2;
    ps.m_nReplyTypeCount = 2;
    ps.m_ReplyTypes[0] = 0x42; // colour
    ps.m_ReplyTypes[1] = 0x41; // highlight: sent before colour whatever the order named
    ps.ReadModified(0x7D, false);
    EXPECT_EQ(Sent(), "7D 40 40 81 28 41 F4 28 42 F2 82 28 41 00 83");
}

TEST_F(Inbound, AidSixtyStandsForTheLastAid)
{
    test::Load(ps, "@", {0x00});
    ps.ReadModified(0xF3, false);
    EXPECT_EQ(Wnd.nLastAid, 0xF3);
    ps.ReadModified(0x60, true);
    EXPECT_EQ(Sent(), "F3 40 40");
    Wnd.nConnection = 2; // playback sends what the recording had
    ps.ReadModified(0x60, false);
    EXPECT_EQ(Sent(), "60 40 40");
    // With connection 2 this read leaves nLastAid as it was, so F3 from the first read is still
    // there.
    ps.ReadModified(0x7D, false);
    EXPECT_EQ(Wnd.nLastAid, 0xF3);
}

// In session state 3 the read is dropped before the AID hook is called, and the keyboard gets lock
// 3 instead of the 6 that a sent read leaves.
TEST_F(Inbound, ReadsWithoutAnLuLuSessionSendNothing)
{
    session.m_nSessionState = 3;
    ps.ReadModified(0x7D, false);
    ShortRead(0x6D);
    EXPECT_TRUE(session.sent.empty());
    EXPECT_EQ(Wnd.nKeyboardLock, 3);
    EXPECT_EQ(hooks.aidKeys, 0);
}

TEST_F(Inbound, ShortReadSendsTheAidAlone)
{
    ShortRead(0x6C);
    EXPECT_EQ(Sent(), "6C");
    EXPECT_EQ(Wnd.nKeyboardLock, 6);
    EXPECT_EQ(session.m_nReadState, RS_DATA_SENT);
    EXPECT_EQ(hooks.aidKeys, 1);
}

TEST_F(Inbound, ReadModifiedEncodesLargeCursorAddresses)
{
    // 4300 cells are needed to place the cursor on both sides of the change of address format,
    // 4095 and 4096.
    ps.Resize(43, 100);
    ps.Clear(false);
    ps.UpdateFlags();
    ps.m_nCursor = 4095;
    ps.ReadModified(0x7D, false);
    EXPECT_EQ(Sent(), "7D 7F 7F");
    ps.m_nCursor = 4096;
    ps.ReadModified(0x7D, false);
    EXPECT_EQ(Sent(), "7D 10 00");
}

// Unlike Read Modified, Read Buffer sends the nulls as 00. Mode 0 gives a field as 1D and its
// attribute, where C1 goes out as 01. Mode 1 gives it as 29 with a count of pairs, so the second
// field has three: C0, 41 and 42. Mode 2 adds character attributes of the requested type 42, so b
// is enclosed by 28 42 F1 and 28 42 00.
TEST_F(Inbound, ReadBufferInEachReplyMode)
{
    ps.Resize(1, 6);
    test::Load(ps, "@a@b..", {0x20, 0xC1});
    CPresentationSpace::SetHighlight(ps.m_pAttrs[2], 0xF2);
    CPresentationSpace::SetColor(ps.m_pAttrs[2], 0xF6);
    CPresentationSpace::SetColor(ps.m_pAttrs[3], 0xF1);
    ps.m_nCursor = 3;
    const std::pair<std::uint8_t, const char*> modes[] = {
        {0, "7D 40 C3 1D 20 81 1D 01 82 00 00"},
        {1, "7D 40 C3 29 01 C0 20 81 29 03 C0 01 41 F2 42 F6 82 00 00"},
        {2, "7D 40 C3 29 01 C0 20 81 29 01 C0 01 28 42 F1 82 28 42 00 00 00"},
    };
    ps.m_nReplyTypeCount = 1;
    ps.m_ReplyTypes[0] = 0x42;
    for (auto [mode, hex] : modes) {
        ps.m_nReplyMode = mode;
        ps.ReadBuffer(0x7D);
        EXPECT_EQ(Sent(), hex) << int(mode);
    }
    EXPECT_EQ(Wnd.nKeyboardLock, 0); // a Read Buffer locks nothing
    EXPECT_EQ(session.m_nReadState, RS_NONE);
}

// The replies to a Query with every reply supported, extended attributes on, CCSID 37,
// field size 2048: without a transfer, and while one starts (Summary and DDM reply added).
const char* const kQueryReplyHead =
    "88"
    " 00 0B 81 80 80 81 85 86 87 88 A6";
const char* const kQueryReplyHeadStarting =
    "88"
    " 00 0C 81 80 80 81 85 86 87 88 95 A6";
// Each reply starts with a two-byte length that counts itself. With the head and the last reply
// the lengths are 11, 23, 27, 22, 13, 7 and 17; with the leading 88 that makes the 121 bytes
// tested below. A starting transfer adds one summary code and the 12-byte DDM reply: 134.
const char* const kQueryReplyBody =
    " 00 17 81 81 01 00 00 50 00 18 00 00 02 00 89 00 02 00 85 09 10 07 80"
    " 00 1B 81 85 82 00 09 10 00 00 00 00 07 00 00 00 00 65 00 25 01 00 F1 03 C3 01 36"
    " 00 16 81 86 00 08 00 F4 F1 F1 F2 F2 F3 F3 F4 F4 F5 F5 F6 F6 F7 F7"
    " 00 0D 81 87 04 00 F0 F1 F1 F2 F2 F4 F4"
    " 00 07 81 88 00 01 02";
const char* const kDdmReply = " 00 0C 81 95 00 00 08 00 08 00 01 01";
const char* const kImplicitPartitionReply = " 00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 50 00 18";

// A transfer of the given field size whose command is typed, or none.
struct TransferHooks : IDataStreamHooks {
    bool starting = false;
    std::uint16_t size = 2048;
    bool FileTransferStarting() override { return starting; }
    std::uint16_t StructuredFieldSize() override { return size; }
};

TEST_F(Inbound, DefaultQueryReplyByteForByte)
{
    // A null pointer asks for every reply, whereas a list with a valid pointer and length 0 asks
    // for none.
    ps.SetQueryList(nullptr, 0);
    ps.QueryReply();
    EXPECT_EQ(Sent(), ToHex(Hex(std::string(kQueryReplyHead) + kQueryReplyBody + kImplicitPartitionReply)));
    EXPECT_EQ(session.sent.back().size(), 121u);
    EXPECT_EQ(session.m_nReadState, RS_RPQ_OUTSTANDING);

    TransferHooks transfer;
    transfer.starting = true;
    SetDataStreamHooks(HookOwner::FileTransfer, &transfer);
    ps.QueryReply();
    // The hooks are registered by pointer and transfer is a local, so they must be withdrawn
    // before the test returns.
    SetDataStreamHooks(HookOwner::FileTransfer, nullptr);
    EXPECT_EQ(Sent(), ToHex(Hex(std::string(kQueryReplyHeadStarting) + kQueryReplyBody + kDdmReply +
                                kImplicitPartitionReply)));
    EXPECT_EQ(session.sent.back().size(), 134u); // the longest reply there is
}

// Code 95 counts only while a transfer starts; otherwise it vanishes from both the summary and the
// replies. If nothing else was asked for, the null reply 81 FF is sent. The field size appears
// twice in the DDM reply: 32512 is 7F 00 7F 00.
TEST_F(Inbound, SummaryListsTheDdmReplyWhileATransferStarts)
{
    struct Case {
        const char* name;
        const char* list;
        bool starting;
        std::uint16_t size;
        const char* sent;
    };
    const Case cases[] = {
        {"starting", "80 95", true, 0x2000, "88 00 06 81 80 80 95 00 0C 81 95 00 00 20 00 20 00 01 01"},
        {"largest field", "95", true, 32512, "88 00 0C 81 95 00 00 7F 00 7F 00 01 01"},
        {"smallest field", "80 95", true, 2048, "88 00 06 81 80 80 95 00 0C 81 95 00 00 08 00 08 00 01 01"},
        {"no transfer", "80 95", false, 0x2000, "88 00 05 81 80 80"},
        {"no transfer, DDM alone", "95", false, 0x2000, "88 00 04 81 FF"},
        {"no transfer, with others", "80 88 95", false, 2048, "88 00 06 81 80 80 88 00 07 81 88 00 01 02"},
    };
    TransferHooks transfer;
    SetDataStreamHooks(HookOwner::FileTransfer, &transfer);
    for (const Case& c : cases) {
        transfer.starting = c.starting;
        transfer.size = c.size;
        const std::vector<std::uint8_t> list = Hex(c.list);
        ps.SetQueryList(list.data(), list.size());
        ps.QueryReply();
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
    SetDataStreamHooks(HookOwner::FileTransfer, nullptr);
}

TEST_F(Inbound, QueryReplyFollowsTheSettings)
{
    // Without extended attributes the replies 85, 86 and 87 disappear, from the summary too. The
    // alternate size 27 x 132 shows as 00 84 00 1B, and its 3564 cells as 0D EC.
    Wnd.bAcceptEAB = 0;
    Wnd.nHostCodePageID = 10039;
    session.m_nAlternateRowSize = 27;
    session.m_nAlternateColumnSize = 132;
    ps.SetQueryList(nullptr, 0);
    ps.QueryReply();
    EXPECT_EQ(Sent(), "88"
                      " 00 08 81 80 80 81 88 A6"
                      " 00 17 81 81 01 00 00 84 00 1B 00 00 02 00 89 00 02 00 85 09 10 0D EC"
                      " 00 07 81 88 00 01 02"
                      " 00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 84 00 1B");
    Wnd.bAcceptEAB = 1;
    // The vector lives only until the end of this statement, so SetQueryList has to keep its own
    // copy of the code for the QueryReply below.
    ps.SetQueryList(Hex("85").data(), 1);
    ps.QueryReply();
    EXPECT_NE(Sent().find("00 00 00 00 65 01 A8 01"), std::string::npos); // CCSID 424
}

// The kept list follows the table, not the request: duplicates collapse, unknown codes such as 84
// and 99 drop out, and FF stands for a list with nothing left. A null data() pointer would instead
// select everything.
TEST_F(Inbound, QueryListKeepsSupportedCodesInTableOrder)
{
    struct Case {
        const char* list;
        const char* kept;
    };
    const Case cases[] = {
        {"81 84 85 86 87 88 A6", "81 85 86 87 88 A6"},
        {"A6 81 A6 81", "81 A6"},
        {"84 99", "FF"},
        {"", "FF"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> list = Hex(c.list);
        list.reserve(1); // an empty list is a list, not "all"
        ps.SetQueryList(list.data(), list.size());
        EXPECT_EQ(ToHex({ps.m_QueryList, ps.m_QueryList + ps.m_nQueryCount}), c.kept) << c.list;
    }
    ps.QueryReply();
    EXPECT_EQ(Sent(), "88 00 04 81 FF");
    Wnd.bAcceptEAB = 0;
    std::vector<std::uint8_t> list = Hex("81 86 A6");
    ps.SetQueryList(list.data(), list.size());
    ps.QueryReply();
    EXPECT_EQ(Sent(), "88 00 17 81 81 01 00 00 50 00 18 00 00 02 00 89 00 02 00 85 09 10 07 80"
                      " 00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 50 00 18");
}

// These codes are supported but switched off by bAcceptEAB. The host still gets an answer, the
// null reply, and the session waits as after a full one.
TEST_F(Inbound, QueryListOfRepliesThatAreOffIsAnsweredWithTheNullReply)
{
    Wnd.bAcceptEAB = 0;
    for (const char* list : {"85", "86 87", "85 86 87"}) {
        std::vector<std::uint8_t> codes = Hex(list);
        ps.SetQueryList(codes.data(), codes.size());
        ps.QueryReply();
        EXPECT_EQ(Sent(), "88 00 04 81 FF") << list;
        EXPECT_EQ(session.m_nReadState, RS_RPQ_OUTSTANDING) << list;
    }
}

TEST_F(Inbound, PendingReadsAreAnsweredByKind)
{
    test::Load(ps, "@a", {0x01});
    struct Case {
        std::uint32_t state;
        const char* sent;
        std::uint32_t after;
    };
    const Case cases[] = {
        {RS_READ_MODIFIED, "60 40 40 11 40 C1 81", RS_DATA_SENT},
        {RS_READ_MODIFIED_ALL, "60 40 40 11 40 C1 81", RS_DATA_SENT},
        {RS_READ_BUFFER, "60 40 40 1D 01 81", RS_READ_BUFFER},
        {RS_NONE, "", RS_NONE},
        {RS_DATA_SENT, "", RS_DATA_SENT},
    };
    for (const Case& c : cases) {
        session.sent.clear();
        session.m_nReadState = c.state;
        ps.AnswerPendingRead();
        // The expected text may be just the start of the record, since a Read Buffer goes on with
        // the nulls of the remaining cells. An empty expectation matches anything here, so the
        // count below is what proves that nothing was sent.
        EXPECT_EQ(Sent().substr(0, std::string(c.sent).size()), c.sent) << c.state;
        EXPECT_EQ(session.sent.size(), c.sent[0] ? 1u : 0u) << c.state;
        EXPECT_EQ(session.m_nReadState, c.after) << c.state;
    }
    session.m_nReadState = RS_FILE_TRANSFER;
    ps.AnswerPendingRead();
    EXPECT_EQ(hooks.transferReplies, 1);
    session.m_nReadState = RS_QUERY;
    ps.AnswerPendingRead();
    EXPECT_EQ(session.m_nReadState, RS_RPQ_OUTSTANDING);
    EXPECT_EQ(session.sent.back()[0], 0x88);
}

} // namespace
