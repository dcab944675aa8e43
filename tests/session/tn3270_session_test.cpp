/*
 * Runs the terminal's session code against scripted fake hosts on loopback sockets and checks the
 * screen, the session state, the message boxes, the log and the bytes that reached the host. A
 * test scripts the host first, calls Start and then Connect, and from there polls with WaitUntil
 * or screens.WaitFor, because the replies are handled on a receive thread. Where the script has a
 * Hold, the test examines the session in mid-conversation and lets the host go on with Release.
 * Settings in the global Wnd are made before Connect, since negotiation depends on them. PS and
 * the keyboard state are shared with the receive thread, hence the host-update and paint mutexes.
 */
#include "session_fixture.h"

#include "host/inbound_3270.h"
#include "terminal/key_actions.h"
#include "platform/string_table.h"
#include "terminal/host_state.h"
#include "terminal/messages.h"
#include "terminal/oia.h"

#include <atomic>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace fakehost;

namespace {

// IAC EOR, the telnet mark that ends a 3270 record. It is appended after Doubled has run, because
// a doubled 0xFF would be read as data and the record would not end.
const Bytes kEor = Raw({0xFF, 0xEF});

// Takes the first argument by value and appends to that copy, so calls can be nested and constants
// such as kEor stay unchanged.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A missing resource turns into readable text such as "<missing 10220>", so a comparison fails
// with the id in its output instead of throwing.
std::string Text(unsigned id) { return LoadResString(id).value_or("<missing " + std::to_string(id) + ">"); }

// Binds to port 0 so that the system picks a free port, reads the number back and closes the
// socket. Since listen is never called and the socket is gone, a connect to that port is refused.
std::uint16_t UnusedPort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Escapes data for telnet, where a single 0xFF starts a command: 01 FF 02 goes out as 01 FF FF 02.
// Use it on record contents and headers, not on telnet commands.
Bytes Doubled(const Bytes& b)
{
    Bytes out;
    for (auto x : b) {
        out.push_back(x);
        if (x == 0xFF)
            out.push_back(0xFF);
    }
    return out;
}

// Enter with "HI" typed into the logon screen's input field (address 81), cursor at 83.
const Bytes kReadModified = Raw({0x7D, 0xC1, 0xD3, 0x11, 0xC1, 0xD1, 0xC8, 0xC9});

// Changes the screen as typing would and sends the Enter reply that kReadModified describes. Its
// addresses use the 12-bit code: cursor 83 is 1 * 64 + 19, sent as C1 D3, and field start 81 is 1
// * 64 + 17, sent as C1 D1.
void TypeHiAndPressEnter()
{
    // Held across the edit and the read, so the receive thread cannot apply a host record between
    // them.
    MutexLock hostUpdate(Wnd.hHostUpdateMutex);
    PS.m_pChars[81] = 'H';
    PS.m_pChars[82] = 'I';
    // Read Modified returns the fields whose modified data tag is set; without this the reply
    // would not contain "HI".
    PS.SetMDT(81);
    PS.m_nCursor = 83;
    PS.ReadModified(AID_ENTER, false);
}

// The expected records do not depend on split, so the way the stream is cut into sends must make
// no difference to the result.
struct EndToEndCase {
    const char* name;
    bool tn3270e;
    bool split;
};

class EndToEnd : public SessionTest, public ::testing::WithParamInterface<EndToEndCase> {};

TEST_P(EndToEnd, ConnectNegotiateReceiveSendAndDisconnect)
{
    const auto& c = GetParam();
    Wnd.bTN3270E = c.tn3270e;
    Wnd.bResponses = 1;
    FakeTn3270Host host;
    host.SplitSends(c.split);
    Bytes screen = LogonScreen("LOGON TO THE TEST HOST");
    if (c.tn3270e) {
        // The client asks for functions 0 to 4, with 2 (RESPONSES) among them because bResponses
        // is set; tests that leave it unset expect 0, 1, 3, 4. The host grants 0 and 2, which
        // leaves SYSREQ (4) off.
        Tn3270eNegotiation(host, "IBM-3278-2-E", "LU01", Raw({0, 1, 2, 3, 4}), Raw({0, 2}));
        // The header is data type 0 (3270 data), response flag 2 (always respond) and sequence
        // number 00 FF, whose 0xFF has to be doubled on the wire too. The client must answer with
        // type 2, the same sequence number and a final 0 for success. ExpectRecord is given the
        // bytes with doubling removed.
        host.Send(Cat(Cat(Raw({0, 0, 2, 0, 0xFF, 0xFF}), Doubled(screen)), kEor))
            .ExpectRecord(Raw({2, 0, 0, 0, 0xFF, 0x00}))
            .ExpectRecord(Cat(Raw({0, 0, 0, 0, 0xFF}), kReadModified));
    } else {
        PlainNegotiation(host, "IBM-3278-2");
        host.Send(Cat(Doubled(screen), kEor)).ExpectRecord(kReadModified);
    }
    host.Expect(Raw({0xFF, 0xF4})); // Attn; SysReq before it sends nothing without SYSREQ
    host.Start();

    ASSERT_TRUE(Connect(host.Port()));
    EXPECT_EQ(Session->m_nConnectionState, CS_CONNECTED);
    ASSERT_TRUE(screens.WaitFor(1));
    EXPECT_EQ(RowText(0).substr(0, 24), " LOGON TO THE TEST HOST ");
    EXPECT_EQ(Session->m_nSessionState, SS_LU_LU);
    EXPECT_EQ(Wnd.szLUName, std::string(c.tn3270e ? "LU01" : ""));
    if (c.tn3270e) { // the response goes out after the interpreter has run
        // The script expects the response before the Enter record, so the keys below must wait
        // until the response has arrived.
        ASSERT_TRUE(WaitUntil([&] { return host.Records().size() == 1; }));
    }

    TypeHiAndPressEnter();
    Session->SysReq();
    Session->Attn();
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;

    // The two log lines checked below show that the receive thread ran to its end and was not just
    // left behind.
    EXPECT_TRUE(DisconnectSession(true));
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);
    EXPECT_EQ(Session->m_nSessionState, SS_NONE);
    EXPECT_TRUE(Logged("ThreadProc will exit: 1"));
    EXPECT_TRUE(Logged("ThreadProc finished"));
    EXPECT_TRUE(sink.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEnd,
                         ::testing::Values(EndToEndCase{"Plain", false, false}, EndToEndCase{"PlainSplit", false, true},
                                           EndToEndCase{"Tn3270e", true, false},
                                           EndToEndCase{"Tn3270eSplit", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts the host as well, so the script must be complete here. The screen goes out without
// Doubled, which is right as long as the title and screen contain no 0xFF.
void ServeOneScreen(FakeTn3270Host& host, const std::string& title)
{
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat(LogonScreen(title), kEor));
    host.Start();
}

TEST_F(SessionTest, RefusedConnectionShowsItsMessageAndStaysReconnectable)
{
    // Set as it is during a connect; the failed attempt has to clear it again, which is checked
    // below.
    Wnd.bConnecting = 1;
    EXPECT_FALSE(Connect(UnusedPort()));
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(10220)});
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);
    EXPECT_EQ(Wnd.bConnecting, 0);

