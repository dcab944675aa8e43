/*
 * Plays server bytes into a telnet and TN3270E protocol object and checks the reply bytes, the
 * events and records passed to the recorder, and the mode flags. A Fixture joins one protocol to
 * one recorder and resets it with settings from Display or Printer. Negotiation is played before
 * records, because what was agreed decides how later bytes are read; tests of a single step clear
 * the recorder in between. The tests near the end frame outgoing data, whose form depends on that
 * same negotiated state.
 */
#include "protocol_recorder.h"

#include <gtest/gtest.h>

using namespace telnet;

namespace {

// Parameterised cases print as their name.
template <class T>
    requires requires(const T& t) { t.name; }
void PrintTo(const T& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kModel2 = "IBM 3270 Model 2 (24 x 80)";
const char* const kModel5 = "IBM 3270 Model 5 (27 x 132)";

Tn3270Settings Display(bool tn3270e, bool responses = false, const std::string& device = "")
{
    Tn3270Settings s;
    s.bTN3270E = tn3270e;
    s.bResponses = responses;
    s.modelName = kModel2;
    s.deviceName = device;
    return s;
}

// With viaAssociate the device name goes out after TN_ASSOCIATE, otherwise after TN_CONNECT, as
// the two printer rows of the negotiation table show.
Tn3270Settings Printer(bool viaAssociate, const std::string& device)
{
    Tn3270Settings s;
    s.bTN3270E = true;
    s.bPrinter = true;
    s.bConnectViaAssociate = viaAssociate;
    s.modelName = "IBM-3287-1";
    s.deviceName = device;
    return s;
}

// The payload is copied as it is, so a 0xFF data byte inside it has to be doubled by the caller.
Bytes Sub(const Bytes& payload) { return B({IAC, SB}) + payload + B({IAC, SE}); }
Bytes Cmd(int cmd, int option) { return B({IAC, cmd, option}); }
// Sequence bytes are not doubled here. For a sequence byte of 0xFF the caller has to add the
// second IAC, or the protocol would read the byte as the start of a command.
Bytes Header(int type, int rsp = 0, int seqHi = 0, int seqLo = 0) { return B({type, 0, rsp, seqHi, seqLo}); }
Bytes Eor() { return B({IAC, EOR}); }

// The server's side of a TN3270E negotiation up to FUNCTIONS IS of `functions`.
Bytes Tn3270eServer(const Bytes& functions)
{
    // The server's whole side goes in at once without waiting for the client, so the FUNCTIONS IS
    // list is the test's choice and need not match what the client requested.
    return Cmd(DO, OPT_TN3270E) + Sub(B({OPT_TN3270E, TN_SEND, TN_DEVICE_TYPE})) +
           Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E") + B({TN_CONNECT}) + S("LU01")) +
           Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_IS}) + functions);
}

// The recorder is declared before the protocol because members are built in that order and the
// protocol is constructed with the recorder. The recorder also keeps the address of proto, so a
// copied or moved Fixture would point back to the old object.
struct Fixture {
    ProtocolRecorder rec;
    CTn3270Protocol proto{rec};
    explicit Fixture(const Tn3270Settings& s)
    {
        rec.protocol = &proto;
        proto.Reset(s);
    }
    // False means that the session has been ended by a reject or by a refused option that it
    // cannot do without.
    bool Feed(const Bytes& b) { return proto.Receive(b.data(), b.size()); }
};

// ---- answers to the server's negotiation, byte for byte

struct NegotiationCase {
    const char* name;
    Tn3270Settings settings;
    Bytes server;
    Bytes client;
};

class Negotiation : public ::testing::TestWithParam<NegotiationCase> {};

TEST_P(Negotiation, AnswersByteForByte)
{
    const auto& c = GetParam();
    Fixture f(c.settings);
    EXPECT_TRUE(f.Feed(c.server));
    // The whole output is compared, so an extra, missing or reordered answer fails as well as a
    // wrong one.
    EXPECT_EQ(Hex(f.rec.wire), Hex(c.client));
}

