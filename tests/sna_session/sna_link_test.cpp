// The SNA session over the client's TN3270E link against the scripted fake host: responses
// as a TN3270 session gives them, a logon typed through the keyboard, and its trace played.
#include "sna_fixture.h"

#include "fake_tn3270_host.h"
#include "host/session.h"
#include "host/session_trace_files.h"
#include "host/tn3270.h"
#include "host/trace_playback.h"
#include "platform/string_table.h"
#include "terminal/key_actions.h"
#include "terminal/key_dispatch.h"
#include "tests/host/screen_dump.h"
#include "tests/support/logon_screens.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace fakehost;

namespace {

constexpr int IAC = 0xFF, SB = 0xFA, SE = 0xF0, DO = 0xFD, WILL = 0xFB, EOR = 0xEF;
constexpr std::uint8_t kAlways = 2, kOnError = 1;

Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Sub(const Bytes& body) { return Cat({Raw({IAC, SB}), body, Raw({IAC, SE})}); }
const Bytes kEor = Raw({IAC, EOR});

// The functions an SNA display LU asks for (BIND-IMAGE, RESPONSES, SYSREQ), and a TN3270E
// session's (all five).
const Bytes kSnaFunctions = Raw({0, 2, 4}), kTnFunctions = Raw({0, 1, 2, 3, 4});

// DEVICE-TYPE with CONNECT LU01 and the functions the session asks for.
void Negotiate(FakeTn3270Host& host, const Bytes& functions)
{
    const Bytes device = Cat({Ascii("IBM-3278-2-E"), Raw({1}), Ascii("LU01")});
    host.Send(Raw({IAC, DO, 40}))
        .Expect(Raw({IAC, WILL, 40}))
        .Send(Sub(Raw({40, 8, 2})))
        .Expect(Sub(Cat({Raw({40, 2, 7}), device})))
        .Send(Sub(Cat({Raw({40, 2, 4}), device})))
        .Expect(Sub(Cat({Raw({40, 3, 7}), functions})))
        .Send(Sub(Raw({40, 3, 4, 0, 2})));
}

// The BIND, then a hold until the test has seen the session bound.
void NegotiateAndBind(FakeTn3270Host& host, const Bytes& functions = kSnaFunctions)
{
    Negotiate(host, functions);
    host.Send(Cat({Raw({3, 0, 0, 0, 0}), Lu2Bind(), kEor})).Hold();
}

Bytes Data(std::uint8_t flag, std::uint16_t seq, const Bytes& record)
{
    return Cat({Raw({0, 0, flag, seq >> 8, seq & 0xFF}), record, kEor});
}

Bytes Filled(std::size_t n) { return Bytes(n, 0xC1); }
const Bytes kBadSba = Raw({0x11, 0x7F, 0x7F}); // address 4095, outside the screen

// Records with responses asked for, and what the host must get back, in order.
struct ResponseCase {
    std::uint8_t flag;
    Bytes record;
    Bytes response; // empty: none
};

std::vector<ResponseCase> ResponseCases()
{
    return {
        {kAlways, Raw({0x99, 0xC3}), Raw({2, 0, 1, 0, 1, 0x00})},                               // unknown command
        {kOnError, Cat({Raw({0xF5, 0xC3}), kBadSba}), Raw({2, 0, 1, 0, 2, 0x02})},              // bad address
        {kOnError, Cat({Raw({0xF5, 0xC3}), Filled(10)}), {}},                                   // fine: no answer
        {kAlways, Cat({Raw({0xF5, 0xC3}), Filled(10)}), Raw({2, 0, 0, 0, 4, 0x00})},            // fine: positive
        {kAlways, Cat({Raw({0xF5, 0xC3}), Filled(596), kBadSba}), Raw({2, 0, 1, 0, 5, 0x02})},  // three RUs, bad
        {kAlways, Cat({Raw({0xF1, 0xC3}), Filled(700)}), Raw({2, 0, 0, 0, 6, 0x00})},           // three RUs, fine
    };
}

void ResponseScript(FakeTn3270Host& host, const Bytes& functions)
{
    NegotiateAndBind(host, functions);
    std::uint16_t seq = 0;
    int answers = 0;
    for (const auto& c : ResponseCases()) {
        host.Send(Data(c.flag, ++seq, c.record));
        answers += !c.response.empty();
    }
    host.ReadRecords(answers);
}

std::vector<Bytes> ExpectedResponses()
{
    std::vector<Bytes> out;
    for (const auto& c : ResponseCases())
        if (!c.response.empty())
            out.push_back(c.response);
    return out;
}

template <class Pred>
bool WaitUntil(Pred pred, int ms = 5000)
{
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); !pred();) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LinkTest : public SnaSessionTest {
protected:
    FakeTn3270Host host; // the SNA session's

    std::string ClientIni() const override
    {
        return "[LU 1]\nName=LU01\nType=display\nModel=2\nHost=127.0.0.1\nPort=" + std::to_string(host.Port()) + "\n";
    }
    void SetUp() override
    {
        SnaSessionTest::SetUp();
        SetText(Wnd.szLUName, "LU01");
    }
    // Connects the SNA session and releases the host once the BIND is confirmed.
    void ConnectAndBind()
    {
        host.Start();
        ASSERT_TRUE(ConnectSession());
        ASSERT_TRUE(WaitUntil([&] { return Session->m_nSessionState == SS_LU_LU; })) << "bound";
        host.Release();
    }
    std::string Screen()
    {
        MutexLock screen(Wnd.hPaintMutex);
        return test::Dump(PS);
    }
};