    FakeTn3270Host host;
    ServeOneScreen(host, "AGAIN");
    ASSERT_TRUE(Connect(host.Port()));
    EXPECT_TRUE(screens.WaitFor(1));
}

// A host that negotiates, asks for the screen again and again and never reads the answers:
// the answers fill the socket, the send that cannot finish gives up and the connection ends
// as a server close does; Reset and Attn on another thread meanwhile wait no longer.
TEST_F(SessionTest, HostThatStopsReadingLosesTheConnectionAndKeysStayAvailable)
{
    FakeTn3270Host host;
    host.SmallReceiveBuffer();
    PlainNegotiation(host, "IBM-3278-2");
    // The answers must outgrow the socket buffers. A Read Buffer reply for a 24 x 80 screen
    // carries 1920 cells, so 8000 of them come to more than 15 million bytes.
    Bytes reads;
    for (int i = 0; i < 8000; ++i)
        reads = Cat(reads, Cat(Raw({0xF2}), kEor)); // Read Buffer
    host.Send(Cat(Cat(LogonScreen("STALL"), kEor), reads)).Hold();
    host.Start();
    // Set before Connect so that the stalled send gives up after 300 ms; the log line checked at
    // the end quotes this number.
    Tn3270->m_SendTimeout = std::chrono::milliseconds(300);
    ASSERT_TRUE(Connect(host.Port()));

    std::atomic<bool> stop{false};
    std::atomic<long long> longestKeyMs{0};
    // Plays the user pressing Reset and Attn while the receive thread is stuck in its send, and
    // keeps the longest time one pair of calls took. Only this thread writes longestKeyMs, so the
    // separate load and store lose nothing.
    std::thread keys([&] {
        while (!stop) {
            const auto start = std::chrono::steady_clock::now();
            Kbd_Reset();
            Kbd_Attention();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            longestKeyMs = std::max<long long>(longestKeyMs, ms.count());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The result is kept in a variable, not asserted here: a failing ASSERT would return while
    // keys is still joinable, and destroying a joinable std::thread terminates the program.
    const bool ended = WaitUntil([&] { return Session->m_nConnectionState == CS_NOT_CONNECTED; }, 20000);
    EXPECT_TRUE(ended);
    if (!ended)
        Session->Close(); // ends the stalled send so that the test can end
    stop = true;
    keys.join();
    EXPECT_LT(longestKeyMs, 5000);
    EXPECT_TRUE(Logged("Socket closed by TN3270 server"));
    EXPECT_NE(dir.Read("orvane/session-test.dbg").find("**ERROR**: The host took no data for 300 ms"), std::string::npos);
}

TEST_F(SessionTest, UnknownHostShowsItsMessageAndStaysReconnectable)
{
    // The .invalid top-level domain is reserved and does not resolve, so the attempt fails at the
    // name lookup. That has a message of its own, 10201, unlike the 10220 of a refused connection.
    SetText(Wnd.szHostName, "no-such-host.invalid");
    EXPECT_FALSE(Connect(23));
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(10201)});
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);

    FakeTn3270Host host;
    ServeOneScreen(host, "AGAIN");
    SetText(Wnd.szHostName, "127.0.0.1");
    ASSERT_TRUE(Connect(host.Port()));
    EXPECT_TRUE(screens.WaitFor(1));
}