// Answers stand in the order of the requests. DO EOR sent twice yields one WILL EOR, but a DONT
// after DO, or a WONT after WILL, makes the next request new. With responses off, a server request
// for functions 0 and 2 is met by a REQUEST for 0 alone; with responses on, the same list is
// accepted with IS. The name literal in the last row is split because B is a hex digit and would
// otherwise be read as part of the \xFF escape.
const NegotiationCase kNegotiationCases[] = {
    {"PlainTn3270", Display(false),
     Cmd(DO, OPT_TTYPE) + Sub(B({OPT_TTYPE, TTYPE_SEND})) + Cmd(DO, OPT_EOR) + Cmd(WILL, OPT_EOR) +
         Cmd(DO, OPT_BINARY) + Cmd(WILL, OPT_BINARY),
     Cmd(WILL, OPT_TTYPE) + Sub(B({OPT_TTYPE, TTYPE_IS}) + S("IBM-3278-2")) + Cmd(WILL, OPT_EOR) +
         Cmd(DO, OPT_EOR) + Cmd(WILL, OPT_BINARY) + Cmd(DO, OPT_BINARY)},
    {"Tn3270eOffRefusedAndTerminalTypeWithoutSuffix", Display(false),
     Cmd(DO, OPT_TN3270E) + Cmd(DO, OPT_TTYPE) + Sub(B({OPT_TTYPE, TTYPE_SEND})),
     Cmd(WONT, OPT_TN3270E) + Cmd(WILL, OPT_TTYPE) + Sub(B({OPT_TTYPE, TTYPE_IS}) + S("IBM-3278-2"))},
    {"Tn3270eOnTerminalTypeHasSuffix", Display(true),
     Cmd(DO, OPT_TN3270E) + Cmd(DO, OPT_TTYPE) + Sub(B({OPT_TTYPE, TTYPE_SEND})),
     Cmd(WILL, OPT_TN3270E) + Cmd(WILL, OPT_TTYPE) + Sub(B({OPT_TTYPE, TTYPE_IS}) + S("IBM-3278-2-E"))},
    {"RepeatedDoAnsweredOnce", Display(false), Cmd(DO, OPT_EOR) + Cmd(DO, OPT_EOR) + Cmd(WILL, OPT_SGA) + Cmd(WILL, OPT_SGA),
     Cmd(WILL, OPT_EOR) + Cmd(DO, OPT_SGA)},
    {"OtherOptions", Display(false),
     Cmd(DO, OPT_ECHO) + Cmd(DO, 31) + Cmd(DO, OPT_SGA) + Cmd(WILL, OPT_ECHO) + Cmd(WILL, 31) + Cmd(WILL, 99),
     Cmd(WONT, OPT_ECHO) + Cmd(WONT, 31) + Cmd(WILL, OPT_SGA) + Cmd(DO, OPT_ECHO) + Cmd(DONT, 31) + Cmd(DONT, 99)},
    {"WontAndDontNeverAnswered", Display(false), Cmd(WONT, OPT_ECHO) + Cmd(DONT, 31) + Cmd(WONT, OPT_SGA), B({})},
    {"WontEchoThenWillEchoIsANewRequest", Display(false),
     Cmd(WILL, OPT_ECHO) + Cmd(WONT, OPT_ECHO) + Cmd(WILL, OPT_ECHO) + Cmd(WILL, OPT_ECHO),
     Cmd(DO, OPT_ECHO) + Cmd(DO, OPT_ECHO)},
    {"WontSgaThenWillSgaIsANewRequest", Display(false), Cmd(WILL, OPT_SGA) + Cmd(WONT, OPT_SGA) + Cmd(WILL, OPT_SGA),
     Cmd(DO, OPT_SGA) + Cmd(DO, OPT_SGA)},
    {"DontThenDoIsANewRequest", Display(true),
     Cmd(DO, OPT_SGA) + Cmd(DONT, OPT_SGA) + Cmd(DO, OPT_SGA) + Cmd(DO, OPT_TTYPE) + Cmd(DONT, OPT_TTYPE) +
         Cmd(DO, OPT_TTYPE) + Cmd(DO, OPT_TN3270E) + Cmd(DONT, OPT_TN3270E) + Cmd(DO, OPT_TN3270E),
     Cmd(WILL, OPT_SGA) + Cmd(WILL, OPT_SGA) + Cmd(WILL, OPT_TTYPE) + Cmd(WILL, OPT_TTYPE) + Cmd(WILL, OPT_TN3270E) +
         Cmd(WILL, OPT_TN3270E)},
    {"WontForTheOtherDirectionKeepsTheAgreement", Display(false),
     Cmd(DO, OPT_SGA) + Cmd(WONT, OPT_SGA) + Cmd(DO, OPT_SGA) + Cmd(WILL, OPT_ECHO) + Cmd(DONT, OPT_ECHO) +
         Cmd(WILL, OPT_ECHO),
     Cmd(WILL, OPT_SGA) + Cmd(DO, OPT_ECHO)},
    {"OtherCommandsIgnored", Display(false), B({IAC, 0xF1, IAC, 0xF9, IAC, SE, IAC, 0xF4}) + Cmd(DO, OPT_EOR),
     Cmd(WILL, OPT_EOR)},
    {"DeviceTypeRequestDisplay", Display(true), Sub(B({OPT_TN3270E, TN_SEND, TN_DEVICE_TYPE})),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_REQUEST}) + S("IBM-3278-2-E"))},
    {"DeviceTypeRequestWithName", Display(true, false, "TCP00042"), Sub(B({OPT_TN3270E, TN_SEND, TN_DEVICE_TYPE})),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_REQUEST}) + S("IBM-3278-2-E") + B({TN_CONNECT}) + S("TCP00042"))},
    {"DeviceTypeRequestPrinterConnect", Printer(false, "PRT1"), Sub(B({OPT_TN3270E, TN_SEND, TN_DEVICE_TYPE})),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_REQUEST}) + S("IBM-3287-1") + B({TN_CONNECT}) + S("PRT1"))},
    {"DeviceTypeRequestPrinterAssociate", Printer(true, "TCP00042"), Sub(B({OPT_TN3270E, TN_SEND, TN_DEVICE_TYPE})),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_REQUEST}) + S("IBM-3287-1") + B({TN_ASSOCIATE}) + S("TCP00042"))},
    {"DeviceTypeIsRequestsFunctionsWithoutResponses", Display(true),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E") + B({TN_CONNECT}) + S("LU01")),
     Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 1, 3, 4}))},
    {"DeviceTypeIsRequestsFunctionsWithResponses", Display(true, true),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E")),
     Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 1, 2, 3, 4}))},
    {"FunctionsRequestBindResponsesWithResponsesOff", Display(true),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E")) +
         Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 2})),
     Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 1, 3, 4})) + Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0}))},
    {"FunctionsRequestBindResponsesWithResponsesOn", Display(true, true),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E")) +
         Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 2})),
     Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 1, 2, 3, 4})) + Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_IS, 0, 2}))},
    {"DisplayCountersDataStreamCtl", Display(true, true),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E")) +
         Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 1, 2})),
     Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 1, 2, 3, 4})) + Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 1, 2}))},
    {"PrinterAcceptsScsCtlCodes", Printer(false, ""),
     Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3287-1")) +
         Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 3, 4})),
     Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 1, 3, 4})) + Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_IS, 3, 4}))},
    {"FunctionsIsNotAnswered", Display(true), Tn3270eServer(B({0, 2})),
     Cmd(WILL, OPT_TN3270E) + Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_REQUEST}) + S("IBM-3278-2-E")) +
         Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 1, 3, 4}))},
    {"DoubledIacInsideSubnegotiation", Display(true, false, "A\xFF" "B"), Sub(B({OPT_TN3270E, TN_SEND, TN_DEVICE_TYPE})),
     B({IAC, SB, OPT_TN3270E, TN_DEVICE_TYPE, TN_REQUEST}) + S("IBM-3278-2-E") + B({TN_CONNECT, 'A', IAC, IAC, 'B'}) +
         B({IAC, SE})},
};

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Negotiation, ::testing::ValuesIn(kNegotiationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tn3270Protocol, DeviceTypeIsEntersTn3270eModeWithConfiguredAlternateSize)
{
    Tn3270Settings s = Display(true);
    s.modelName = kModel5;
    Fixture f(s);
    // The ten characters of LONGNAME99 are cut to eight, so the event below reports LONGNAME.
    f.Feed(Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-5-E") + B({TN_CONNECT}) + S("LONGNAME99")));
    EXPECT_TRUE(f.proto.IsTN3270E());
    // The server sent neither EOR nor BINARY options. Entering TN3270E counts as agreement to
    // both.
    EXPECT_TRUE(f.proto.EorAgreed());
    EXPECT_TRUE(f.proto.BinaryAgreed());
    EXPECT_EQ(f.rec.events, (std::vector<std::string>{"device-name LONGNAME", "alternate 27x132"}));
}

TEST(Tn3270Protocol, WillEorTakesAlternateSizeFromModelOrDefault)
{
    // The size lookup ignores case, as the lower-case model 3 shows, and an unknown model falls
    // back to 24x80. GetDeviceType differs, since it compares the name exactly.
    for (auto [model, expected] : {std::pair{kModel5, "alternate 27x132"}, std::pair{"ibm 3270 model 3 (32 x 80)", "alternate 32x80"},
                                   std::pair{"Unknown", "alternate 24x80"}}) {
        Tn3270Settings s = Display(false);
        s.modelName = model;
        Fixture f(s);
        // The second WILL EOR must not announce the size again, hence exactly one expected event.
        f.Feed(Cmd(WILL, OPT_EOR) + Cmd(WILL, OPT_EOR));
        EXPECT_EQ(f.rec.events, std::vector<std::string>{expected}) << model;
    }
}

TEST(Tn3270Protocol, FunctionsIsKeepsOnlyTheAgreedFunctions)
{
    Fixture f(Display(true, true));
    f.Feed(Tn3270eServer(B({0, 2})));
    // Functions() keeps one bit for each function number: the list 0, 2 gives bits 0 and 2, which
    // is 5. The client had also asked for 1, 3 and 4, and those bits must be gone.
    EXPECT_EQ(f.proto.Functions(), (1u << FN_BIND_IMAGE) | (1u << FN_RESPONSES));
    EXPECT_FALSE(f.proto.HasFunction(FN_SYSREQ));
    EXPECT_EQ(f.proto.SessionState(), 3u);
    EXPECT_FALSE(f.proto.IsNVT(false));
}

TEST(Tn3270Protocol, FunctionFlagsSurviveReset)
{
    Fixture f(Display(true, true));
    f.Feed(Tn3270eServer(B({4})));
    // Reset takes the mode and the session state back to the start but leaves the function bits
    // alone, so HasFunction by itself does not tell whether TN3270E is on.
    f.proto.Reset(Display(true, true));
    EXPECT_TRUE(f.proto.HasFunction(FN_SYSREQ));
    EXPECT_FALSE(f.proto.IsTN3270E());
    EXPECT_EQ(f.proto.SessionState(), 0u);
}

struct RejectCase {
    int reason;
    const char* logName;
};

class Reject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(Reject, StopsAndReportsTheReason)
{
    Fixture f(Display(true));
    // The reject stands between two ordinary requests. The first has an answer waiting when the
    // reject arrives, and the second must no longer be processed.
    Bytes in = Cmd(DO, OPT_EOR) + Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_REJECT, TN_REASON, GetParam().reason})) +
               Cmd(DO, OPT_BINARY);
    EXPECT_FALSE(f.Feed(in));
    EXPECT_EQ(f.rec.events, std::vector<std::string>{"reject " + std::to_string(GetParam().reason)});
    EXPECT_TRUE(f.rec.wire.empty()) << "answers gathered before the reject are dropped";
    EXPECT_EQ(f.rec.log.back(), std::string("Received SB TN3270E DEVICE-TYPE REJECT REASON ") + GetParam().logName);
    // The stop lasts beyond the chunk with the reject: a later, well-formed request is turned down
    // too.
    EXPECT_FALSE(f.Feed(Cmd(DO, OPT_TTYPE)));
}