TEST_F(LinkTest, ResponsesAreTheBytesATn3270SessionSends)
{
    ResponseScript(host, kSnaFunctions);
    ConnectAndBind();
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    const std::vector<Bytes> sna = host.Records();
    EXPECT_TRUE(DisconnectSession(true));
    DestroySession();

    // The same script against a TN3270E session.
    FakeTn3270Host tnHost;
    ResponseScript(tnHost, kTnFunctions);
    tnHost.Start();
    Wnd.nConnection = 1;
    Wnd.bTN3270E = 1;
    Wnd.bResponses = 1;
    SetText(Wnd.szHostName, "127.0.0.1");
    SetText(Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
    SetText(Wnd.szDeviceName, "LU01");
    Wnd.nPortNumber = tnHost.Port();
    Session = new CTn3270;
    Session->Initialize();
    ASSERT_TRUE(ConnectSession());
    ASSERT_TRUE(WaitUntil([&] { return Session->m_nSessionState == SS_LU_LU; }));
    tnHost.Release();
    ASSERT_TRUE(tnHost.Finish(&error)) << error;
    const std::vector<Bytes> tn = tnHost.Records();
    EXPECT_TRUE(DisconnectSession(true));

    EXPECT_EQ(tn, ExpectedResponses());
    EXPECT_EQ(sna, tn);
}

void Type(const std::string& text)
{
    for (char c : text)
        OnChar(static_cast<std::uint8_t>(c), 1, true);
}

// The Read Modified of Enter on the logon screen: cursor after the password, both fields.
Bytes EnterRecord()
{
    std::uint8_t cursor[2];
    EncodeBufferAddress(cursor, kPasswordField + 1 + 7);
    return Cat({Raw({0x7D, cursor[0], cursor[1]}), Sba(kUserField + 1), Ebcdic("ALICE"), Sba(kPasswordField + 1),
                Ebcdic("SECRET9")});
}

class TracedLink : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
        SetText(Wnd.szSessionTitle, "Sna.dcnf");
        InstallSessionTraces();
        InstallSnaPeers();
    }
    void TearDown() override
    {
        StopTrace();
        SetSessionTrace(nullptr);
        LinkTest::TearDown();
        ::unsetenv("XDG_STATE_HOME");
    }
};

