/*
 * Runs the client's TN3270E connection against a fake host on the loopback address and checks both
 * ends: the bytes the host receives and the FMI messages the client delivers. A test queues the
 * host's whole script first, calls host.Start, starts the client with an ini naming the host's
 * port, and sends an Open request for LU01. Arriving messages are taken by index after WaitFor,
 * and their source addresses become the destination of what the test sends back. Hold stops the
 * script until Release, so that host data cannot overtake a step of the test.
 */
#include "client_fixture.h"

#include "fake_tn3270_host.h"

#include <cstring>

using namespace fakehost;

namespace {

constexpr int IAC = 0xFF, SB = 0xFA, SE = 0xF0, DO = 0xFD, WILL = 0xFB, EOR = 0xEF;

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Sub(const Bytes& body) { return Cat(Cat(Raw({IAC, SB}), body), Raw({IAC, SE})); }

Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

const Bytes kEor = Raw({IAC, EOR});

class Tn3270eLink : public ClientFixture {
protected:
    FakeTn3270Host host;

    // With Model=2 a display asks for the device IBM-3278-2-E, the default in AskFunctions, while
    // a printer with the same line asks for IBM-3287-1.
    std::string Config(const char* type = "display") const
    {
        return std::string("[LU 1]\nName=LU01\nType=") + type + "\nModel=2\nHost=127.0.0.1\nPort=" +
               std::to_string(host.Port()) + "\n";
    }

    // Up to the functions request: BIND-IMAGE, RESPONSES and SYSREQ; a printer adds
    // DATA-STREAM-CTL and SCS-CTL-CODES.
    void AskFunctions(const std::string& device = "IBM-3278-2-E", const Bytes& functions = Raw({0, 2, 4}))
    {
        // The host opens the option and asks for the device type; the client answers with device
        // and LU name, the host grants the same pair, and the client's functions request ends the
        // sequence. The reply to that request is left to the caller, since the tests differ in it.
        host.Send(Raw({IAC, DO, 40}))
            .Expect(Raw({IAC, WILL, 40}))
            .Send(Sub(Raw({40, 8, 2})))
            .Expect(Sub(Cat(Cat(Raw({40, 2, 7}), Ascii(device)), Cat(Raw({1}), Ascii("LU01")))))
            .Send(Sub(Cat(Cat(Raw({40, 2, 4}), Ascii(device)), Cat(Raw({1}), Ascii("LU01")))))
            .Expect(Sub(Cat(Raw({40, 3, 7}), functions)));
    }