// Reason 9 has no name of its own, so the log says (unknown) while the event still carries the
// number.
INSTANTIATE_TEST_SUITE_P(Reasons, Reject,
                         ::testing::Values(RejectCase{0, "CONN_PARTNER"}, RejectCase{1, "DEVICE_IN_USE"},
                                           RejectCase{3, "INV_DEVICE_NAME"}, RejectCase{7, "UNSUPPORTED_REQ"},
                                           RejectCase{9, "(unknown)"}));

TEST(Tn3270Protocol, WontOrDontBinaryOrEorEndsTheConnection)
{
    for (int cmd : {WONT, DONT})
        for (int option : {OPT_BINARY, OPT_EOR}) {
            Fixture f(Display(false));
            // The refusal arrives in the middle of a record, after F5 C1 and before C2 and EOR.
            // Neither the half record nor the answers to the three earlier requests may come out.
            Bytes in = Cmd(DO, OPT_TTYPE) + Cmd(WILL, OPT_EOR) + Cmd(WILL, OPT_BINARY) + S("\xF5\xC1") +
                       Cmd(cmd, option) + S("\xC2") + Eor();
            EXPECT_FALSE(f.Feed(in));
            EXPECT_TRUE(f.rec.wire.empty());
            EXPECT_TRUE(f.rec.records.empty());
            EXPECT_EQ(f.rec.events.back(), "refused " + std::to_string(option));
        }
}