// A logon typed into an SNA display session over the link, traced from before the
// connection; the trace plays back the same screens through an SNA session that sends nothing.
TEST_F(TracedLink, LogsOnByTypingKeepsThePasswordOutOfTheTraceAndPlaysItBack)
{
    NegotiateAndBind(host);
    host.Send(Data(0, 1, TwoFieldLogonScreen())).ReadRecords(1).Send(Data(0, 2, WelcomeScreen())).ReadRecords(1).Hold();
    StartTrace();
    ConnectAndBind();
    ASSERT_TRUE(WaitUntil([&] { return Screen().find("LOGON TO FAKE HOST") != std::string::npos; }));
    std::vector<std::string> live = {Screen()};

    Type("ALICE");
    Kbd_Tab();
    Type("SECRET9");
    Kbd_Enter();
    ASSERT_TRUE(WaitUntil([&] { return Screen().find("WELCOME ALICE") != std::string::npos; }));
    live.push_back(Screen());
    Kbd_PF3();
    ASSERT_TRUE(WaitUntil([&] { return host.Records().size() == 2; }));
    const auto records = host.Records();
    ASSERT_GE(records[0].size(), 5u);
    EXPECT_EQ(Bytes(records[0].begin(), records[0].begin() + 3), Raw({0, 0, 0})) << "3270-DATA";
    EXPECT_EQ(Bytes(records[0].begin() + 5, records[0].end()), EnterRecord());
    EXPECT_EQ(records[1].at(5), 0xF3) << "PF3";
    host.Release();
    EXPECT_TRUE(DisconnectSession(true));
    ASSERT_EQ(snatest_wait_idle(5000), FMI_OK) << "the close response is in the trace";
    StopTrace();

    const std::string binary = dir.Read("orvane/Sna.trc");
    const Bytes password = Ebcdic("SECRET9"), user = Ebcdic("ALICE");
    EXPECT_EQ(binary.find(std::string(password.begin(), password.end())), std::string::npos);
    EXPECT_NE(binary.find(std::string(user.begin(), user.end())), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "orvane/TN_Sna.trc")) << "no text trace for SNA";

    // Playback: nothing is bound or sent.
    DestroySession();
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Resize(24, 80);
        PS.Clear(false);
    }
    const std::uint32_t liveMessages = FmiLiveMessages();
    Wnd.nConnection = 2;
    SetText(Wnd.szTraceFileName, (dir.path() / "orvane/Sna.trc").string());
    Session = Peers().CreateTracePlayback();
    ASSERT_TRUE(ConnectSession());
    std::vector<std::string> played;
    const std::string blank = Screen();
    const std::string end = LoadResString(10919).value_or("?");
    for (int step = 0; step < 100 && Session->GetStatusText() != end; ++step) {
        MutexLock hostUpdate(Wnd.hHostUpdateMutex);
        const std::string dump = Screen();
        if (dump != blank && (played.empty() || played.back() != dump))
            played.push_back(dump);
        PS.ReadModified(AID_ENTER, false);
    }
    EXPECT_EQ(Session->GetStatusText(), end);
    EXPECT_EQ(played, live);
    EXPECT_TRUE(NothingSent());
    EXPECT_EQ(FmiLiveMessages(), liveMessages);
}

} // namespace

namespace {

// RUs of 3,840 bytes (RUSIZES x'F8'): a full screen comes as one FMI message of 15 elements,
// longer than a TN3270 trace's received records.
TEST_F(TracedLink, AScreenInOneLargeRuPlaysBack)
{
    Bytes bind = Lu2Bind();
    bind[11] = 0xF8;
    Negotiate(host, kSnaFunctions);
    host.Send(Cat({Raw({3, 0, 0, 0, 0}), bind, kEor})).Hold();
    const Bytes screen = Cat({Raw({0xF5, 0xC3, 0x11, 0x40, 0x40}), Filled(1920), Raw({0x11, 0x40, 0x40}), Bytes(1900, 0xC2)});
    ASSERT_GT(screen.size(), 14u * FMI_ELEMENT_DATA);
    host.Send(Data(0, 1, screen)).Hold();
    StartTrace();
    ConnectAndBind();
    ASSERT_TRUE(WaitUntil([&] { return Screen().find(std::string(80, 'B')) != std::string::npos; }));
    const std::string live = Screen();
    host.Release();
    EXPECT_TRUE(DisconnectSession(true));
    ASSERT_EQ(snatest_wait_idle(5000), FMI_OK);
    StopTrace();

    DestroySession();
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Resize(24, 80);
        PS.Clear(false);
    }
    Wnd.nConnection = 2;
    SetText(Wnd.szTraceFileName, (dir.path() / "orvane/Sna.trc").string());
    Session = Peers().CreateTracePlayback();
    ASSERT_TRUE(ConnectSession());
    const std::string end = LoadResString(10919).value_or("?");
    bool shown = false;
    for (int step = 0; step < 20 && Session->GetStatusText() != end; ++step) {
        MutexLock hostUpdate(Wnd.hHostUpdateMutex);
        PS.ReadModified(AID_ENTER, false);
        shown = shown || Screen() == live;
    }
    EXPECT_TRUE(shown) << "the screen of the large RU is played";
    EXPECT_EQ(Session->GetStatusText(), end);
}

} // namespace

