/*
 * Follows a session through starting, replacing, connecting and disconnecting, judging each step
 * by the Session pointer, the loaded file name, the message boxes and the log. The two session
 * files differ in host name and code page, so a test can tell which one is in effect. StartSession
 * with false creates a session from the configuration already loaded in Wnd; with true it first
 * takes down the current session and then loads the given file. User decisions are played by
 * setting the sink's answer before the call.
 */
#include "session_fixture.h"

#include "core/core_peers.h"
#include "core/session_file.h"
#include "platform/string_table.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"

#include <filesystem>

using namespace fakehost;

namespace {

// An id that is not in the table gives visible text instead of an empty string, which could match
// an empty status by accident.
std::string Text(unsigned id) { return LoadResString(id).value_or("<missing>"); }

// Starts without a session, with two session files in the user folder.
class Lifecycle : public SessionTest {
protected:
    std::string fileA, fileB;

    void SetUp() override
    {
        SessionTest::SetUp();
        // The base fixture has already made a session, which must go so that the tests begin with
        // Session null.
        DestroySession();
        InstallCoreHostPeers();
        Peers().SetFrameStatusText = SetFrameStatusText;
        Wnd.strUserDir = dir.path().string();
        SetText(Wnd.szHostName, "host-a.example");
        // A new session file takes its settings from Wnd, so the fields are set before each write:
        // CCSID 37 goes into a.dcnf, CCSID 500 into b.dcnf.
        Wnd.nHostCodePageID = std::int32_t(CodePageFromCCSID(37));
        fileA = dir.File("a.dcnf");
        ASSERT_TRUE(WriteNewSessionFile(fileA, false));
        SetText(Wnd.szHostName, "127.0.0.1");
        Wnd.nHostCodePageID = std::int32_t(CodePageFromCCSID(500));
        fileB = dir.File("b.dcnf");
        ASSERT_TRUE(WriteNewSessionFile(fileB, false));
        // Wnd still holds the values written for b.dcnf, so a.dcnf is loaded to make it the
        // current file. Clearing the modified flag afterwards keeps a save prompt out of tests
        // that do not want one.
        ASSERT_TRUE(ResolveSessionFileName(fileA.c_str()));
        ASSERT_TRUE(LoadSessionFile(Wnd.szSessionFile));
        Wnd.bModified = 0;
        sink.boxes.clear();
    }

    // A connected session on a host that waits, for the replacing starts.
    void StartConnected(FakeTn3270Host& host)
    {
        PlainNegotiation(host, "IBM-3278-2");
        host.Hold();
        host.Start();
        CSession::StartSession(fileA, false);
        ASSERT_NE(Session, nullptr);
        // The loaded a.dcnf names a host that is not the fake one, so the name is changed to
        // loopback before connecting.
        SetText(Wnd.szHostName, "127.0.0.1");
        ASSERT_TRUE(Connect(host.Port()));
    }
};

TEST_F(Lifecycle, StartWithoutReplaceOnlyCreatesTheSessionOfTheLoadedConfiguration)
{
    // The modified flag and the other file's name are both there to be ignored: a start without
    // replacement must neither ask about saving nor load b.dcnf.
    Wnd.bModified = 1;
    EXPECT_EQ(CSession::StartSession(fileB, false), 1);
    ASSERT_NE(Session, nullptr);
    EXPECT_NE(dynamic_cast<CTn3270*>(Session), nullptr);
    EXPECT_EQ(HostSession(), Session);
    EXPECT_EQ(std::string(Wnd.szSessionFile), fileA) << "nothing is loaded";
    EXPECT_TRUE(sink.Boxes().empty()) << "no save prompt";
    EXPECT_EQ(Wnd.PcToHost[std::uint8_t('[')], 0xBA) << "the code page of a.dcnf (CCSID 37)";
}

TEST_F(Lifecycle, ReplacingAConnectedSessionThatTheUserKeepsChangesNothing)
{
    FakeTn3270Host host;
    StartConnected(host);
    CSession* old = Session;
    // Being connected with this flag set is what raises the question; IDNO then makes StartSession
    // return 0 before anything is taken down.
    Wnd.bPromptOnClose = 1;
    sink.answer = IDNO;
    EXPECT_EQ(CSession::StartSession(fileB, true), 0);
    EXPECT_EQ(Session, old);
    EXPECT_EQ(Session->m_nConnectionState, CS_CONNECTED);
    EXPECT_EQ(std::string(Wnd.szSessionFile), fileA);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find("a.dcnf"), std::string::npos) << sink.Boxes()[0];
    host.Release();
}