TEST(Tn3270Protocol, WontOrDontEchoClearsServerEchoAndAWillEchoSetsItAgain)
{
    for (std::uint8_t refusal : {WONT, DONT}) {
        Fixture f(Display(false));
        f.Feed(Cmd(WILL, OPT_ECHO));
        EXPECT_TRUE(f.proto.ServerEcho());
        // Unlike BINARY and EOR, losing ECHO does not end the session, so Feed stays true.
        EXPECT_TRUE(f.Feed(Cmd(refusal, OPT_ECHO)));
        EXPECT_FALSE(f.proto.ServerEcho()) << int(refusal);
        // After DONT this WILL ECHO gets no new DO, as the negotiation table shows, but it still
        // has to set the flag. The flag and the memory of what was answered are therefore
        // separate.
        EXPECT_TRUE(f.Feed(Cmd(WILL, OPT_ECHO)));
        EXPECT_TRUE(f.proto.ServerEcho()) << int(refusal);
    }
}

// ---- NVT mode

TEST(Tn3270Protocol, IsNvtFollowsNegotiation)
{
    Fixture plain(Display(false));
    EXPECT_TRUE(plain.proto.IsNVT(false));
    EXPECT_FALSE(plain.proto.IsNVT(true));
    // EOR alone does not leave NVT mode in plain TN3270. The mode changes once BINARY is agreed as
    // well.
    plain.Feed(Cmd(WILL, OPT_EOR));
    EXPECT_TRUE(plain.proto.IsNVT(false));
    plain.Feed(Cmd(WILL, OPT_BINARY));
    EXPECT_FALSE(plain.proto.IsNVT(false));

    Fixture e(Display(true));
    // The record has no EOR yet. NVT mode begins when the header has been read, not when the
    // record is complete.
    e.Feed(Tn3270eServer(B({})) + Header(TN_HEADER_NVT_DATA) + S("hi"));
    EXPECT_TRUE(e.proto.IsNVT(false));
    EXPECT_TRUE(e.proto.IsNVT(true));
}

TEST(Tn3270Protocol, PlainNvtTextIsShownAsItArrives)
{
    Fixture f(Display(false));
    f.Feed(S("login: "));
    // The EOR between x and y produces neither a record nor a break in the text, because NVT mode
    // is still on. The recorder joins adjoining text into one event.
    f.Feed(S("x") + Eor() + S("y"));
    EXPECT_EQ(f.rec.events, std::vector<std::string>{"nvt login: xy"});
    EXPECT_TRUE(f.rec.records.empty());
}

