/*
 * Drives a host session object from both ends: the tests inject messages as the host would send
 * them, take what the session sends back, and compare headers, flags, sense codes and element
 * counts. Most tests follow one path, in which OpenSscp sets up the control session, Bind the
 * LU-LU session, InjectData delivers RUs, and Take or NothingSent reads the answers in order. The
 * parameter tables hold the protocol rules, one case a row. The open-error tests start earlier, at
 * ConnectSession, and refuse the open themselves. Window state in Wnd, the recorded hooks and the
 * UI sink show effects that never reach the line.
 */
#include "sna_fixture.h"

#include "host/session.h"
#include "platform/string_table.h"
#include "terminal/messages.h"

namespace {

// Yields "?" when the resource has no string, so a lookup gives a value instead of failing.
std::string Text(unsigned id) { return LoadResString(id).value_or("?"); }

// Looks for the resource's text inside each recorded box, so a box may have further words before
// or after it. Tests can thus name a box by its resource number alone.
bool HasBox(TimerUiSink& sink, unsigned id)
{
    for (const auto& b : sink.Boxes())
        if (b.find(Text(id)) != std::string::npos)
            return true;
    return false;
}

// ---- BIND check

struct BindCase {
    std::int16_t sessionType; // 2 display, 0 printer
    std::uint8_t luType;
    bool accepted;
    // Expected value of the last byte of the confirmed BIND: 2 for the display case, 1 for both
    // accepted printer cases. The refused rows leave it 0, and it is not read there.
    std::uint8_t byte25;
};

class BindCheckTest : public SnaSessionTest, public ::testing::WithParamInterface<BindCase> {};

// Builds a BIND with the LU type at offset 14 and checks the answer. The session must confirm only
// a type that fits its own kind: 2 for a display, 1 or 3 for a printer.
TEST_P(BindCheckTest, ConfirmsOrRefusesWithTheBytesOfTheSessionKind)
{
    const BindCase c = GetParam();
    Wnd.nSessionType = c.sessionType;
    if (c.sessionType != 2)
        SetText(Wnd.szLUName, "PRT1");
    // The printer is LU index 1 and the display index 0. The BIND on the next line must use the
    // same index, as it belongs to the LU whose SSCP session was just opened.
    OpenSscp(c.sessionType != 2 ? 1 : 0);
    FmiMessage* bind = From(FMI_OPEN, FMI_Q_REQUEST, FMI_T_PLU, true, c.sessionType != 2 ? 1 : 0);
    FmiElement* e = sbpibegt(bind);
    e->startd = 0;
    e->endd = 26;
    e->data[14] = c.luType;
    Inject(bind);
    Sent answer;
    ASSERT_TRUE(Take(answer));
    EXPECT_EQ(answer.h.msgtype, FMI_OPEN);
    EXPECT_EQ(answer.h.type, FMI_T_PLU);
    EXPECT_EQ(answer.h.destl, snaclient::kClientLocality) << "addresses turned round";
    EXPECT_EQ(answer.h.srcp, FMI_EMULATOR_PARTNER);
    if (c.accepted) {
        EXPECT_EQ(answer.h.qualifier, FMI_Q_RESPONSE_OK);
        ASSERT_EQ(answer.elements.size(), 1u);
        EXPECT_EQ(answer.firstEnd, 25);
        // These are offsets 21 to 25 of the answer, whose end is 25. For a display the five bytes
        // are 0, 0, 1, 0, 2; for a printer 0, 0, 1, 0, 1.
        const std::uint8_t expected[] = {0, 0, 1, 0, c.byte25};
        EXPECT_EQ(Bytes(answer.first + 21, answer.first + 26), Bytes(std::begin(expected), std::end(expected)));
    } else {
        EXPECT_EQ(answer.h.qualifier, FMI_Q_ERROR);
        // A refusal names its reason in the two sense words and carries no elements, so the BIND
        // image does not come back with it.
        EXPECT_EQ(FmiGet16(answer.h.sense1), 0x0835);
        EXPECT_EQ(FmiGet16(answer.h.sense2), 0x0E00);
        EXPECT_TRUE(answer.elements.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(SessionKindByLuType, BindCheckTest,
                         ::testing::Values(BindCase{2, 2, true, 2}, BindCase{2, 3, false, 0}, BindCase{2, 1, false, 0},
                                           BindCase{0, 1, true, 1}, BindCase{0, 3, true, 1},
                                           BindCase{0, 2, false, 0}));

// ---- inbound chains

struct ChainCase {
    const char* name;
    // Bit 0x40 marks the first RU of a chain and 0x20 the last, so 0x60 is a chain of one RU and
    // {0x40, 0x00, 0x20} one of three.
    std::vector<std::uint8_t> flags; // one RU each; the write is cut into as many pieces
    std::uint8_t qualifier;
    bool bound;            // in an LU-LU session
    int interpretations;
    int responseType;      // 0 none, FMI_T_POSITIVE, FMI_T_NEGATIVE
    bool invalidCommand;
};

class InboundChainTest : public SnaSessionTest, public ::testing::WithParamInterface<ChainCase> {};

// Cuts one write record into as many RUs as the case has flags and checks that the joined chain is
// interpreted as one record. The answer, if one is due, must come exactly once.
TEST_P(InboundChainTest, IsInterpretedOnceAndAnsweredAsItAsks)
{
    const ChainCase c = GetParam();
    OpenSscp();
    if (c.bound)
        Bind(2, 256, true, false);
    Bytes record = WriteText("HELLOWORLD");
    // Spoils the command byte, the first of the record. The chain is still delivered whole, so the
    // error can show only when the record is interpreted, and the answer is then negative with
    // 0x1003.
    if (c.invalidCommand)
        record[0] = 0x99;
    // Rounds the piece size up so that the pieces cover the whole record. A record of 13 bytes in
    // 3 pieces gives (13 + 2) / 3 = 5, hence RUs of 5, 5 and 3 bytes.
    const std::size_t pieces = c.flags.size(), step = (record.size() + pieces - 1) / pieces;
    // Reset after the session is set up, so that only the injected chain is counted.
    hooks.count = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        // Both ends are clamped to the record size, because rounding up can carry the last pieces
        // past the end; such a piece becomes shorter or empty.
        Bytes ru(record.begin() + std::min(record.size(), i * step),
                 record.begin() + std::min(record.size(), (i + 1) * step));
        InjectData(ru, c.flags[i], c.qualifier);
    }
    EXPECT_EQ(hooks.count, c.interpretations);
    if (c.interpretations && !c.invalidCommand)
        EXPECT_EQ(Row(0).substr(0, 10), "HELLOWORLD");
    Sent rsp;
    if (c.responseType == 0) {
        EXPECT_TRUE(NothingSent());
        return;
    }
    ASSERT_TRUE(Take(rsp));
    EXPECT_EQ(rsp.h.msgtype, FMI_STATUS_CONTROL);
    EXPECT_EQ(rsp.h.qualifier, FMI_Q_SC_RESPONSE);
    EXPECT_EQ(rsp.h.type, c.responseType);
    EXPECT_EQ(FmiGet16(rsp.h.sense1), c.responseType == FMI_T_NEGATIVE ? 0x1003 : 0);
    EXPECT_TRUE(rsp.elements.empty());
    EXPECT_TRUE(NothingSent()) << "answered once";
}

// On the LU-LU flow a good 0x60 chain gets no response, and adding bit 0x01 brings a positive one.
// On the SSCP flow the plain 0x60 is already answered positively. An interpretation error is
// answered negatively even though the chain did not set 0x01.
INSTANTIATE_TEST_SUITE_P(
    Chains, InboundChainTest,
    ::testing::Values(ChainCase{"OnlyInChain", {0x60}, FMI_Q_LU_LU, true, 1, 0, false},
                      ChainCase{"FirstMiddleLast", {0x40, 0x00, 0x20}, FMI_Q_LU_LU, true, 1, 0, false},
                      ChainCase{"AnswerAtOnce", {0x61}, FMI_Q_LU_LU, true, 0, FMI_T_POSITIVE, false},
                      ChainCase{"SscpFlow", {0x60}, FMI_Q_SSCP_LU, false, 1, FMI_T_POSITIVE, false},
                      ChainCase{"ErrorAtTheLastRu", {0x40, 0x00, 0x20}, FMI_Q_LU_LU, true, 1, FMI_T_NEGATIVE, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends a chain with a bad command, takes its negative response, then sends a good chain that asks
// for no answer. If the sense code outlived the first chain, the second would draw a response too.
TEST_F(SnaSessionTest, ASenseCodeOfAFailedChainIsNotSentAgainstTheNextOne)
{
    OpenSscp();
    Bind(2, 256, true, false);
    Bytes bad = WriteText("X");
    bad[0] = 0x99;
    InjectData(bad, 0x60);
    Sent rsp;
    ASSERT_TRUE(Take(rsp));
    EXPECT_EQ(rsp.h.type, FMI_T_NEGATIVE);
    Bytes good = WriteText("FINE");
    // Cut after three bytes so that the good record crosses an RU boundary; the text on the screen
    // shows that both parts were joined.
    InjectData(Bytes(good.begin(), good.begin() + 3), 0x40);
    InjectData(Bytes(good.begin() + 3, good.end()), 0x20);
    EXPECT_TRUE(NothingSent()) << "the good chain was answered with the old sense code";
    EXPECT_EQ(Row(0).substr(0, 4), "FINE");
}

TEST_F(SnaSessionTest, AChainPastTheRecordBufferIsDroppedAndAnsweredNegatively)
{
    OpenSscp();
    Bind(2, 256, true, false);
    Bytes big(256, 0x40);
    InjectData(WriteText("A"), 0x40);
    // Starting at 0 and using <= makes the middle RUs alone exceed the limit. With a limit of 1024
    // they would be sent for done = 0, 256, 512, 768 and 1024, which is 1280 bytes.
    for (std::size_t done = 0; done <= CSnaSession::kMaxRecord; done += big.size())
        InjectData(big, 0x00);
    // Cleared just before the last RU, since the end of the chain is where a complete record would
    // be interpreted.
    hooks.count = 0;
    InjectData(big, 0x20);
    EXPECT_EQ(hooks.count, 0);
    Sent rsp;
    ASSERT_TRUE(Take(rsp));
    EXPECT_EQ(rsp.h.type, FMI_T_NEGATIVE);
}

// ---- outbound chaining

struct OutboundCase {
    const char* name;
    std::uint16_t ruSize;
    bool chaining;
    bool brackets;
    std::size_t length;
    // The number of entries is also the number of RUs the test takes, so flags and elements must
    // have equal length.
    std::vector<std::uint8_t> flags;    // per RU
    std::vector<std::size_t> elements;  // per RU
};

class OutboundTest : public SnaSessionTest, public ::testing::WithParamInterface<OutboundCase> {};

// Sends one buffer and checks how it is split: into RUs no longer than the bound RU size, and
// within each RU into elements of at most 256 bytes. Joining the RUs must give back the sent bytes
// in order.
TEST_P(OutboundTest, SendsRusWithinTheRuSize)
{
    const OutboundCase c = GetParam();
    OpenSscp();
    Bind(2, c.ruSize, c.chaining, c.brackets);
    Bytes data(c.length);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i);
    ASSERT_TRUE(sna->Send(data.data(), data.size()));
    Bytes joined;
    // Starts below zero so that a first sequence number of 0 is accepted; after that each RU needs
    // a higher number than the one before.
    int lastSeq = -1;
    for (std::size_t i = 0; i < c.flags.size(); ++i) {
        Sent ru;
        ASSERT_TRUE(Take(ru)) << "RU " << i;
        EXPECT_EQ(ru.h.msgtype, FMI_DATA);
        EXPECT_EQ(ru.h.qualifier, FMI_Q_LU_LU);
        EXPECT_EQ(ru.h.flags, c.flags[i]) << "RU " << i;
        EXPECT_EQ(ru.elements.size(), c.elements[i]) << "RU " << i;
        // An RU size of 0 means no limit, so the length check would be wrong there.
        if (c.ruSize)
            EXPECT_LE(ru.data.size(), c.ruSize);
        for (const auto& e : ru.elements)
            EXPECT_LE(e.size(), 256u);
        EXPECT_EQ(ru.h.srcp, FMI_EMULATOR_PARTNER);
        EXPECT_EQ(ru.h.desti, snaclient::PluIndex(0));
        int seq = FmiGet16(ru.h.seqno);
        EXPECT_GT(seq, lastSeq);
        lastSeq = seq;
        joined.insert(joined.end(), ru.data.begin(), ru.data.end());
    }
    EXPECT_EQ(joined, data);
    EXPECT_TRUE(NothingSent());
}

// 250 bytes at RU size 100 go out as 100, 100 and 50, with or without chaining in the BIND. 600
// bytes at 512 give an RU of 512 (256 + 256) and one of 88, hence {2, 1}. Without an RU size the
// same 600 bytes are one RU of 256 + 256 + 88. With brackets the single RU adds 0x08 to 0x62,
// giving 0x6A.
INSTANTIATE_TEST_SUITE_P(
    RuSizes, OutboundTest,
    ::testing::Values(OutboundCase{"Chained", 100, true, false, 250, {0x40, 0x00, 0x22}, {1, 1, 1}},
                      OutboundCase{"SeveralRusWithoutChainingInBind", 100, false, false, 250, {0x40, 0x00, 0x22}, {1, 1, 1}},
                      OutboundCase{"OneRu", 300, false, false, 250, {0x00}, {1}},
                      OutboundCase{"OneRuChained", 512, true, false, 600, {0x40, 0x22}, {2, 1}},
                      OutboundCase{"NoRuSize", 0, false, false, 600, {0x00}, {3}},
                      OutboundCase{"BracketOpened", 300, true, true, 10, {0x6A}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a BIND there is no RU size to split by: 300 bytes stay one RU, made of elements of 256
// and 44 bytes, and go to the SSCP index instead of the PLU index.
TEST_F(SnaSessionTest, OutsideTheLuLuSessionOneRuGoesOverTheSscpFlow)
{
    OpenSscp();
    Bytes data(300, 0xC1);
    ASSERT_TRUE(sna->Send(data.data(), data.size()));
    Sent ru;
    ASSERT_TRUE(Take(ru));
    EXPECT_EQ(ru.h.qualifier, FMI_Q_SSCP_LU);
    EXPECT_EQ(ru.h.flags, 0x62);
    EXPECT_EQ(ru.elements.size(), 2u);
    EXPECT_EQ(ru.data, data);
    EXPECT_EQ(ru.h.desti, snaclient::SscpIndex(0));
}

// ---- status control

FmiMessage* Request(SnaSessionTest& t, FmiMessage* m, std::uint8_t code, std::uint8_t rqr, std::uint16_t sense1 = 0)
{
    (void)t;
    m->code = code;
    m->rqr = rqr;
    FmiPut16(m->sense1, sense1);
    return m;
}

// The first BID is accepted and the second, arriving with the bracket already begun, is refused
// with 0x0813. The chain that follows must then be answered on its own merits, with sense 0.
TEST_F(SnaSessionTest, ABidInBracketIsAnsweredAckneg0813AndNotHeldAgainstTheNextChain)
{
    OpenSscp();
    Bind(2, 256, true, true);
    Inject(Request(*this, From(FMI_STATUS_CONTROL, FMI_Q_SC_REQUEST, 1, true), 0x14, 1));
    Sent ack;
    ASSERT_TRUE(Take(ack));
    EXPECT_EQ(ack.h.type, FMI_T_POSITIVE);
    EXPECT_EQ(ack.h.qualifier, FMI_Q_SC_REQUEST);
    EXPECT_EQ(Wnd.nKeyboardLock, 6);
    Inject(Request(*this, From(FMI_STATUS_CONTROL, FMI_Q_SC_REQUEST, 1, true), 0x14, 1));
    ASSERT_TRUE(Take(ack));
    EXPECT_EQ(ack.h.type, FMI_T_NEGATIVE);
    EXPECT_EQ(FmiGet16(ack.h.sense1), 0x0813);
    // answered at once, before any interpretation could reset the sense code
    InjectData(WriteText("AFTERBID"), 0x61);
    Sent rsp;
    ASSERT_TRUE(Take(rsp));
    EXPECT_EQ(rsp.h.type, FMI_T_POSITIVE) << "the BID's sense code was sent against the chain";
    EXPECT_EQ(FmiGet16(rsp.h.sense1), 0);
}

// A printer LU of LU type 1: the chains' SCS records and the ends of their jobs.
class ScsPrinterTest : public SnaSessionTest {
protected:
    struct Records : IDataStreamHooks {
        // Turns one call into one string: "begin " in front if the job starts, the bytes as
        // characters, and "end" behind if it ends. Data AB that starts a job gives "begin AB"; a
        // call with no data that ends it gives just "end".
        void DecodeSCSData(const std::uint8_t* data, std::size_t length, bool beginJob, bool endJob) override
        {
            std::string text = beginJob ? "begin " : "";
            for (std::size_t i = 0; i < length; ++i)
                text += char(data[i]);
            std::lock_guard<std::mutex> guard(lock);
            calls.push_back(endJob ? text + "end" : text);
        }
        // Returns a copy made under the lock, so the caller can compare it while further records
        // are being added.
        std::vector<std::string> Calls()
        {
            std::lock_guard<std::mutex> guard(lock);
            return calls;
        }
        std::mutex lock;
        std::vector<std::string> calls;
    };

    // The printer is listed as the first LU here, which lets SetUp open it with OpenSscp() and no
    // index.
    std::string ClientIni() const override
    {
        return "[LU 1]\nName=PRT1\nType=printer\nLink=test\n[LU 2]\nName=DISP1\nLink=test\n";
    }
    // Session type, LU name and hooks are in place before the open and the BIND, so the session is
    // a printer when the BIND is checked and LU type 1 is accepted. The Bind arguments are LU
    // type, RU size, chaining and brackets.
    void SetUp() override
    {
        SnaSessionTest::SetUp();
        Wnd.nSessionType = 0; // a printer; the BIND makes it LU type 1
        SetText(Wnd.szLUName, "PRT1");
        SetDataStreamHooks(HookOwner::Printer, &records);
        OpenSscp();
        Bind(1, 256, true, true);
    }
    // Injects the status message that tells the session it is between brackets. It carries no
    // data, so the end of the job it causes appears as a record of its own.
    void EndOfBracket()
    {
        FmiMessage* status = From(FMI_STATUS_CONTROL, FMI_Q_SC_STATUS, 0, false);
        status->code = FMI_SS_BETB;
        Inject(status);
    }
    static Bytes Ru(const char* text) { return Bytes(text, text + std::strlen(text)); }

    Records records;
};

// A and B are one chain and reach the hook as a single record; C is a second chain in the same
// bracket and must not begin a job again. The second end of bracket finds no open job and adds
// nothing.
TEST_F(ScsPrinterTest, EndOfBracketEndsTheJobOnce)
{
    InjectData(Ru("A"), 0x48);  // first RU, begin bracket
    InjectData(Ru("B"), 0x20);  // last RU
    InjectData(Ru("C"), 0x60);  // a second chain of the bracket
    EXPECT_EQ(records.Calls(), (std::vector<std::string>{"begin AB", "C"})) << "no end inside the bracket";
    EndOfBracket();
    EndOfBracket();
    EXPECT_EQ(records.Calls(), (std::vector<std::string>{"begin AB", "C", "end"}));
}

// None of these chains has the begin-bracket bit 0x08. The job therefore starts with the first
// chain after the session begins, and again with the first one after an end of bracket.
TEST_F(ScsPrinterTest, WithoutABracketTheFirstChainBeginsTheJob)
{
    InjectData(Ru("X"), 0x60);
    InjectData(Ru("Y"), 0x60);
    EndOfBracket();
    InjectData(Ru("Z"), 0x60);
    EXPECT_EQ(records.Calls(), (std::vector<std::string>{"begin X", "Y", "end", "begin Z"}));
}

// 0x68 is a whole chain (0x60) that begins a bracket (0x08). TWO arrives with ONE's job still
// open, so an "end" is recorded before "begin TWO". Before THREE the job was already closed, so
// only one "end" stands there.
TEST_F(ScsPrinterTest, ABracketBeganWhileAJobIsOpenEndsThatJobFirst)
{
    InjectData(Ru("ONE"), 0x68);
    InjectData(Ru("TWO"), 0x68);
    EndOfBracket();
    InjectData(Ru("THREE"), 0x68);
    EXPECT_EQ(records.Calls(), (std::vector<std::string>{"begin ONE", "end", "begin TWO", "end", "begin THREE"}));
}

// The signal asks for a reply, but the empty data RU sent for it takes the place of the
// acknowledgement; a second message would be one too many.
TEST_F(SnaSessionTest, ASignalIsAnsweredWithAnEmptyRuAndNoAcknowledgement)
{
    OpenSscp();
    Bind(2, 256, true, false);
    Inject(Request(*this, From(FMI_STATUS_CONTROL, FMI_Q_SC_REQUEST, 1, true), FMI_SC_SIGNAL, 1, 1));
    Sent ru;
    ASSERT_TRUE(Take(ru));
    EXPECT_EQ(ru.h.msgtype, FMI_DATA);
    EXPECT_EQ(ru.h.qualifier, FMI_Q_LU_LU);
    EXPECT_EQ(ru.h.flags, 0x62);
    EXPECT_TRUE(ru.elements.empty());
    EXPECT_TRUE(NothingSent()) << "a sent message acknowledged as well";
}

TEST_F(SnaSessionTest, MessagesForAnotherPartnerAreReleased)
{
    OpenSscp();
    FmiMessage* m = From(FMI_DATA, FMI_Q_SSCP_LU, 0, false);
    // Redirects the message to a partner number the session does not serve. The live count of 0 at
    // the end shows that the message was freed, not merely ignored.
    m->destp = 0x13;
    m->flags = 0x60;
    Inject(m);
    EXPECT_TRUE(NothingSent());
    EXPECT_EQ(FmiLiveMessages(), 0u);
}

TEST_F(SnaSessionTest, CloseDuringAFloodOfInboundDataEndsCleanly)
{
    OpenSscp();
    Bind(2, 256, true, false);
    Bytes w = WriteText("FLOOD");
    std::vector<std::uint8_t> bytes;
    // Each message is serialized into a plain buffer and released before the bytes are injected,
    // so the loop keeps no message objects alive. The buffer has room for the header and one
    // element, which is enough for this short record.
    for (int i = 0; i < 3000; ++i) {
        FmiMessage* m = From(FMI_DATA, FMI_Q_LU_LU, 0, true);
        m->flags = 0x60;
        PutData(m, w);
        bytes.resize(FMI_HEADER_SIZE + FMI_ELEMENT_SIZE);
        FmiSerialize(m, bytes.data(), bytes.size());
        sepdburl(m);
        ASSERT_EQ(snatest_inject(bytes.data(), bytes.size()), FMI_OK);
    }
    {
        // Both calls must return while this thread holds the mutex, even if the routine is blocked
        // on it with data still queued.
        MutexLock hold(Wnd.hHostUpdateMutex); // the routine waits for it while the session ends
        DisconnectSession(true);
        DestroySession();
    }
    EXPECT_EQ(SnaSession.load(), nullptr);
}

// ---- open errors

struct OpenErrorCase {
    const char* name;
    std::uint16_t code;
    bool anyResource;
    unsigned box;          // 0: none
    // The same name as before means a retry of the same LU, another name a move to the next one.
    const char* nextLu;    // the LU the retry asks for; nullptr: given up
};

class OpenErrorFixture : public SnaSessionTest {
protected:
    // Answers the pending open with an error whose first sense word is the given code. It is used
    // after OpenedLu has taken the request, so that the next Take sees only what the refusal
    // caused.
    void Refuse(std::uint16_t code)
    {
        FmiMessage* err = From(FMI_OPEN, FMI_Q_ERROR, FMI_T_SSCP, false);
        FmiPut16(err->sense1, code);
        Inject(err);
    }
    // Takes the next sent message and reads the LU name from its 10-byte field at offset 11,
    // cutting it at the first blank: "DISP1" plus five blanks gives "DISP1". It returns an empty
    // string if nothing was sent, which also ends the loop in the activating test.
    std::string OpenedLu()
    {
        Sent open;
        if (!Take(open))
            return "";
        std::string name(reinterpret_cast<const char*>(open.first + 11), 10);
        return name.substr(0, name.find(' '));
    }
};

class OpenErrorTest : public OpenErrorFixture, public ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(OpenErrorTest, RetriesMovesOnOrGivesUp)
{
    const OpenErrorCase c = GetParam();
    Wnd.bAnyResource = c.anyResource;
    ASSERT_TRUE(ConnectSession());
    ASSERT_EQ(OpenedLu(), "DISP1");
    Refuse(c.code);
    if (c.box)
        EXPECT_TRUE(HasBox(sink, c.box)) << c.box;
    else
        EXPECT_TRUE(sink.Boxes().empty());
    // The sink only records timers, so the test checks that the connect timer was started and then
    // calls ConnectSession in its place. An attempt that was given up must leave no timer behind.
    if (c.nextLu) {
        EXPECT_EQ(sink.Count(sink.timers, IDT_CONNECT), 1);
        ASSERT_TRUE(ConnectSession()); // the timer's tick
        EXPECT_EQ(OpenedLu(), c.nextLu);
        EXPECT_EQ(sna->m_nConnectionState, CS_CONNECTING);
    } else {
        EXPECT_EQ(sink.Count(sink.timers, IDT_CONNECT), 0);
        EXPECT_EQ(sna->m_nConnectionState, CS_NOT_CONNECTED);
    }
}

// Whether the next LU is tried depends on both the code and bAnyResource: 0x0053 moves on to DISP2
// with it and gives up without it, while 0x0057 gives up even with it. 0x1009 and 0x100B silently
// retry the same LU.
INSTANTIATE_TEST_SUITE_P(
    Codes, OpenErrorTest,
    ::testing::Values(OpenErrorCase{"NotVerifiedNextLu", 0x0053, true, 10140, "DISP2"},
                      OpenErrorCase{"NotVerifiedGivesUp", 0x0053, false, 10140, nullptr},
                      OpenErrorCase{"AlreadyOpenNextLu", 0x0055, true, 10111, "DISP2"},
                      OpenErrorCase{"NoFreeLu", 0x0057, true, 10112, nullptr},
                      OpenErrorCase{"NoControlBlock", 0x0812, true, 0, nullptr},
                      OpenErrorCase{"Activating", 0x1009, false, 0, "DISP1"},
                      OpenErrorCase{"LinkInactive", 0x100B, false, 0, "DISP1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpenErrorLogCase {
    std::uint16_t code;
    const char* text; // after "Open (SSCP) Error Response: "
    // True only for the two codes that retry the same LU; for the others the retry line must be
    // absent from the log.
    bool retried;
};

class OpenErrorLogTest : public OpenErrorFixture, public ::testing::WithParamInterface<OpenErrorLogCase> {};

TEST_P(OpenErrorLogTest, LogsTheCodesText)
{
    const OpenErrorLogCase c = GetParam();
    // Switched on before connecting, so that tracing is already active when the refusal is
    // handled.
    Wnd.bTrace = 1;
    ASSERT_TRUE(ConnectSession());
    ASSERT_EQ(OpenedLu(), "DISP1");
    Refuse(c.code);
    EXPECT_TRUE(hooks.Logged(std::string("Open (SSCP) Error Response: ") + c.text));
    EXPECT_EQ(hooks.Logged("Retrying Open (SSCP) request..."), c.retried);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OpenErrorLogTest,
    ::testing::Values(OpenErrorLogCase{0x0053, "LU not verified (make sure LU is in Configured Users) (0x0053)", false},
                      OpenErrorLogCase{0x0055, "SSCP connection already open (0x0055)", false},
                      OpenErrorLogCase{0x0057, "There's no free LU in the group (0x0057)", false},
                      OpenErrorLogCase{0x0812, "No free session control block is available (0x0812)", false},
                      OpenErrorLogCase{0x1009, "Connection is in the process of activating from another process (0x1009)",
                                       true},
                      OpenErrorLogCase{0x100B, "Link service is active, but connection is not active (0x100B)", true},
                      OpenErrorLogCase{0x0801, "", false}));

// Being a TEST_F it runs once and outside the parameter table, so the body must not call
// GetParam(). The same holds for the other TEST_F cases on this fixture.
TEST_F(OpenErrorTest, AnotherCodeLeavesTheAttemptPending)
{
    ASSERT_TRUE(ConnectSession());
    ASSERT_EQ(OpenedLu(), "DISP1");
    Refuse(0x0801);
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_EQ(sink.Count(sink.timers, IDT_CONNECT), 0);
    EXPECT_EQ(sna->m_nConnectionState, CS_CONNECTING);
    EXPECT_TRUE(NothingSent());
}

TEST_F(OpenErrorTest, ACancelledAttemptShowsTheCodesMessageAndEndsInsteadOfTryingTheNextLu)
{
    Wnd.bAnyResource = 1;
    ASSERT_TRUE(ConnectSession());
    ASSERT_EQ(OpenedLu(), "DISP1");
    // Set only after the open has gone out, so the cancellation meets an attempt in progress.
    // Without it, 0x0055 together with bAnyResource would start the timer for DISP2. Handling the
    // refusal also clears the flag again.
    Wnd.bConnectCancelled = 1;
    Refuse(0x0055);
    EXPECT_TRUE(HasBox(sink, 10111));
    EXPECT_FALSE(Wnd.bConnectCancelled);
    EXPECT_EQ(sink.Count(sink.timers, IDT_CONNECT), 0);
    EXPECT_EQ(sna->m_nConnectionState, CS_NOT_CONNECTED);
}

// Refuses the two display LUs in turn. Once no further match is left, the message is 10141 and the
// attempt ends, instead of starting over at DISP1.
TEST_F(OpenErrorTest, EveryMatchingLuInUseEndsWith10141)
{
    Wnd.bAnyResource = 1;
    ASSERT_TRUE(ConnectSession());
    EXPECT_EQ(OpenedLu(), "DISP1");
    Refuse(0x0055);
    ASSERT_TRUE(ConnectSession());
    EXPECT_EQ(OpenedLu(), "DISP2") << "the printer LU is skipped";
    Refuse(0x0055);
    EXPECT_TRUE(HasBox(sink, 10141));
    EXPECT_EQ(sna->m_nConnectionState, CS_NOT_CONNECTED);
}

TEST_F(OpenErrorTest, AnOpenStillActivatingIsRetriedABoundedNumberOfTimes)
{
    ASSERT_TRUE(ConnectSession());
    int opens = 0;
    // The cap of 100 stops the test if the session never gives up, so kMaxActivatingRetries has to
    // stay below it.
    while (OpenedLu() == "DISP1" && opens < 100) {
        ++opens;
        Refuse(0x1009);
        if (sna->m_nConnectionState != CS_CONNECTING)
            break;
        ASSERT_TRUE(ConnectSession());
    }
    // The first open is not a retry, hence the extra one: a limit of 3 would give 4 opens.
    EXPECT_EQ(opens, kMaxActivatingRetries + 1);
    EXPECT_TRUE(HasBox(sink, 10113));
    EXPECT_EQ(sna->m_nConnectionState, CS_NOT_CONNECTED);
}

TEST_F(OpenErrorTest, ZeroIsRetriedFiveTimesCountedAcrossAttemptsThen10113)
{
    ASSERT_TRUE(ConnectSession());
    // the counter is the process's: run it out once, so that it starts from 0
    for (int i = 0; i < 10 && !HasBox(sink, 10113); ++i) {
        ASSERT_EQ(OpenedLu(), "DISP1");
        Refuse(0x0000);
        if (!HasBox(sink, 10113))
            ASSERT_TRUE(ConnectSession());
    }
    ASSERT_TRUE(HasBox(sink, 10113));
    // Removes the box from the run-out, or the checks below would find it at once.
    sink.Clear();
    Wnd.bAnyResource = 1;
    ASSERT_TRUE(ConnectSession());
    // Five refusals with code 0 are each followed by another open of DISP1 and no box. The sixth,
    // after the loop, shows 10113, and as bAnyResource is set the next open asks for DISP2.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(OpenedLu(), "DISP1") << i;
        Refuse(0x0000);
        EXPECT_FALSE(HasBox(sink, 10113)) << i;
        ASSERT_TRUE(ConnectSession());
    }
    EXPECT_EQ(OpenedLu(), "DISP1");
    Refuse(0x0000);
    EXPECT_TRUE(HasBox(sink, 10113));
    ASSERT_TRUE(ConnectSession());
    EXPECT_EQ(OpenedLu(), "DISP2") << "the next LU after five retries";
}

} // namespace