    void Negotiate()
    {
        AskFunctions();
        host.Send(Sub(Raw({40, 3, 4, 0, 2})));
    }
};

TEST_F(Tn3270eLink, OpenBindChainsAndResponsesTravelOverTheConnection)
{
    Negotiate();
    Bytes data(300, 0x40);
    // 300 bytes are more than the 256 the BIND allows inbound, so this record has to be split into
    // RUs of 256 and 44.
    data[0] = 0xF5;
    data[1] = 0xC3;
    // A record starts with five bytes: data type, request flag, response flag and a two-byte
    // sequence number; the end-of-record mark closes it. The hold keeps the data records back
    // until the routine that answers them is installed.
    host.Send(Cat(Cat(Raw({3, 0, 0, 0, 0}), Lu2Bind()), kEor))
        .Hold()
        .Send(Cat(Cat(Raw({0, 0, 2, 0, 7}), data), kEor)) // definite response asked
        .ExpectRecord(Raw({2, 0, 0, 0, 7, 0}))          // the client's positive response
        .Send(Cat(Cat(Raw({0, 0, 2, 0, 8}), data), kEor))
        .ExpectRecord(Raw({2, 0, 1, 0, 8, 2}))          // the session's negative response
        .ExpectRecord(Raw({0, 0, 0, 0, 8, 0x7D, 0x40, 0x40})) // the last sequence number, as TN3270 sends
        .Expect(Raw({IAC, 0xF4}));
    host.Start();
    ASSERT_EQ(Start(Config()), FMI_OK);
    ASSERT_EQ(sbpusend(OpenRequest("LU01")), FMI_OK);

    ASSERT_TRUE(WaitFor(4)) << "Open (SSCP) response, STPUACT, STLUACT, Open (PLU) request";
    Received open = At(0);
    EXPECT_EQ(open.header.msgtype, FMI_OPEN);
    EXPECT_EQ(open.header.qualifier, FMI_Q_RESPONSE_OK);
    EXPECT_EQ(std::string(open.data.begin(), open.data.end()), "LU01      ");
    EXPECT_EQ(At(1).header.code, FMI_SS_PU);
    EXPECT_EQ(At(1).header.subcode, FMI_SS_PUACT);
    EXPECT_EQ(At(2).header.code, FMI_SS_LUACT);
    Received bind = At(3);
    EXPECT_EQ(bind.header.qualifier, FMI_Q_REQUEST);
    EXPECT_EQ(bind.header.type, FMI_T_PLU);
    EXPECT_EQ(bind.data, Lu2Bind()) << "the BIND from byte 0";

    // The emulator accepts the BIND: the request's source fields become the answer's destination,
    // and the client then follows with a confirm.
    FmiMessage* ok = sepdbubl(0);
    ok->msgtype = FMI_OPEN;
    ok->qualifier = FMI_Q_RESPONSE_OK;
    ok->type = FMI_T_PLU;
    ok->destl = bind.header.srcl;
    ok->destp = bind.header.srcp;
    ok->desti = bind.header.srci;
    ASSERT_EQ(sbpusend(ok), FMI_OK);
    ASSERT_TRUE(WaitFor(5));
    Received confirm = At(4);
    EXPECT_EQ(confirm.header.qualifier, FMI_Q_CONFIRM);
    ASSERT_GE(confirm.data.size(), std::size_t(FMI_CONFIRM_LENGTH));
    EXPECT_EQ(confirm.data[FMI_CONFIRM_CHAINING], 1);
    EXPECT_EQ(FmiGet16(&confirm.data[FMI_CONFIRM_SEND_RU]), 1024);
    EXPECT_EQ(FmiGet16(&confirm.data[FMI_CONFIRM_RECV_RU]), 256);
    EXPECT_EQ(confirm.data[FMI_CONFIRM_LU_TYPE], 2);
    EXPECT_EQ(confirm.data[FMI_CONFIRM_SIZES + 2], 32);

    // Every RU of the second chain is answered negatively at its last RU, as the session does.
    OnMessage([](FmiMessage* m) {
        if (m->msgtype == FMI_DATA && (m->flags & FMI_F_LAST) && FmiGet16(m->seqno) == 0) {
            // The counter rises at the last RU of a chain. The first chain is simply released, and
            // the client sends the positive response for it itself.
            static int chains = 0;
            if (++chains == 2) {
                // The data message is reused as the response: its elements are removed and its
                // addresses swapped. sbpusend takes it over, so the return must skip the release
                // below.
                while (m->first)
                    sbpiberl(m);
                FmiSwapAddresses(m);
                m->msgtype = FMI_STATUS_CONTROL;
                m->qualifier = FMI_Q_SC_RESPONSE;
                m->type = FMI_T_NEGATIVE;
                // Sense 0x1005 shows up at the host as the response's data byte 2, for sequence
                // number 8.
                FmiPut16(m->sense1, 0x1005);
                sbpusend(m);
                return;
            }
        }
        sepdburl(m);
    });
    host.Release();
    ASSERT_TRUE(WaitFor(5 + 4)) << "two chains of two RUs each";
    ASSERT_EQ(snatest_wait_idle(5000), FMI_OK) << "the negative response is out before the outbound chain";
    Received first = At(5), last = At(6);
    EXPECT_EQ(first.header.flags, FMI_F_FIRST);
    EXPECT_EQ(first.data.size(), 256u) << "RUs within the BIND's size";
    EXPECT_EQ(last.header.flags, FMI_F_LAST);
    EXPECT_EQ(last.data.size(), 44u);
    EXPECT_EQ(first.header.qualifier, FMI_Q_LU_LU);

    // An outbound chain of two RUs goes out as one record; Attn as IAC IP.
    for (std::uint8_t flags : {std::uint8_t(FMI_F_FIRST), std::uint8_t(FMI_F_LAST | 0x02)}) {
        FmiMessage* d = sepdbubl(0);
        d->msgtype = FMI_DATA;
        d->destl = bind.header.srcl;
        d->destp = bind.header.srcp;
        d->desti = bind.header.srci;
        d->flags = flags;
        const std::uint8_t part[] = {std::uint8_t(flags == FMI_F_FIRST ? 0x7D : 0x40), 0x40};
        // The first RU holds one byte, 0x7D, and the last holds two, 0x40 0x40; the host sees them
        // joined in one record under sequence number 8.
        std::size_t n = flags == FMI_F_FIRST ? 1 : 2;
        FmiElement* e = sbpibegt(d);
        std::memcpy(e->data + FMI_RU_START, part, n);
        e->startd = FMI_RU_START;
        e->endd = std::uint16_t(FMI_RU_START + n - 1);
        ASSERT_EQ(sbpusend(d), FMI_OK);
    }
    FmiMessage* attn = sepdbubl(0);
    attn->msgtype = FMI_STATUS_CONTROL;
    attn->qualifier = FMI_Q_SC_REQUEST;
    attn->type = FMI_T_SSCP;
    attn->code = FMI_SC_SIGNAL;
    // The signal goes to the SSCP session's addresses, taken from the Open response, not to the
    // PLU's as the data did.
    attn->destl = open.header.srcl;
    attn->destp = open.header.srcp;
    attn->desti = open.header.srci;
    ASSERT_EQ(sbpusend(attn), FMI_OK);
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

TEST_F(Tn3270eLink, APrinterLuAlsoAsksForTheScsAndDataStreamFunctions)
{
    AskFunctions("IBM-3287-1", Raw({0, 1, 2, 3, 4}));
    host.Send(Sub(Raw({40, 3, 4, 0, 2, 3}))).Hold();
    host.Start();
    ASSERT_EQ(Start(Config("printer")), FMI_OK);
    ASSERT_EQ(sbpusend(OpenRequest("LU01")), FMI_OK);
    // The result is kept and the host released before the check, so a failed wait does not leave
    // the script held. Three messages are enough because this script has no BIND.
    bool opened = WaitFor(3);
    host.Release();
    ASSERT_TRUE(opened);
    EXPECT_EQ(At(0).header.qualifier, FMI_Q_RESPONSE_OK);
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

TEST_F(Tn3270eLink, AServerThatSettlesTheFunctionsWithItsOwnRequestStillAnswersTheOpen)
{
    AskFunctions();
    // The host replies with its own request instead of a grant, so agreement takes one more
    // exchange.
    host.Send(Sub(Raw({40, 3, 7, 0, 2})))           // the server's own request: BIND-IMAGE, RESPONSES
        .Expect(Sub(Raw({40, 3, 4, 0, 2})))         // agreed
        .Send(Cat(Cat(Raw({3, 0, 0, 0, 0}), Lu2Bind()), kEor))
        .Hold();
    host.Start();
    ASSERT_EQ(Start(Config()), FMI_OK);
    ASSERT_EQ(sbpusend(OpenRequest("LU01")), FMI_OK);
    bool got = WaitFor(4);
    host.Release();
    ASSERT_TRUE(got) << "Open (SSCP) response, STPUACT, STLUACT, Open (PLU) request";
    EXPECT_EQ(At(0).header.msgtype, FMI_OPEN);
    EXPECT_EQ(At(0).header.type, FMI_T_SSCP);
    EXPECT_EQ(At(0).header.qualifier, FMI_Q_RESPONSE_OK);
    EXPECT_EQ(At(1).header.subcode, FMI_SS_PUACT);
    EXPECT_EQ(At(2).header.code, FMI_SS_LUACT);
    EXPECT_EQ(At(3).header.type, FMI_T_PLU);
    EXPECT_EQ(At(3).data, Lu2Bind());
}

TEST_F(Tn3270eLink, ARejectedDeviceIsAnOpenErrorTheSessionMovesOnFrom)
{
    host.Send(Raw({IAC, DO, 40}))
        .Expect(Raw({IAC, WILL, 40}))
        .Send(Sub(Raw({40, 8, 2})))
        .Expect(Sub(Cat(Cat(Raw({40, 2, 7}), Ascii("IBM-3278-2-E")), Cat(Raw({1}), Ascii("LU01")))))
        .Send(Sub(Raw({40, 2, 6, 5, 1}))) // REJECT REASON DEVICE-IN-USE
        .Hold();
    host.Start();
    ASSERT_EQ(Start(Config()), FMI_OK);
    ASSERT_EQ(sbpusend(OpenRequest("LU01")), FMI_OK);
    bool got = WaitFor(1);
    host.Release();
    ASSERT_TRUE(got);
    EXPECT_EQ(At(0).header.qualifier, FMI_Q_ERROR);
    // The reject reason for a device in use is turned into the Open sense for an LU already open.
    EXPECT_EQ(FmiGet16(At(0).header.sense1), FMI_OPEN_ALREADY_OPEN);
}

TEST_F(Tn3270eLink, ADroppedConnectionIsALineError)
{
    Negotiate();
    host.Close();
    host.Start();
    ASSERT_EQ(Start(Config()), FMI_OK);
    ASSERT_EQ(sbpusend(OpenRequest("LU01")), FMI_OK);
    // The functions are settled before the close, so the Open response and the two activation
    // statuses come first and the line error is the fourth message.
    ASSERT_TRUE(WaitFor(4));
    EXPECT_EQ(At(3).header.qualifier, FMI_Q_SC_STATUS);
    EXPECT_EQ(At(3).header.code, FMI_SS_LINERR);
}

// Emulator data for the SSCP-LU flow: one message of `text` from index 13.
FmiMessage* SscpData(const Received& open, const Bytes& text)
{
    FmiMessage* d = sepdbubl(0);
    d->msgtype = FMI_DATA;
    d->qualifier = FMI_Q_SSCP_LU;
    d->flags = 0x62;
    d->destl = open.header.srcl;
    d->destp = open.header.srcp;
    d->desti = open.header.srci;
    FmiElement* e = sbpibegt(d);
    // The text must fit one element and not be empty: five bytes from index 13 end at 17, while
    // none would put the end before the start.
    std::memcpy(e->data + FMI_RU_START, text.data(), text.size());
    e->startd = FMI_RU_START;
    e->endd = std::uint16_t(FMI_RU_START + text.size() - 1);
    return d;
}

// SSCP-LU-DATA is the SSCP-LU flow both ways; an UNBIND is a Close (PLU) request.
TEST_F(Tn3270eLink, SscpLuDataTravelsOnTheSscpFlowAndUnbindClosesThePluSession)
{
    Negotiate();
    const Bytes uss = Raw({0xE4, 0xE2, 0xE2}), logon = Raw({0xD3, 0xD6, 0xC7, 0xD6, 0xD5});
    host.Send(Cat(Cat(Raw({7, 0, 0, 0, 3}), uss), kEor))
        .ExpectRecord(Cat(Raw({7, 0, 0, 0, 3}), logon)) // the last sequence number, as TN3270 sends
        .Send(Cat(Cat(Raw({3, 0, 0, 0, 0}), Lu2Bind()), kEor))
        .Send(Cat(Raw({4, 0, 0, 0, 0, 0x32, 0x01}), kEor))
        .ExpectSilence(200); // the close response stays in the client
    host.Start();
    ASSERT_EQ(Start(Config()), FMI_OK);
    ASSERT_EQ(sbpusend(OpenRequest("LU01")), FMI_OK);

    ASSERT_TRUE(WaitFor(4)) << "Open (SSCP) response, STPUACT, STLUACT, SSCP-LU data";
    const Received open = At(0), text = At(3);
    EXPECT_EQ(text.header.msgtype, FMI_DATA);
    EXPECT_EQ(text.header.qualifier, FMI_Q_SSCP_LU);
    EXPECT_EQ(text.header.flags, FMI_F_FIRST | FMI_F_LAST);
    EXPECT_EQ(text.header.srci, open.header.srci) << "from the SSCP";
    EXPECT_EQ(text.data, uss);
    ASSERT_EQ(sbpusend(SscpData(open, logon)), FMI_OK);

    ASSERT_TRUE(WaitFor(6)) << "Open (PLU) request, Close (PLU) request";
    // The Open (PLU) request is never answered here, and the UNBIND still gives a Close request.
    const Received bind = At(4), close = At(5);
    EXPECT_EQ(bind.header.msgtype, FMI_OPEN);
    EXPECT_EQ(close.header.msgtype, FMI_CLOSE);
    EXPECT_EQ(close.header.qualifier, FMI_Q_REQUEST);
    EXPECT_EQ(close.header.type, FMI_T_PLU);
    EXPECT_EQ(close.header.code, FMI_CL_NORMAL);
    EXPECT_EQ(close.header.srci, bind.header.srci) << "from the PLU";
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

} // namespace