TEST_F(Lifecycle, ReplacingDisconnectsDestroysAndLoadsTheNewFile)
{
    FakeTn3270Host host;
    StartConnected(host);
    // The close prompt is off and nothing is modified, so the replacement runs through without a
    // question. The new session is created but not connected.
    EXPECT_EQ(CSession::StartSession(fileB, true), 1);
    ASSERT_NE(Session, nullptr);
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);
    EXPECT_EQ(HostSession(), Session);
    EXPECT_EQ(std::string(Wnd.szSessionFile), fileB);
    EXPECT_EQ(std::string(Wnd.szHostName), "127.0.0.1");
    // The bracket tells the code pages apart: it is 0x4A in CCSID 500 but 0xBA in CCSID 37, so
    // this fails if the old table stays in use.
    EXPECT_EQ(Wnd.PcToHost[std::uint8_t('[')], 0x4A) << "the code page of b.dcnf (CCSID 500)";
    EXPECT_TRUE(Logged("Calling Session->UnInitialize() from CSession::StartSession"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "orvane" / "b.dbg")) << "the log follows the session file";
    host.Release();
}

TEST_F(Lifecycle, CancelledSavePromptStopsTheReplacement)
{
    CSession::StartSession(fileA, false);
    // The session is not connected, so the question reached is the one about saving. It comes
    // after the old session has been destroyed, which is why cancelling leaves the file name alone
    // but no session.
    Wnd.bModified = 1;
    sink.answer = IDCANCEL;
    EXPECT_EQ(CSession::StartSession(fileB, true), 0);
    EXPECT_EQ(std::string(Wnd.szSessionFile), fileA);
    EXPECT_EQ(Session, nullptr) << "the old session is gone once the prompt is reached";
}

TEST_F(Lifecycle, AFileThatDoesNotLoadKeepsTheCurrentName)
{
    CSession::StartSession(fileA, false);
    // The version section names other software, so the load is refused. A session must still exist
    // afterwards, under the name of the file that was current.
    std::string broken = dir.Write("broken.dcnf", "[Version]\r\nSoftware=Other\r\n");
    CSession::StartSession(broken, true);
    EXPECT_EQ(std::string(Wnd.szSessionFile), fileA);
    EXPECT_NE(Session, nullptr);
}

TEST_F(Lifecycle, MissingSnaClientWithoutSessionFileFallsBackToTn3270)
{
    // With connection type 0 the result depends on bSessionLoaded. Here no file is loaded, so the
    // start switches to type 1 without a message.
    Wnd.nConnection = 0;
    Wnd.bSessionLoaded = 0;
    EXPECT_EQ(CSession::StartSession("", false), 1);
    EXPECT_NE(dynamic_cast<CTn3270*>(Session), nullptr);
    EXPECT_EQ(Wnd.nConnection, 1);
    EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(Lifecycle, MissingSnaClientWithSessionFileCreatesNoSession)
{
    Wnd.nConnection = 0;
    // With a file loaded its connection type is not overridden: one box names the file and no
    // session is made, yet StartSession still returns 1.
    Wnd.bSessionLoaded = 1;
    EXPECT_EQ(CSession::StartSession("", false), 1);
    EXPECT_EQ(Session, nullptr);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find(fileA), std::string::npos) << sink.Boxes()[0];
}

struct AutoConnectCase {
    const char* name;
    bool printer, configure, hllapi;
    // The expected result: whether the start goes on to connect by itself.
    bool attempted;
};

class AutoConnect : public Lifecycle, public ::testing::WithParamInterface<AutoConnectCase> {};

TEST_P(AutoConnect, ConnectsOnlyAsAPlainInstance)
{
    Wnd.bAutoConnect = 1;
    Wnd.bPrinterInstance = GetParam().printer;
    Wnd.bConfigureMode = GetParam().configure;
    Wnd.bHllapiMode = GetParam().hllapi;
    // The .invalid domain is reserved and does not resolve, so an attempt fails without a host and
    // leaves its traces in the status text and a message box.
    SetText(Wnd.szHostName, "no-such-host.invalid");
    CSession::StartSession(fileA, false);
    ASSERT_NE(Session, nullptr);
    // Compares two booleans, so the modes that must not connect are checked as well: their status
    // must not begin with text 10904.
    EXPECT_EQ(Session->GetStatusText().rfind(Text(10904), 0) == 0, GetParam().attempted) << Session->GetStatusText();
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
    // The first pass records a macro and expects text 10943, the second plays one and expects
    // 10944. The unforced disconnect must fail and leave the macro running, since the forced one
    // after it has to be what clears both flags.
    for (auto [recording, id] : {std::pair{1, 10943u}, std::pair{0, 10944u}}) {
        CSession::StartSession(fileA, false);
        sink.boxes.clear();
        Wnd.bMacroRecording = std::uint8_t(recording);
        Wnd.bMacroPlaying = std::uint8_t(!recording);
        EXPECT_FALSE(DisconnectSession(false));
        EXPECT_EQ(sink.Boxes(), std::vector<std::string>{Text(id)});
        EXPECT_TRUE(DisconnectSession(true)) << "no questions: the macro is stopped";
        EXPECT_EQ(Wnd.bMacroRecording + Wnd.bMacroPlaying, 0);
        // Leaves no session behind, so the second pass starts like the first.
        DestroySession();
    }
}

