/*
 * Checks that the protocol gives the same result however the network cuts up the server's bytes.
 * Two scripted sessions, one TN3270E and one plain, are first fed in one piece and compared with a
 * written list of events. ExpectSameAtEverySplit then replays the stream through Feed, cut once at
 * each inner position and finally byte by byte, and compares reply bytes and events with the uncut
 * run. Feed builds a fresh recorder and protocol for each run, so no state passes between runs.
 */
#include "protocol_recorder.h"

#include <gtest/gtest.h>

using namespace telnet;

namespace {

Bytes Sub(const Bytes& payload) { return B({IAC, SB}) + payload + B({IAC, SE}); }
Bytes Eor() { return B({IAC, EOR}); }

// A whole TN3270E session from the server: negotiation, a record in the same segment as
// FUNCTIONS IS, NVT text, a BIND with a doubled IAC, 3270 data asking for a response.
Bytes Tn3270eSession()
{
    Bytes bind(28, 0);
    bind[14] = 2;
    bind[20] = 24;
    bind[21] = 80;
    bind[22] = 0xFF;
    // Byte 22 is 0xFF, the value of IAC, so AppendDoubled makes 29 wire bytes from these 28 and a
    // split can fall inside the pair.
    bind[23] = 132;
    Bytes bindWire;
    CTn3270Protocol::AppendDoubled(bindWire, bind.data(), bind.size());
    return B({IAC, DO, OPT_TN3270E}) + Sub(B({OPT_TN3270E, TN_SEND, TN_DEVICE_TYPE})) +
           Sub(B({OPT_TN3270E, TN_DEVICE_TYPE, TN_IS}) + S("IBM-3278-2-E") + B({TN_CONNECT}) + S("LU01")) +
           Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_REQUEST, 0, 2})) + Sub(B({OPT_TN3270E, TN_FUNCTIONS, TN_IS, 0, 2})) +
           B({TN_HEADER_SSCP_LU_DATA, 0, 0, 0, 0}) + S("\xC8\xC5\xD3\xD3\xD6") + Eor() +
           B({TN_HEADER_NVT_DATA, 0, 0, 0, 0}) + S("Hello, world\r\n") + Eor() +
           B({TN_HEADER_BIND_IMAGE, 0, 0, 0, 1}) + bindWire + Eor() +
           B({TN_HEADER_3270_DATA, 0, TN_RQD, 0, IAC, IAC, 0xF5, 0xC3, 0x11, 0x40, 0x40, IAC, IAC}) + Eor() +
           B({IAC, DO, 31}) + B({TN_HEADER_3270_DATA, 0, TN_RQD, 1, 0, 0xF1, 0xC3}) + Eor();
}

Bytes PlainSession()
{
    return S("Welcome\r\n") + B({IAC, DO, OPT_TTYPE}) + Sub(B({OPT_TTYPE, TTYPE_SEND})) +
           B({IAC, DO, OPT_EOR, IAC, WILL, OPT_EOR, IAC, DO, OPT_BINARY, IAC, WILL, OPT_BINARY}) +
           B({0xF5, 0xC3, 0x11, IAC, IAC, 0x40}) + Eor() + B({0xF1, 0xC2}) + Eor();
}

struct Result {
    Bytes wire;
    std::vector<std::string> events;
};

// The cuts are absolute offsets in rising order, not lengths: {3, 5} on 8 bytes gives pieces of 3,
// 2 and 3. A cut below the previous one would make the unsigned length wrap.
Result Feed(bool tn3270e, const Bytes& stream, const std::vector<std::size_t>& cuts)
{
    ProtocolRecorder rec;
    CTn3270Protocol proto(rec);
    rec.protocol = &proto;
    Tn3270Settings s;
    s.bTN3270E = tn3270e;
    s.bResponses = true;
    s.modelName = "IBM 3270 Model 2 (24 x 80)";
    proto.Reset(s);
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        proto.Receive(stream.data() + at, cut - at);
        at = cut;
    }
    // Delivers what follows the last cut, or the whole stream when there are no cuts.
    proto.Receive(stream.data() + at, stream.size() - at);
    return {rec.wire, rec.events};
}

void ExpectSameAtEverySplit(bool tn3270e, const Bytes& stream)
{
    Result whole = Feed(tn3270e, stream, {});
    // Two runs that both produce no events would compare equal, so an empty result has to fail
    // first.
    ASSERT_FALSE(whole.events.empty());
    // Starting at 1 and stopping before the size keeps both pieces non-empty.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        Result split = Feed(tn3270e, stream, {cut});
        ASSERT_EQ(Hex(split.wire), Hex(whole.wire)) << "split at " << cut;
        ASSERT_EQ(split.events, whole.events) << "split at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    Result bytes = Feed(tn3270e, stream, everyByte);
    EXPECT_EQ(Hex(bytes.wire), Hex(whole.wire));
    EXPECT_EQ(bytes.events, whole.events);
}

TEST(Tn3270Chunking, Tn3270eSessionSameAtEverySplit)
{
    Result whole = Feed(true, Tn3270eSession(), {});
    EXPECT_EQ(whole.events,
              (std::vector<std::string>{"device-name LU01", "alternate 24x80", "state 3", "erase-reset",
                                        "record 7: C8 C5 D3 D3 D6 ", "erase-reset", "nvt Hello, world\r\n", "state 4",
                                        "bind lu 2", "erase-reset", "record 0: F5 C3 11 40 40 FF ",
                                        "record 0: F1 C3 "}));
    // responses: sequence 0x00FF doubled, then 0x0100
    Bytes tail = B({2, 0, 0, 0, IAC, IAC, 0, IAC, EOR, IAC, WONT, 31, 2, 0, 0, 1, 0, 0, IAC, EOR});
    // Guards the iterator subtraction below, which would go before the start of a shorter buffer.
    ASSERT_GE(whole.wire.size(), tail.size());
    // The refusal of option 31 must stand between the two responses, so replies keep the order in
    // which the server's bytes asked for them.
    EXPECT_EQ(Hex(Bytes(whole.wire.end() - tail.size(), whole.wire.end())), Hex(tail));
    ExpectSameAtEverySplit(true, Tn3270eSession());
}

TEST(Tn3270Chunking, PlainSessionSameAtEverySplit)
{
    Result whole = Feed(false, PlainSession(), {});
    EXPECT_EQ(whole.events, (std::vector<std::string>{"nvt Welcome\r\n", "alternate 24x80", "state 4",
                                                      "record 0: F5 C3 11 FF 40 ", "record 0: F1 C2 "}));
    ExpectSameAtEverySplit(false, PlainSession());
}

} // namespace