TEST_F(SessionTest, MissingHostNameAsksForIt)
{
    // An empty name must stop the attempt before any lookup: the user gets the message and the
    // settings open exactly once.
    Wnd.szHostName[0] = '\0';
    int opened = 0;
    Peers().OpenTn3270Settings = [&] { ++opened; };
    EXPECT_FALSE(Connect(23));
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(61213)});
    EXPECT_EQ(opened, 1);
}

TEST_F(SessionTest, NamedHostAndIpv6AddressConnect)
{
    // The first of each pair is the address the host listens on, the second the name the user
    // enters. With "localhost" the status text must still show the numeric address, 127.0.0.1.
    for (auto [address, name] : {std::pair{"::1", "::1"}, std::pair{"127.0.0.1", "localhost"}}) {
        FakeTn3270Host host(address);
        ASSERT_TRUE(host.Listening()) << address;
        ServeOneScreen(host, "HELLO");
        SetText(Wnd.szHostName, name);
        // Clears the count from the previous round; otherwise WaitFor(1) would be satisfied by the
        // screen of the host before.
        screens.Reset();
        ASSERT_TRUE(Connect(host.Port())) << name;
        EXPECT_TRUE(screens.WaitFor(1)) << name;
        std::string status = Session->GetStatusText();
        // With a start position of 0, rfind returns 0 only if the status begins with the text, so
        // this is a prefix test.
        EXPECT_EQ(status.rfind(Text(10901), 0), 0u) << status;
        EXPECT_NE(status.find(address), std::string::npos) << status;
        DisconnectSession(true);
    }
}

TEST_F(SessionTest, ServerClosingMidRecordLeavesNothingBehind)
{
    Bytes screen = LogonScreen("PARTIAL SCREEN");
    {
        FakeTn3270Host host;
        PlainNegotiation(host, "IBM-3278-2");
        // Nine bytes without an end-of-record mark, then a close: the client holds a record that
        // can never be completed.
        host.Send(Bytes(screen.begin(), screen.begin() + 9)).Close();
        host.Start();
        ASSERT_TRUE(Connect(host.Port()));
        ASSERT_TRUE(WaitUntil([] { return Session->m_nConnectionState == CS_NOT_CONNECTED; }));
        EXPECT_TRUE(Logged("Socket closed by TN3270 server"));
        EXPECT_EQ(screens.Count(), 0);
    }
    // The second connection must start with an empty record buffer. If the nine bytes were kept,
    // they would stand in front of the new screen's command and the whole record would be misread.
    FakeTn3270Host host;
    ServeOneScreen(host, "WHOLE SCREEN");
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(screens.WaitFor(1));
    EXPECT_EQ(screens.Count(), 1);
    EXPECT_EQ(RowText(0).substr(0, 14), " WHOLE SCREEN ") << "no byte of the broken record is left";
}

// The last two flags default to false so that the ordinary cases can leave them out. connects and
// closes are the numbers of posted messages expected after the server closes.
struct ServerCloseCase {
    const char* name;
    bool autoReconnect, exitOnDisconnect;
    int connects, closes;
    bool printerInstance = false, configure = false;
};

class ServerClose : public SessionTest, public ::testing::WithParamInterface<ServerCloseCase> {};

TEST_P(ServerClose, ReconnectsOrExitsAsConfigured)
{
    Wnd.bAutoReconnect = GetParam().autoReconnect;
    Wnd.bExitOnDisconnect = GetParam().exitOnDisconnect;
    Wnd.bPrinterInstance = GetParam().printerInstance;
    Wnd.bConfigureMode = GetParam().configure;
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Close();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(WaitUntil([] { return Session->m_nConnectionState == CS_NOT_CONNECTED; }));
    // The connection state alone does not show that the thread has finished posting, and an
    // expected count of 0 would pass if it were read too early.
    ASSERT_TRUE(WaitUntil([&] { return Logged("Exiting ThreadProc"); }));
    // 0x0111 is WM_COMMAND and 0x0010 is WM_CLOSE. The receive thread asks the window to reconnect
    // or exit by posting, so the counts show its decision without either being carried out.
    EXPECT_EQ(sink.CountPosts(0x0111, 4301), GetParam().connects);
    EXPECT_EQ(sink.CountPosts(0x0010, 0), GetParam().closes);
}

