#include "session_fixture.h"

#include "platform/string_table.h"

using namespace fakehost;

namespace {

std::string Text(unsigned id) { return LoadResString(id).value_or("<missing>"); }

// Starts without a session; records the life-cycle calls into the rest of the program.
class Lifecycle : public SessionTest {
protected:
    std::vector<std::string> calls;

    void SetUp() override
    {
        SessionTest::SetUp();
        DestroySession();
        Wnd.nConnection = 1;
        Peers().ApplyConfigurationToWindow = [this] { calls.push_back("apply"); };
        Peers().PromptSaveIfModified = [this] {
            calls.push_back("prompt-save");
            return true;
        };
        Peers().LoadSessionFile = [this](const std::string& file) {
            calls.push_back("load " + file);
            SetText(Wnd.szSessionFile, file);
            return true;
        };
        Peers().SelectCodePage = [this](std::int32_t id) { calls.push_back("code-page " + std::to_string(id)); };
    }
};

TEST_F(Lifecycle, StartWithoutReplaceOnlyAppliesAndCreates)
{
    Wnd.nHostCodePageID = 37;
    EXPECT_EQ(CSession::StartSession("a.dcnf", false), 1);
    ASSERT_NE(Session, nullptr);
    EXPECT_NE(dynamic_cast<CTn3270*>(Session), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"apply", "code-page 37"}));
}

TEST_F(Lifecycle, ReplacingAConnectedSessionThatTheUserKeepsChangesNothing)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Hold();
    host.Start();
    CSession::StartSession("a.dcnf", false);
    CSession* old = Session;
    ASSERT_TRUE(Connect(host.Port()));
    Wnd.bPromptOnClose = 1;
    SetText(Wnd.szSessionTitle, "a.dcnf");
    sink.answer = IDNO;
    calls.clear();
    EXPECT_EQ(CSession::StartSession("b.dcnf", true), 0);
    EXPECT_EQ(Session, old);
    EXPECT_EQ(Session->m_nConnectionState, CS_CONNECTED);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find("a.dcnf"), std::string::npos);
    host.Release();
}

TEST_F(Lifecycle, ReplacingDisconnectsDestroysAndLoads)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Hold();
    host.Start();
    CSession::StartSession("a.dcnf", false);
    ASSERT_TRUE(Connect(host.Port()));
    calls.clear();
    EXPECT_EQ(CSession::StartSession("b.dcnf", true), 1);
    ASSERT_NE(Session, nullptr);
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);
    EXPECT_EQ(calls, (std::vector<std::string>{"prompt-save", "load b.dcnf", "apply", "code-page 0"}));
    EXPECT_TRUE(Logged("Calling Session->UnInitialize() from CSession::StartSession"));
    host.Release();
}

TEST_F(Lifecycle, CancelledSavePromptStopsTheReplacement)
{
    CSession::StartSession("a.dcnf", false);
    Peers().PromptSaveIfModified = [] { return false; };
    EXPECT_EQ(CSession::StartSession("b.dcnf", true), 0);
    EXPECT_EQ(Session, nullptr) << "the old session is gone once the prompt is reached";
}

TEST_F(Lifecycle, MissingSnaClientWithoutSessionFileFallsBackToTn3270)
{
    Wnd.nConnection = 0;
    EXPECT_EQ(CSession::StartSession("", false), 1);
    EXPECT_NE(dynamic_cast<CTn3270*>(Session), nullptr);
    EXPECT_EQ(Wnd.nConnection, 1);
    EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(Lifecycle, MissingSnaClientWithSessionFileCreatesNoSession)
{
    Wnd.nConnection = 0;
    Wnd.bSessionLoaded = 1;
    SetText(Wnd.szSessionFile, "/home/u/sna.dcnf");
    EXPECT_EQ(CSession::StartSession("", false), 1);
    EXPECT_EQ(Session, nullptr);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find("/home/u/sna.dcnf"), std::string::npos);
}

struct AutoConnectCase {
    const char* name;
    bool printer, configure, hllapi;
    bool attempted;
};

class AutoConnect : public Lifecycle, public ::testing::WithParamInterface<AutoConnectCase> {};

TEST_P(AutoConnect, ConnectsOnlyAsAPlainInstance)
{
    Wnd.bAutoConnect = 1;
    Wnd.bPrinterInstance = GetParam().printer;
    Wnd.bConfigureMode = GetParam().configure;
    Wnd.bHllapiMode = GetParam().hllapi;
    SetText(Wnd.szHostName, "no-such-host.invalid");
    int refreshed = 0;
    Peers().RefreshConnectionStatus = [&] { ++refreshed; };
    CSession::StartSession("a.dcnf", false);
    EXPECT_EQ(refreshed > 0, GetParam().attempted);
    if (GetParam().attempted) {
        EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(10201)});
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoConnect,
                         ::testing::Values(AutoConnectCase{"Plain", false, false, false, true},
                                           AutoConnectCase{"Printer", true, false, false, false},
                                           AutoConnectCase{"Configure", false, true, false, false},
                                           AutoConnectCase{"Hllapi", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, ConnectWithoutSessionShowsTheStopBox)
{
    EXPECT_FALSE(ConnectSession());
    EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(10930)});
}

TEST_F(Lifecycle, DisconnectRefusedWhileAMacroRuns)
{
    for (auto [recording, id] : {std::pair{1, 10943u}, std::pair{0, 10944u}}) {
        CSession::StartSession("a.dcnf", false);
        sink.boxes.clear();
        Wnd.bMacroRecording = std::uint8_t(recording);
        Wnd.bMacroPlaying = std::uint8_t(!recording);
        EXPECT_FALSE(DisconnectSession(false));
        EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(id)});
        EXPECT_TRUE(DisconnectSession(true)) << "no questions: the macro is stopped";
        EXPECT_EQ(Wnd.bMacroRecording + Wnd.bMacroPlaying, 0);
        DestroySession();
    }
}

TEST_F(Lifecycle, StartInstanceWithoutPathStartsNothingWhenTheWizardIsCancelled)
{
    int wizard = 0;
    Peers().CreateNewSession = [&] {
        ++wizard;
        return std::string();
    };
    EXPECT_FALSE(StartInstance("", false));
    EXPECT_EQ(wizard, 1);
}

TEST_F(Lifecycle, SysReqOfTheBaseUnlocksTheKeyboard)
{
    CSession::StartSession("a.dcnf", false);
    Session->m_bInBracket = 1;
    Session->m_nReadState = RS_READ_MODIFIED;
    Wnd.nKeyboardLock = 6;
    Session->CSession::SysReq();
    EXPECT_EQ(Session->m_bInBracket, 0);
    EXPECT_EQ(Session->m_nReadState, RS_NONE);
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(sink.CountPosts(0x0400 + 8, 0), 1);
}

TEST_F(Lifecycle, StatusTextComesFromTheStringTable)
{
    CSession::StartSession("a.dcnf", false);
    std::string frame;
    Peers().SetFrameStatusText = [&](const std::string& t) { frame = t; };
    Session->SetStatusText(10904, "host (1.2.3.4)");
    EXPECT_EQ(Session->GetStatusText(), Text(10904) + "host (1.2.3.4)");
    EXPECT_EQ(frame, Session->GetStatusText());
    Session->SetStatusText(0, "dropped");
    EXPECT_EQ(Session->GetStatusText(), "");
    Session->SetStatusText(4, "dropped");
    EXPECT_EQ(Session->GetStatusText(), "");
}

} // namespace