TEST_F(Lifecycle, TheAssociatedPrinterIsToldOfADisconnectBeforeTheQuestion)
{
    CSession::StartSession(fileA, false);
    sink.boxes.clear();
    std::vector<unsigned> told;
    // A starting value that cannot pass the check for 0 boxes, should the printer not be told at
    // all.
    std::size_t boxesWhenTold = 99;
    Peers().NotifyAssociatedPrinter = [&](unsigned msg) {
        told.push_back(msg);
        boxesWhenTold = sink.Boxes().size();
    };
    int printerWindow = 0;
    // A non-null handle is what counts as an associated printer here; setting it back to null
    // below must silence the notification even for a forced disconnect.
    Wnd.hWndAssocPrinter = &printerWindow;
    Wnd.bPromptOnClose = 1;
    sink.answer = IDNO;
    EXPECT_FALSE(DisconnectSession(false)) << "the user keeps the display session";
    EXPECT_EQ(told, std::vector<unsigned>{WMU_ASSOCPRINTERDISCONNECT});
    EXPECT_EQ(boxesWhenTold, 0u) << "told before the question is asked";
    EXPECT_EQ(sink.Boxes().size(), 1u);
    Wnd.hWndAssocPrinter = nullptr;
    told.clear();
    EXPECT_TRUE(DisconnectSession(true));
    EXPECT_TRUE(told.empty()) << "no printer instance, nothing to tell";
}

TEST_F(Lifecycle, StartInstanceWithoutPathStartsNothingWhenTheWizardIsCancelled)
{
    int wizard = 0;
    // An empty path makes StartInstance ask for a new session file, and an empty string in return
    // means the user cancelled.
    Peers().CreateNewSession = [&] {
        ++wizard;
        return std::string();
    };
    EXPECT_FALSE(StartInstance("", false));
    EXPECT_EQ(wizard, 1);
}

TEST_F(Lifecycle, SysReqOfTheBaseUnlocksTheKeyboard)
{
    CSession::StartSession(fileA, false);
    Session->m_bInBracket = 1;
    Session->m_nReadState = RS_READ_MODIFIED;
    Wnd.nKeyboardLock = 6;
    // The qualified name bypasses virtual dispatch, so the base class version runs even though the
    // object is a CTn3270.
    Session->CSession::SysReq();
    EXPECT_EQ(Session->m_bInBracket, 0);
    EXPECT_EQ(Session->m_nReadState, RS_NONE);
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(sink.CountPosts(0x0400 + 8, 0), 1);
}

TEST_F(Lifecycle, StatusTextComesFromTheStringTable)
{
    CSession::StartSession(fileA, false);
    // The detail is appended to the table's text. Ids 0 and 4 give an empty status, and the detail
    // goes with it.
    Session->SetStatusText(10904, "host (1.2.3.4)");
    EXPECT_EQ(Session->GetStatusText(), Text(10904) + "host (1.2.3.4)");
    EXPECT_EQ(FrameStatusText(), Session->GetStatusText());
    Session->SetStatusText(0, "dropped");
    EXPECT_EQ(Session->GetStatusText(), "");
    Session->SetStatusText(4, "dropped");
    EXPECT_EQ(Session->GetStatusText(), "");
}

} // namespace

namespace {

TEST_F(Lifecycle, ShellOpenStartsTheProgramInTheProgramDirectory)
{
    Wnd.strProgramDir = dir.path().string();
    // The shell takes "sh" as $0 and "a b;c" as $1. The space and semicolon must arrive in one
    // argument, which shows that the list is not joined into a command line and split again. The
    // output names are relative, so the files appear in the folder only if the program starts
    // there.
    EXPECT_TRUE(ShellOpen("/bin/sh", {"-c", "pwd > started; printf %s \"$1\" > argument", "sh", "a b;c"}));
    // ShellOpen does not wait for the program to end. Waiting for the second file is enough,
    // because the script writes "started" before it.
    ASSERT_TRUE(WaitUntil([&] { return dir.Read("argument") == "a b;c"; }));
    EXPECT_EQ(dir.Read("started"), dir.path().string() + "\n");
    EXPECT_FALSE(ShellOpen("/no/such/program", {}));
}

} // namespace