// Exit has priority when both settings are on. A printer instance does neither, and configure mode
// suppresses the exit but not the reconnect.
INSTANTIATE_TEST_SUITE_P(Settings, ServerClose,
                         ::testing::Values(ServerCloseCase{"Idle", false, false, 0, 0},
                                           ServerCloseCase{"AutoReconnect", true, false, 1, 0},
                                           ServerCloseCase{"ExitOnDisconnect", false, true, 0, 1},
                                           ServerCloseCase{"ExitWins", true, true, 0, 1},
                                           ServerCloseCase{"PrinterInstanceStays", true, true, 0, 0, true},
                                           ServerCloseCase{"ConfigureReconnects", true, true, 1, 0, false, true},
                                           ServerCloseCase{"ConfigureStays", false, true, 0, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, WontBinaryClosesFromTheReceiveThread)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    // IAC WONT BINARY, sent after BINARY was agreed. A 3270 session cannot run without it, so the
    // client gives up the connection.
    host.Send(Raw({0xFF, 0xFC, 0x00}));
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(WaitUntil([] { return Session->m_nConnectionState == CS_NOT_CONNECTED; }));
    EXPECT_TRUE(WaitUntil([&] { return Logged("Exiting ThreadProc"); }));
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(10920)});
    EXPECT_FALSE(sink.waitedOffUiThread) << "the receive thread never waits for the user";
    // Here the close runs on ThreadProc itself, and a thread that waited for its own end would
    // never finish.
    EXPECT_TRUE(Logged("Didn't wait on ThreadProc"));
}

TEST_F(SessionTest, RejectedDeviceNameDisconnectsWithTheReason)
{
    Wnd.bTN3270E = 1;
    Wnd.bTypeAhead = 1;
    std::atomic<bool> typeAheadOffUiThread{false};
    // The flag is sticky: once a call has come from another thread, later calls from the UI thread
    // do not clear it.
    Peers().ResetTypeAhead = [&](int) { typeAheadOffUiThread = typeAheadOffUiThread || !sink.IsUiThread(); };
    SetText(Wnd.szDeviceName, "BUSYLU");
    FakeTn3270Host host;
    // Option 40 is TN3270E. After DO and WILL the host asks for the device type (8 2), the client
    // requests the model and connects (1) to BUSYLU, and the host rejects it (2 6) with reason (5)
    // 1, device in use.
    host.Send(Raw({0xFF, 0xFD, 40}))
        .Expect(Raw({0xFF, 0xFB, 40}))
        .Send(Raw({0xFF, 0xFA, 40, 8, 2, 0xFF, 0xF0}))
        .Expect(Cat(Cat(Raw({0xFF, 0xFA, 40, 2, 7}), Bytes{'I', 'B', 'M', '-', '3', '2', '7', '8', '-', '2', '-', 'E', 1}),
                    Cat(Bytes{'B', 'U', 'S', 'Y', 'L', 'U'}, Raw({0xFF, 0xF0}))))
        .Send(Raw({0xFF, 0xFA, 40, 2, 6, 5, 1, 0xFF, 0xF0}));
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(WaitUntil([] { return Session->m_nConnectionState == CS_NOT_CONNECTED; }));
    // Waited for separately, because the box may appear after the state has already changed to not
    // connected.
    EXPECT_TRUE(WaitUntil([&] { return sink.Boxes().size() == 1; }));
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(10612)});
    EXPECT_FALSE(sink.waitedOffUiThread) << "the receive thread never waits for the user";
    EXPECT_FALSE(typeAheadOffUiThread) << "the type-ahead buffer belongs to the UI thread";
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

struct SscpTextCase {
    const char* name;
    const char* text; // starts with a byte that is also a 3270 command code
};

class SscpLuText : public SessionTest, public ::testing::WithParamInterface<SscpTextCase> {};

// In EBCDIC the first characters are command bytes: "5" is F5 (Erase/Write), "2" is F2 (Read
// Buffer), "6" is F6, "3" is F3 and ">" is 6E. The data type in the TN3270E header has to decide
// how a record is read, not its first byte.
TEST_P(SscpLuText, IsShownAsTextNotTakenForACommand)
{
    Wnd.bTN3270E = 1;
    FakeTn3270Host host;
    Tn3270eNegotiation(host, "IBM-3278-2-E", "LU01", Raw({0, 1, 3, 4}), Raw({0}));
    // Data type 7 is SSCP-LU data. Hold keeps the host from going on while the checks below run.
    host.Send(Cat(Cat(Raw({7, 0, 0, 0, 0}), Ebcdic(GetParam().text)), kEor)).Hold();
    host.Start();
    // Locked before the connect, so that the unlock checked below must come from the received
    // text.
    Wnd.nKeyboardLock = 6;
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(screens.WaitFor(1)) << "nothing was written to the screen";
    EXPECT_EQ(RowText(0).substr(0, std::strlen(GetParam().text)), GetParam().text);
    EXPECT_EQ(Session->m_nSessionState, SS_SSCP_LU);
    // Had the first byte been taken for a read command, a read state would be left here.
    EXPECT_EQ(Session->m_nReadState, RS_NONE);
    EXPECT_TRUE(WaitUntil([] { return UnderHostUpdateLock(Wnd.nKeyboardLock) == 0; }))
        << "SSCP-LU text unlocks the keyboard";
    host.Release();
}