namespace {

Bytes Record(std::uint8_t dataType, std::uint16_t seq, const Bytes& data)
{
    return Cat({Raw({dataType, 0, 0, seq >> 8, seq & 0xFF}), data, kEor});
}

constexpr std::uint8_t kSscpLuData = 7, kUnbind = 4;

// SSCP-LU text before any BIND: each record is plain text at the cursor ("1" and "5" are
// no commands here), and Enter sends what was typed after it as SSCP-LU-DATA with the
// sequence number of the host's last record.
TEST_F(LinkTest, SscpLuTextReachesTheScreenAndTheAnswerGoesBackAsSscpLuData)
{
    Negotiate(host, kSnaFunctions);
    host.Send(Record(kSscpLuData, 3, Ebcdic("5 USSMSG "))).Send(Record(kSscpLuData, 4, Ebcdic("1 ENTER LOGON:"))).ReadRecords(1);
    host.Start();
    ASSERT_TRUE(ConnectSession());
    const std::string shown = "5 USSMSG 1 ENTER LOGON:";
    ASSERT_TRUE(WaitUntil([&] { return Screen().rfind(shown, 0) == 0; })) << Screen();
    EXPECT_NE(Session->m_nSessionState, SS_LU_LU);
    {
        MutexLock hostUpdate(Wnd.hHostUpdateMutex); // the record's handling is over
        EXPECT_EQ(Wnd.nKeyboardLock, 0);
        EXPECT_EQ(PS.m_nCursor, shown.size()) << "the cursor stays after the text";
    }

    Type(" LOGON ALICE");
    Kbd_Enter();
    ASSERT_TRUE(WaitUntil([&] { return host.Records().size() == 1; }));
    EXPECT_EQ(host.Records()[0], Cat({Raw({kSscpLuData, 0, 0, 0, 4}), Ebcdic(" LOGON ALICE")}));
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
    EXPECT_TRUE(DisconnectSession(true));
}

// An UNBIND ends the LU-LU session: the Close (PLU) request is logged, the screen is
// cleared, the session state is none, nothing goes to the host, and SSCP-LU text that
// follows is shown again.
TEST_F(LinkTest, UnbindEndsTheLuLuSession)
{
    Wnd.bTrace = 1;
    NegotiateAndBind(host);
    host.Send(Data(0, 1, TwoFieldLogonScreen()))
        .Hold()
        .Send(Record(kUnbind, 0, Raw({0x32, 0x01})))
        .ExpectSilence(200)
        .Hold()
        .Send(Record(kSscpLuData, 0, Ebcdic("SESSION ENDED")))
        .Hold();
    const std::string blank = Screen();
    ConnectAndBind();
    ASSERT_TRUE(WaitUntil([&] { return Screen().find("LOGON TO FAKE HOST") != std::string::npos; }));
    host.Release();

    ASSERT_TRUE(WaitUntil([&] { return Session->m_nSessionState == SS_NONE; })) << "state " << Session->m_nSessionState;
    EXPECT_TRUE(hooks.Logged("Received Close (PLU) Request: CLNORMAL"));
    EXPECT_EQ(Screen(), blank);
    EXPECT_EQ(Session->m_nConnectionState, CS_CONNECTED) << "the SSCP session stays";
    host.Release();

    ASSERT_TRUE(WaitUntil([&] { return Screen().rfind("SESSION ENDED", 0) == 0; })) << Screen();
    EXPECT_EQ(Session->m_nSessionState, SS_NONE);
    host.Release();
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
    EXPECT_TRUE(DisconnectSession(true));
}

} // namespace