TEST(Tn3270Protocol, NvtDataContinuedInTheNextChunkIsNotReadAsHeader)
{
    Fixture f(Display(true));
    f.Feed(Tn3270eServer(B({})) + Header(TN_HEADER_NVT_DATA) + S("abc"));
    // These five bytes are as long as a header, so a protocol that expected a new header in each
    // chunk would swallow them all. The open record has to be remembered between calls.
    f.Feed(S("defgh"));
    f.Feed(S("ij") + Eor() + Header(TN_HEADER_NVT_DATA) + S("k") + Eor());
    ASSERT_GE(f.rec.events.size(), 3u);
    // The text of both records forms one event with the erase before it, so a second NVT record
    // does not erase the screen again.
    EXPECT_EQ(f.rec.events[f.rec.events.size() - 1], "nvt abcdefghijk");
    EXPECT_EQ(f.rec.events[f.rec.events.size() - 2], "erase-reset");
}

// ---- data types

struct DataTypeCase {
    const char* name;
    // The bytes must carry their own headers and EOR marks, since they are fed directly after the
    // negotiation.
    Bytes after; // what follows FUNCTIONS IS
    std::vector<std::string> events;
};

class DataTypes : public ::testing::TestWithParam<DataTypeCase> {};

TEST_P(DataTypes, ChangeStateAndDeliver)
{
    Fixture f(Display(true));
    f.Feed(Tn3270eServer(B({0})));
    // FUNCTIONS IS has already set state 3. Clearing here leaves just the effects of the row's own
    // bytes, which is why the first SSCP-LU row expects an erase but no state event.
    f.rec.events.clear();
    f.Feed(GetParam().after);
    EXPECT_EQ(f.rec.events, GetParam().events);
}

// The number after "record" is the data type from the header. A state event appears on a change:
// 3270 data moves 3 to 4, and SSCP-LU data or an UNBIND moves it back to 3. The erase belongs to
// entering or leaving a mode, so SSCP-LU records C1 and C2 in a row erase once, but C3 after a
// 3270 record erases again. UNBIND, response, request and unknown types are read up to their EOR
// without giving a record, so the next header is still found.
const DataTypeCase kDataTypeCases[] = {
    {"Data3270", Header(TN_HEADER_3270_DATA) + S("\xF5\xC3") + Eor(), {"state 4", "record 0: F5 C3 "}},
    {"SscpLuErasesOnceStateIsSet", Header(TN_HEADER_SSCP_LU_DATA) + S("\xF5\xF1") + Eor(),
     {"erase-reset", "record 7: F5 F1 "}},
    {"SscpLuErasesOnlyWhenTheModeIsEntered",
     Header(TN_HEADER_SSCP_LU_DATA) + S("\xC1") + Eor() + Header(TN_HEADER_SSCP_LU_DATA) + S("\xC2") + Eor() +
         Header(TN_HEADER_3270_DATA) + S("\xF1\xC3") + Eor() + Header(TN_HEADER_SSCP_LU_DATA) + S("\xC3") + Eor() +
         Header(TN_HEADER_SSCP_LU_DATA) + S("\xC4") + Eor(),
     {"erase-reset", "record 7: C1 ", "record 7: C2 ", "state 4", "record 0: F1 C3 ", "erase-reset", "state 3",
      "record 7: C3 ", "record 7: C4 "}},
    {"SscpLuAfterUnbindOrNvtErases",
     Header(TN_HEADER_3270_DATA) + S("\xF1") + Eor() + Header(TN_HEADER_UNBIND) + Eor() +
         Header(TN_HEADER_SSCP_LU_DATA) + S("\xC2") + Eor() + Header(TN_HEADER_NVT_DATA) + S("x") + Eor() +
         Header(TN_HEADER_SSCP_LU_DATA) + S("\xC3") + Eor(),
     {"state 4", "record 0: F1 ", "state 3", "erase-reset", "record 7: C2 ", "erase-reset", "nvt x", "erase-reset",
      "record 7: C3 "}},
    {"ScsData", Header(TN_HEADER_SCS_DATA) + S("\xC1\x15") + Eor(), {"state 4", "record 1: C1 15 "}},
    {"PrintEoj", Header(TN_HEADER_PRINT_EOJ) + Eor(), {"record 8: "}},
    {"NvtThen3270ErasesTwice",
     Header(TN_HEADER_NVT_DATA) + S("hi") + Eor() + Header(TN_HEADER_3270_DATA) + S("\xF1\xC3") + Eor(),
     {"erase-reset", "nvt hi", "erase-reset", "state 4", "record 0: F1 C3 "}},
    {"UnbindSkipped", Header(TN_HEADER_3270_DATA) + Eor() + Header(TN_HEADER_UNBIND) + S("\x32\x01") + Eor(),
     {"state 4", "record 0: ", "state 3"}},
    {"ResponseAndRequestSkipped", Header(TN_HEADER_RESPONSE) + S("\x00") + Eor() + Header(TN_HEADER_REQUEST) + Eor(), {}},
    {"UnknownTypeSkippedThenNextRecordRead", Header(0x42) + S("\xF5\xC1") + Eor() + Header(0) + S("\xF1") + Eor(),
     {"state 4", "record 0: F1 "}},
    {"NegotiationBetweenRecords", Header(0) + S("\xF1") + Eor() + Cmd(DO, 31) + Header(0) + S("\xF2") + Eor(),
     {"state 4", "record 0: F1 ", "record 0: F2 "}},
    {"IacDoubledInRecord", Header(0) + B({0xF1, 0xC3, IAC, IAC, 0x40}) + Eor(), {"state 4", "record 0: F1 C3 FF 40 "}},
};