INSTANTIATE_TEST_SUITE_P(CommandBytes, SscpLuText,
                         ::testing::Values(SscpTextCase{"EraseWrite", "5 USSMSG"}, SscpTextCase{"ReadBuffer", "2 LOGON"},
                                           SscpTextCase{"ReadModified", "6 APPLID"},
                                           SscpTextCase{"WriteStructuredField", "3 SESSIONS"},
                                           SscpTextCase{"ReadModifiedAll", "> READY"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, SscpLuTextIsAddedAtTheCursorNotErased)
{
    Wnd.bTN3270E = 1;
    FakeTn3270Host host;
    Tn3270eNegotiation(host, "IBM-3278-2-E", "LU01", Raw({0, 1, 3, 4}), Raw({0}));
    // "WELCOME." fills cells 0 to 7 and the 15 characters of " LOGON REJECTED" cells 8 to 22,
    // which leaves the cursor at 23. An erase between the records would have removed the first
    // text.
    host.Send(Cat(Cat(Raw({7, 0, 0, 0, 0}), Ebcdic("WELCOME.")), kEor))
        .Send(Cat(Cat(Raw({7, 0, 0, 0, 0}), Ebcdic(" LOGON REJECTED")), kEor))
        .Hold();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(screens.WaitFor(2));
    EXPECT_EQ(RowText(0).substr(0, 24), "WELCOME. LOGON REJECTED ");
    {
        MutexLock screen(Wnd.hPaintMutex);
        EXPECT_EQ(PS.m_nCursor, 23u);
    }
    host.Release();
}

struct QueryThenWriteCase {
    const char* name;
    bool tn3270e;
};

class QueryThenWrite : public SessionTest, public ::testing::WithParamInterface<QueryThenWriteCase> {};

TEST_P(QueryThenWrite, NextWriteUnlocksTheKeyboardWithoutTheRestoreBit)
{
    Wnd.bTN3270E = GetParam().tn3270e;
    FakeTn3270Host host;
    // Write Structured Field with a five-byte Read Partition Query. Its partition id is 0xFF, so
    // this record has to go through Doubled, while the Write below has no such byte.
    const Bytes query = Raw({0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02});
    const Bytes write = Cat(Raw({0xF1, 0xC0, 0x11, 0x40, 0x40}), Ebcdic("QUERIED")); // WCC without keyboard restore
    // Five zero bytes mark 3270 data with no response wanted. A plain session has no header, and
    // header.size() then also gives the right offset into the reply.
    const Bytes header = GetParam().tn3270e ? Raw({0, 0, 0, 0, 0}) : Bytes{};
    if (GetParam().tn3270e)
        Tn3270eNegotiation(host, "IBM-3278-2-E", "LU01", Raw({0, 1, 3, 4}), Raw({0}));
    else
        PlainNegotiation(host, "IBM-3278-2");
    // Screen and query go out in one send. ReadRecords lets the script reach the first Hold only
    // after the query reply has come in, so the Write cannot overtake it.
    host.Send(Cat(Cat(Cat(header, LogonScreen("BEFORE THE QUERY")), kEor), Cat(Cat(header, Doubled(query)), kEor)))
        .ReadRecords(1)
        .Hold()
        .Send(Cat(Cat(header, write), kEor))
        .Hold();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(WaitUntil([&] { return host.Records().size() == 1; }));
    const Bytes reply = host.Records()[0];
    ASSERT_GT(reply.size(), header.size());
    // 0x88 is the AID of a structured field reply, the first byte after any header.
    EXPECT_EQ(reply[header.size()], 0x88);
    EXPECT_EQ(UnderHostUpdateLock(Wnd.nKeyboardLock), 6) << "the query locks the keyboard until the host's next record";
    // Taken before the host goes on, so that the check below can show that the Write caused
    // exactly one reset.
    const int resets = UnderHostUpdateLock(Wnd.nKeyboardResetsOccurred);

    host.Release();
    EXPECT_TRUE(WaitUntil([] { return UnderHostUpdateLock(Wnd.nKeyboardLock) == 0; }))
        << "the Write after the query left it locked";
    // The Write does not erase: "QUERIED" covers cells 0 to 6, and the blank in cell 7 is left
    // from " BEFORE THE QUERY".
    EXPECT_EQ(RowText(0).substr(0, 8), "QUERIED ");
    EXPECT_EQ(Session->m_nReadState, RS_NONE);
    EXPECT_EQ(UnderHostUpdateLock(Wnd.nKeyboardResetsOccurred), resets + 1);
    host.Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, QueryThenWrite,
                         ::testing::Values(QueryThenWriteCase{"Plain", false}, QueryThenWriteCase{"Tn3270e", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ModeChangeErasesTheScreenOnlyUnderTheScreenLock)
{
    Wnd.bTN3270E = 1;
    FakeTn3270Host host;
    Tn3270eNegotiation(host, "IBM-3278-2-E", "LU01", Raw({0, 1, 3, 4}), Raw({0}));
    host.Send(Cat(Cat(Raw({0, 0, 0, 0, 0}), LogonScreen("BEFORE THE NVT TEXT")), kEor))
        .Hold()
        .Send(Cat(Raw({5, 0, 0, 0, 0, 'x'}), kEor))
        .Hold();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(screens.WaitFor(1));
    {
        MutexLock screen(Wnd.hPaintMutex); // the view painting
        host.Release();
        // Gives the receive thread time to take the record and reach the erase. It must then be
        // waiting for the mutex held here, with the old row still whole.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(RowText(0).substr(0, 21), " BEFORE THE NVT TEXT ") << "the screen changed under the painter";
    }
    EXPECT_TRUE(WaitUntil([&] { return RowText(0)[0] == 'x'; })) << "the NVT text follows the erase";
    host.Release();
}

// Keeps the first byte of every record-sized send the session traces.
class FirstByteTrace : public ISessionTrace {
public:
    void Sent(const std::uint8_t* data, std::size_t length) override
    {
        std::lock_guard<std::mutex> l(lock);
        // Negotiation is sent in much shorter pieces than the 700-byte test records, so the length
        // tells them apart.
        if (length > 100)
            firsts.push_back(data[0]);
    }
    void Received(const std::uint8_t*, std::size_t) override {}
    void SessionInfo(const std::uint8_t*, std::size_t) override {}
    std::mutex lock;
    Bytes firsts;
};

TEST_F(SessionTest, ModeChangeBackToTheBasicSizeRefitsTheFont)
{
    Wnd.bTN3270E = 1;
    // The alternate size comes from the model; with a 24 x 80 model, Erase/Write Alternate would
    // not change the size.
    SetText(Wnd.szModelName, "IBM 3270 Model 5 (27 x 132)");
    FakeTn3270Host host;
    Tn3270eNegotiation(host, "IBM-3278-5-E", "LU01", Raw({0, 1, 3, 4}), Raw({0}));
    host.Send(Cat(Raw({0, 0, 0, 0, 0, 0x7E, 0xC3}), kEor)) // Erase/Write Alternate: 27 x 132
        .Send(Cat(Raw({5, 0, 0, 0, 0, 'x'}), kEor))         // NVT text: the basic 24 x 80
        .Hold();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(WaitUntil([&] { return RowText(0)[0] == 'x'; }));
    {
        MutexLock screen(Wnd.hPaintMutex);
        EXPECT_EQ(PS.m_nRows, 24u);
        EXPECT_EQ(PS.m_nCols, 80u);
    }
    // One post for 24 x 80 to 27 x 132 and one for the way back.
    EXPECT_EQ(sink.CountPosts(WMU_APPLY_FONT, 0), 2) << "each change of size refits the font";
    host.Release();
}

TEST_F(SessionTest, SendsFromTwoThreadsDoNotInterleave)
{
    constexpr int kEach = 200;
    FirstByteTrace trace;
    SetSessionTrace(&trace);
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    // Two senders of 200 records each make 400.
    host.ReadRecords(2 * kEach);
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    // The records may be sent only once the session has left NVT mode, because that is when they
    // are framed as 3270 records.
    ASSERT_TRUE(WaitUntil([] { return !Session->IsNVT(false); }));
    auto sender = [](std::uint8_t fill) {
        Bytes record(700, fill);
        // Send has to double this byte, so the test also covers escaping while both threads are
        // sending. The host gets 700 bytes back after removing the doubling.
        record[350] = 0xFF;
        for (int i = 0; i < kEach; ++i)
            Session->Send(record.data(), record.size());
    };
    std::thread a(sender, 0xC1), b(sender, 0xC2);
    a.join();
    b.join();
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    SetSessionTrace(nullptr);
    Bytes wireFirsts;
    for (const auto& r : host.Records()) {
        ASSERT_EQ(r.size(), 700u);
        // The first byte names the sender, C1 or C2. If parts of two sends were mixed, the record
        // would hold both values or have the wrong length.
        Bytes expected(700, r[0]);
        expected[350] = 0xFF;
        ASSERT_EQ(r, expected);
        wireFirsts.push_back(r[0]);
    }
    EXPECT_EQ(trace.firsts, wireFirsts) << "the trace holds the sends in the order they went out";
}

TEST_F(SessionTest, CloseWhileTheReceiveThreadWaitsForTheHostUpdateLock)
{
    FakeTn3270Host host;
    ServeOneScreen(host, "LOCKED OUT");
    ASSERT_TRUE(Connect(host.Port()));
    {
        // Holding this mutex keeps the receive thread from interpreting the record. Finish shows
        // that the host has sent it, and the short sleep lets the thread get as far as the lock.
        MutexLock held(Wnd.hHostUpdateMutex);
        std::string error;
        ASSERT_TRUE(host.Finish(&error)) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Called with the mutex still held: if the receive thread waited for the lock without
        // noticing the close, a close that waits for the thread would deadlock.
        EXPECT_TRUE(DisconnectSession(true));
    }
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);
    EXPECT_EQ(screens.Count(), 0) << "a record abandoned by the close is not interpreted";
}

} // namespace

namespace {

// A listener whose accept queue is full: a further connect waits for ever.
class BlackHole {
public:
    BlackHole()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 0);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // With a backlog of 0 a few connects that nobody accepts are enough. The sockets are
        // non-blocking, since the constructor itself would otherwise hang once the queue is full.
        for (int i = 0; i < 4; ++i) { // fill the queue
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_clients.push_back(c);
        }
    }
    ~BlackHole()
    {
        for (int c : m_clients)
            ::close(c);
        ::close(m_listen);
    }
    std::uint16_t port = 0;

private:
    int m_listen = -1;
    std::vector<int> m_clients;
};

struct CancelCase {
    const char* name;
    bool quit; // the program quits instead of the user cancelling
};

class ConnectCancel : public SessionTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ConnectCancel, EndsTheWaitingConnectWithoutAMessage)
{
    BlackHole hole;
    int pumps = 0;
    // The waiting connect calls this hook over and over. Acting on the third call makes sure that
    // the wait is really under way.
    Peers().PumpMessages = [&] {
        if (++pumps == 3) { // the user presses Disconnect while the connect waits
            if (GetParam().quit)
                Wnd.bConnecting = 0;
            else
                Wnd.bConnectCancelled = 1;
        }
    };
    Wnd.bConnecting = 1;
    EXPECT_FALSE(Connect(hole.port));
    EXPECT_GE(pumps, 3);
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);
    // Must be cleared again, or the next connect would be cancelled as soon as it began.
    EXPECT_EQ(Wnd.bConnectCancelled, 0);
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_TRUE(Logged("Connection attempt canceled"));

    FakeTn3270Host host;
    ServeOneScreen(host, "AFTER CANCEL");
    Peers().PumpMessages = nullptr;
    ASSERT_TRUE(Connect(host.Port())) << "the session connects again";
    EXPECT_TRUE(screens.WaitFor(1));
}