INSTANTIATE_TEST_SUITE_P(Table, DataTypes, ::testing::ValuesIn(kDataTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tn3270Protocol, FirstSscpLuDataStartsTheAutoMacro)
{
    Fixture f(Display(true));
    // FUNCTIONS is left out on purpose for this case: the session is still in state 0 when the
    // SSCP-LU record arrives, so the record itself sets state 3 and starts the macro. After a
    // FUNCTIONS IS the state is 3 already and no macro event follows.
    f.Feed(Cmd(DO, OPT_TN3270E) + Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E")) +
           Header(TN_HEADER_SSCP_LU_DATA) + S("\xC1") + Eor());
    EXPECT_EQ(f.rec.events, (std::vector<std::string>{"device-name ", "alternate 24x80", "state 3", "auto-macro",
                                                      "record 7: C1 "}));
}

TEST(Tn3270Protocol, PlainRecordEntersLuLuState)
{
    Fixture f(Display(false));
    // Options and records share one chunk, so the agreement has to take effect at the very next
    // byte. State 4 is reported before the first record and not repeated for the second.
    f.Feed(Cmd(WILL, OPT_EOR) + Cmd(WILL, OPT_BINARY) + S("\xF5\xC3\x11\x40\x40") + Eor() + S("\xF1\xC3") + Eor());
    EXPECT_EQ(f.rec.events, (std::vector<std::string>{"alternate 24x80", "state 4", "record 0: F5 C3 11 40 40 ",
                                                      "record 0: F1 C3 "}));
}

// ---- BIND images

Bytes BindWith(std::size_t length, std::initializer_list<std::pair<std::size_t, int>> bytes)
{
    Bytes b(length, 0);
    for (auto [at, v] : bytes)
        b[at] = std::uint8_t(v);
    return b;
}

TEST(Tn3270Protocol, BindImageParsedWithLengthChecked)
{
    BindImage bind;
    // An image must reach byte 23, the alternate column count: 23 bytes end at index 22 and fail,
    // while the 24 bytes of noName below pass.
    EXPECT_FALSE(CTn3270Protocol::ParseBindImage(Bytes(23, 0).data(), 23, bind));

    // Zero sizes are replaced by defaults: byte 21 gives 80 columns and byte 22 gives 24 rows,
    // while 32 and 132 are kept. Byte 27 is the name length, here 12, and the name starts at byte
    // 28.
    Bytes full = BindWith(36, {{14, 2}, {20, 32}, {21, 0}, {22, 0}, {23, 132}, {27, 12}});
    for (std::size_t i = 28; i < 36; ++i)
        full[i] = std::uint8_t(0xC1 + i - 28);
    ASSERT_TRUE(CTn3270Protocol::ParseBindImage(full.data(), full.size(), bind));
    EXPECT_EQ(bind.luType, 2);
    EXPECT_EQ(bind.basicRows, 32u);
    EXPECT_EQ(bind.basicCols, 80u);
    EXPECT_EQ(bind.alternateRows, 24u);
    EXPECT_EQ(bind.alternateCols, 132u);
    EXPECT_EQ(bind.appName.size(), 8u) << "the name is at most 8 bytes";

    // The length byte says 8, but a 30-byte image has just bytes 28 and 29 left for the name.
    Bytes cut = BindWith(30, {{14, 1}, {27, 8}, {28, 0xC1}, {29, 0xC2}});
    ASSERT_TRUE(CTn3270Protocol::ParseBindImage(cut.data(), cut.size(), bind));
    EXPECT_EQ(bind.appName, B({0xC1, 0xC2})) << "a name cut short by the record stays inside it";

    // The image ends before the length byte at 27. As bind still holds the name from the call
    // before, the empty result also shows that parsing clears it.
    Bytes noName = BindWith(24, {{14, 3}});
    ASSERT_TRUE(CTn3270Protocol::ParseBindImage(noName.data(), noName.size(), bind));
    EXPECT_TRUE(bind.appName.empty());
}

TEST(Tn3270Protocol, BindImageRecordHasIacDoublingUndone)
{
    Fixture f(Display(true));
    f.Feed(Tn3270eServer(B({0})));
    f.rec.events.clear();
    // Three bytes are 0xFF, so 30 bytes become 33 on the wire. If the doubling were left in, later
    // fields would shift and the name would be read from the wrong place.
    Bytes bind = BindWith(30, {{14, 2}, {20, 0xFF}, {21, 0xFF}, {27, 2}, {28, 0xFF}, {29, 0xC1}});
    Bytes wire;
    CTn3270Protocol::AppendDoubled(wire, bind.data(), bind.size());
    f.Feed(Header(TN_HEADER_BIND_IMAGE) + wire + Eor() + Header(0) + S("\xF1") + Eor());
    EXPECT_EQ(f.rec.events, (std::vector<std::string>{"state 4", "bind lu 2", "record 0: F1 "}));
    EXPECT_EQ(f.rec.lastBind.basicRows, 255u);
    EXPECT_EQ(f.rec.lastBind.basicCols, 255u);
    EXPECT_EQ(f.rec.lastBind.appName, B({0xFF, 0xC1}));
}

TEST(Tn3270Protocol, ShortBindImageIsIgnored)
{
    Fixture f(Display(true));
    f.Feed(Tn3270eServer(B({0})) + Header(TN_HEADER_BIND_IMAGE) + Bytes(10, 0x31) + Eor());
    // Searching backwards from position 0 can match at the start alone, so this tests for a "bind"
    // prefix. Events from the negotiation are still in the list and are passed over.
    for (const auto& e : f.rec.events)
        EXPECT_NE(e.rfind("bind", 0), 0u) << e;
}

// ---- responses

struct ResponseCase {
    const char* name;
    Bytes header;
    // What the recorder reports back for a record: 0 for success, otherwise an error code.
    std::uint32_t sense;
    Bytes response;
};

class Responses : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(Responses, RecordAnsweredAsAsked)
{
    Fixture f(Display(true, true));
    f.Feed(Tn3270eServer(B({0, 2})));
    f.rec.wire.clear();
    // Set before the record is fed, because the response is written while Feed runs.
    f.rec.senseForRecords = GetParam().sense;
    f.Feed(GetParam().header + S("\xF1\xC2") + Eor());
    EXPECT_EQ(Hex(f.rec.wire), Hex(GetParam().response));
}

// A response is type 2, a zero byte, 0 for positive or 1 for negative, the echoed sequence, one
// data byte and EOR. TN_RQE asks for an answer on an error, TN_RQD in either case, TN_RQN for
// none. Sense 0x1003 becomes data byte 0x00 and the other errors become 0x02, so record 3 is
// answered 2 0 1 0 3 0. A sequence byte of 0xFF has to be doubled again on the way out.
const ResponseCase kResponseCases[] = {
    {"NoResponseWanted", Header(0, TN_RQN, 0, 1), 0, B({})},
    {"ErrorResponseWithoutError", Header(0, TN_RQE, 0, 2), 0, B({})},
    {"ErrorResponseCommandReject", Header(0, TN_RQE, 0, 3), 0x1003, B({2, 0, 1, 0, 3, 0x00, IAC, EOR})},
    {"ErrorResponseOtherSense", Header(0, TN_RQE, 0, 4), 0x0801, B({2, 0, 1, 0, 4, 0x02, IAC, EOR})},
    {"AlwaysResponsePositive", Header(0, TN_RQD, 1, 2), 0, B({2, 0, 0, 1, 2, 0x00, IAC, EOR})},
    {"AlwaysResponseNegative", Header(0, TN_RQD, 0, 5), 0x1005, B({2, 0, 1, 0, 5, 0x02, IAC, EOR})},
    {"SequenceWithIacEchoedDoubled", B({0, 0, TN_RQD, 0x00, IAC, IAC}), 0, B({2, 0, 0, 0x00, IAC, IAC, 0x00, IAC, EOR})},
};

INSTANTIATE_TEST_SUITE_P(Table, Responses, ::testing::ValuesIn(kResponseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tn3270Protocol, NoResponseWhenResponsesNotAgreed)
{
    Fixture f(Display(true, true));
    // The list leaves out function 2, so the TN_RQD in the header below asks for something that
    // was not agreed and stays unanswered.
    f.Feed(Tn3270eServer(B({0})));
    f.rec.wire.clear();
    f.Feed(Header(0, TN_RQD, 0, 1) + S("\xF1\xC2") + Eor());
    EXPECT_TRUE(f.rec.wire.empty());
}

TEST(Tn3270Protocol, OverlongRecordIsDroppedWithNegativeResponse)
{
    Fixture f(Display(true, true));
    f.Feed(Tn3270eServer(B({2})));
    f.rec.events.clear();
    f.rec.wire.clear();
    // Longer than the limit by ten bytes, so the excess arrives while the record is still open and
    // has to be skipped up to its EOR.
    Bytes big(CTn3270Protocol::kMaxRecord + 10, 0x40);
    f.Feed(Header(0, TN_RQD, 0, 9) + big + Eor() + Header(0) + S("\xF1") + Eor());
    // The overlong record gives no record event, not even a shortened one, and the next header is
    // found in its proper place.
    EXPECT_EQ(f.rec.events, (std::vector<std::string>{"state 4", "record 0: F1 "}));
    EXPECT_EQ(Hex(f.rec.wire), Hex(B({2, 0, 1, 0, 9, 0x02, IAC, EOR})));
}

// ---- sending

TEST(Tn3270Protocol, PlainSendAddsEorOnlyOnceAgreed)
{
    Fixture f(Display(false));
    Bytes data = B({0x7D, 0x40, IAC, 0x40});
    // The IAC in the data is doubled even before EOR is agreed, so four bytes become five.
    // Agreement adds just the two-byte end mark.
    EXPECT_EQ(Hex(f.proto.FrameRecord(data.data(), data.size())), Hex(B({0x7D, 0x40, IAC, IAC, 0x40})));
    f.Feed(Cmd(WILL, OPT_EOR));
    EXPECT_EQ(Hex(f.proto.FrameRecord(data.data(), data.size())), Hex(B({0x7D, 0x40, IAC, IAC, 0x40, IAC, EOR})));
}

TEST(Tn3270Protocol, Tn3270eSendCarriesHeaderAndAlwaysEndsWithEor)
{
    Fixture f(Display(true, true));
    // no WILL EOR from the server: TN3270E implies it
    f.Feed(Tn3270eServer(B({0, 2})));
    Bytes data = B({0x7D});
    // Before a 3270 record has come in the session is in state 3, and outgoing data is marked as
    // SSCP-LU data.
    EXPECT_EQ(Hex(f.proto.FrameRecord(data.data(), 1)), Hex(B({TN_HEADER_SSCP_LU_DATA, 0, 0, 0, 0, 0x7D, IAC, EOR})));
    // The sequence is 0x12FF. Header writes one IAC for the low byte and the extra B({IAC})
    // completes the pair, so the protocol reads five header bytes from six.
    f.Feed(Header(0, TN_RQN, 0x12, IAC) + B({IAC}) + S("\xF1") + Eor());
    // The received record changes the type to 3270 data, and its sequence number is sent back with
    // the low byte doubled again.
    EXPECT_EQ(Hex(f.proto.FrameRecord(data.data(), 1)),
              Hex(B({TN_HEADER_3270_DATA, 0, 0, 0x12, IAC, IAC, 0x7D, IAC, EOR})));
    // Switches to NVT mode, where FrameNvt wraps the keys in a header and EOR. Without TN3270E the
    // same call sends them bare.
    f.Feed(Header(TN_HEADER_NVT_DATA) + S("x"));
    Bytes key = S("\x1b[A");
    EXPECT_EQ(Hex(f.proto.FrameNvt(key.data(), key.size())),
              Hex(B({TN_HEADER_NVT_DATA, 0, 0, 0, 0}) + key + B({IAC, EOR})));
}

TEST(Tn3270Protocol, SequenceNumberSentOnlyWithResponses)
{
    Fixture f(Display(true));
    // The server numbers its record 7, but function 2 was not agreed, so the outgoing header must
    // carry zeros in place of that number.
    f.Feed(Tn3270eServer(B({0})) + Header(0, 0, 0, 7) + S("\xF1") + Eor());
    Bytes data = B({0x7D});
    EXPECT_EQ(Hex(f.proto.FrameRecord(data.data(), 1)), Hex(B({0, 0, 0, 0, 0, 0x7D, IAC, EOR})));
}

TEST(Tn3270Protocol, PlainNvtKeysAreRawWithIacDoubled)
{
    Fixture f(Display(false));
    Bytes key = B({'a', IAC});
    EXPECT_EQ(Hex(f.proto.FrameNvt(key.data(), key.size())), Hex(B({'a', IAC, IAC})));
}

TEST(Tn3270Protocol, DeviceTypesByModel)
{
    EXPECT_EQ(CTn3270Protocol::GetDeviceType(kModel2, false), "IBM-3278-2");
    EXPECT_EQ(CTn3270Protocol::GetDeviceType("IBM 3270 Model 3 (32 x 80)", true), "IBM-3278-3-E");
    EXPECT_EQ(CTn3270Protocol::GetDeviceType("IBM 3270 Model 4 (43 x 80)", false), "IBM-3278-4");
    EXPECT_EQ(CTn3270Protocol::GetDeviceType(kModel5, true), "IBM-3278-5-E");
    // The printer type passes through unchanged. The flag adds -E to display types but not to this
    // one.
    EXPECT_EQ(CTn3270Protocol::GetDeviceType("IBM-3287-1", true), "IBM-3287-1");
    EXPECT_EQ(CTn3270Protocol::GetDeviceType("ibm 3270 model 2 (24 x 80)", false), "") << "compared exactly";
    // An unknown model has an empty base name and the suffix is still added, so a result that is
    // not empty does not prove that the model was recognised.
    EXPECT_EQ(CTn3270Protocol::GetDeviceType("Other", true), "-E");
}

} // namespace