TEST_F(SessionTest, SessionDestroyedWhileItsConnectWaitsIsDeletedAfterTheWait)
{
    BlackHole hole;
    int pumps = 0;
    // DestroySession runs inside the Connect call of the very session it destroys. Deleting the
    // object at once would let Connect return into freed memory, so the deletion has to wait until
    // the connect has unwound.
    Peers().PumpMessages = [&] {
        if (++pumps == 3) { // another session file is opened while the connect waits
            Wnd.bConnecting = 0;
            DestroySession();
        }
    };
    Wnd.bConnecting = 1;
    EXPECT_FALSE(Connect(hole.port));
    // Exactly 3, where the cancel test allows more: after the session is given up, the connect may
    // not pump again.
    EXPECT_EQ(pumps, 3) << "the abandoned connect stopped waiting";
    EXPECT_EQ(Session, nullptr);
    EXPECT_EQ(Tn3270, nullptr);
    EXPECT_EQ(HostSession(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, ConnectCancel,
                         ::testing::Values(CancelCase{"UserCancels", false}, CancelCase{"ProgramQuits", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(SessionTest, PrinterSessionTakesItsTypeFromTheBindAndPrintsScs)
{
    Wnd.bTN3270E = 1;
    Wnd.bResponses = 1;
    // Starts at 0 so that the 1 checked below can only come from the BIND.
    Wnd.nSessionType = 0;
    SetText(Wnd.szModelName, "IBM-3287-1");
    struct PrintCalls : IDataStreamHooks {
        // Called while data is received, so the list needs the lock. Each call becomes one string:
        // the bytes in hex, then the begin and end flags.
        void DecodeSCSData(const std::uint8_t* p, std::size_t n, bool begin, bool end) override
        {
            std::lock_guard<std::mutex> l(lock);
            calls.push_back(HexOf(Bytes(p, p + n)) + (begin ? "begin " : "") + (end ? "end" : ""));
        }
        void LoadForm() override { ++forms; }
        std::mutex lock;
        std::vector<std::string> calls;
        std::atomic<int> forms{0};
    } printer;
    SetDataStreamHooks(HookOwner::Printer, &printer);
    // Byte 14 is the LU type, 20 and 21 are the basic rows and columns, 27 is the length of the
    // name and 28 its start. The bytes left at 0 are tested too, as with the alternate row size.
    Bytes bind(30, 0);
    bind[14] = 1; // LU type 1: SCS printer
    bind[20] = 66;
    bind[21] = 132;
    bind[27] = 2;
    bind[28] = 0xD7; // "PR"
    bind[29] = 0xD9;
    FakeTn3270Host host;
    Tn3270eNegotiation(host, "IBM-3287-1", "PRT01", Raw({0, 1, 2, 3, 4}), Raw({0, 2, 3}));
    // Type 3 carries the BIND, type 1 SCS data and type 8 the end of the print job. The last two
    // ask for a response (flag 2), so the client must answer sequence numbers 2 and 3 in turn.
    host.Send(Cat(Cat(Raw({3, 0, 0, 0, 1}), bind), kEor))
        .Send(Cat(Raw({1, 0, 2, 0, 2, 0xC1, 0xC2, 0x15}), kEor))
        .ExpectRecord(Raw({2, 0, 0, 0, 2, 0}))
        .Send(Cat(Raw({8, 0, 2, 0, 3}), kEor))
        .ExpectRecord(Raw({2, 0, 0, 0, 3, 0}));
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    EXPECT_EQ(Wnd.nSessionType, 1);
    EXPECT_EQ(printer.forms, 1);
    EXPECT_EQ(Session->m_nBasicRowSize, 66u);
    EXPECT_EQ(Session->m_nBasicColumnSize, 132u);
    EXPECT_EQ(Session->m_nAlternateRowSize, 24u) << "0 in the BIND means 24";
    EXPECT_TRUE(Logged("BIND: Application: PR"));
    EXPECT_TRUE(Logged("BIND: Session type: LU Type 1 (SCS Printer)"));
    SetDataStreamHooks(HookOwner::Printer, nullptr);
    std::lock_guard<std::mutex> l(printer.lock);
    // The first data opens the job, and the end-of-job record closes it with a call that has no
    // bytes.
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"C1 C2 15 begin ", "end"}));
}

} // namespace

namespace {

// A plain-telnet host that never agrees to BINARY and END-OF-RECORD runs the session as NVT,
// and the OIA says so; once both are agreed it is a 3270 session again.
TEST_F(SessionTest, PlainTelnetSessionShowsNvtInTheOia)
{
    FakeTn3270Host host;
    // Text sent before any option is agreed is plain NVT data. The first Hold keeps the session in
    // that state until the OIA has been read.
    host.Send(Bytes{'l', 'o', 'g', 'i', 'n', ':', ' '}).Hold();
    PlainNegotiation(host, "IBM-3278-2");
    host.Hold().Close();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(WaitUntil([] { return ReadHostSnapshot().nvt; }));
    RefreshOiaParts(OIA_SESSION_OWNER);
    const auto cells = Oia().Cells();
    EXPECT_EQ(std::string(cells.begin(), cells.begin() + 3), "NVT");
    host.Release();
    ASSERT_TRUE(WaitUntil([] { return !Session->IsNVT(false); }));
    RefreshOiaParts(OIA_SESSION_OWNER);
    const auto after = Oia().Cells();
    EXPECT_EQ(after[0], 'T');
    EXPECT_EQ(after[1], 'N');
    host.Release();
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

} // namespace

namespace {

// Keeps every received-data trace record.
class ReceiveTrace : public ISessionTrace {
public:
    void Sent(const std::uint8_t*, std::size_t) override {}
    // Stores each call as a record of its own, because the test checks the size of the single
    // blocks as well as the joined bytes.
    void Received(const std::uint8_t* data, std::size_t length) override
    {
        std::lock_guard<std::mutex> l(lock);
        records.emplace_back(data, data + length);
    }
    void SessionInfo(const std::uint8_t*, std::size_t) override {}
    Bytes All()
    {
        std::lock_guard<std::mutex> l(lock);
        Bytes all;
        for (const Bytes& r : records)
            all.insert(all.end(), r.begin(), r.end());
        return all;
    }
    std::mutex lock;
    std::vector<Bytes> records;
};

TEST_F(SessionTest, ReceivedDataTraceRecordsNeverExceedWhatPlaybackReads)
{
    ReceiveTrace trace;
    SetSessionTrace(&trace);
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    // Twelve screens of more than 1500 bytes, sent in one go, give the client far more to read
    // than fits in one small block.
    Bytes burst;
    for (int i = 0; i < 12; ++i)
        burst = Cat(burst, Cat(LogonScreen("SCREEN NUMBER " + std::to_string(i) + std::string(1500, '.')), kEor));
    host.Send(burst).Hold();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(WaitUntil([&] {
        // Negotiation bytes are traced first, so the burst is compared with the end of the trace.
        // The size check comes before the subtraction, which would otherwise point in front of the
        // buffer.
        const Bytes all = trace.All();
        return all.size() >= burst.size() && std::equal(burst.begin(), burst.end(), all.end() - burst.size());
    })) << "every received byte is traced, in order";
    {
        std::lock_guard<std::mutex> l(trace.lock);
        for (const Bytes& r : trace.records)
            EXPECT_LE(r.size(), CTn3270::kTraceBlock);
    }
    EXPECT_TRUE(WaitUntil([&] { return RowText(0).find("SCREEN NUMBER 11") != std::string::npos; })) << RowText(0);
    SetSessionTrace(nullptr);
    host.Release();
}

} // namespace
