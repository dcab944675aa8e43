/*
 * Drives the main frame through commands, timers and close requests, and checks what reaches the
 * session, the shared Wnd state and the status bar. Most tests put a FakeSession behind the frame,
 * which counts closes and records the bytes sent; the tests about connecting use a real CTn3270.
 * Modal boxes and a waiting connect block the caller, so whatever has to happen during them is
 * queued beforehand. Command states are refreshed by UpdateCommandUI, which tests call after
 * changing Wnd by hand.
 */
#include "fake_session.h"
#include "frame_fixture.h"
#include "../support/full_listener.h"

#include "core/core_peers.h"
#include "core/session_file_host.h"
#include "host/host_session.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/presentation_space.h"
#include "host/tn3270.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"
#include "terminal/ui/terminal_view.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

TEST_F(FrameTest, NoToTheDisconnectQuestionKeepsTheProgramAndLetsItCloseLater)
{
    ShowFrame();
    FakeSession session;
    Wnd.bPromptOnClose = 1;
    SetText(Wnd.szSessionTitle, "Host.dcnf");

    // The answer is queued before close(), which does not return until the box is answered. After
    // No, bClosing must be back at 0, or the program would go on as if it were closing and the
    // second attempt could not be told from the first.
    AnswerNextBox(QMessageBox::No);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(session.closes, 0);
    EXPECT_EQ(Wnd.bClosing, 0);

    AnswerNextBox(QMessageBox::Yes);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(session.closes, 1);
}

TEST_F(FrameTest, ConnectionCommandsFollowTheSession)
{
    FakeSession session;
    Wnd.bSessionLoaded = 1;
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->CommandAction(ID_CONNECT)->isEnabled()); // a connection exists
    EXPECT_TRUE(frame->CommandAction(ID_DISCONNECT)->isEnabled());
    EXPECT_TRUE(frame->CommandAction(ID_CONNECT_BUTTON)->isChecked());
    // The tool-bar button is pressed while connected: it disconnects.
    frame->CommandAction(ID_CONNECT_BUTTON)->trigger();
    EXPECT_EQ(session.closes, 1);
    EXPECT_FALSE(frame->CommandAction(ID_CONNECT_BUTTON)->isChecked());
    EXPECT_TRUE(frame->CommandAction(ID_CONNECT)->isEnabled());
    DisabledPolicies() = {351};
    frame->UpdateCommandUI();
    // The disconnect above ended the connection, so the state is set back. The refusal that
    // follows then comes from the policy and not from there being nothing to disconnect.
    session.m_nConnectionState = CS_CONNECTED;
    EXPECT_FALSE(frame->OnCommand(ID_DISCONNECT));
    EXPECT_EQ(session.closes, 1);
}

TEST_F(FrameTest, PrinterAttentionCommandsSendTheirAidAlone)
{
    struct Case {
        unsigned command;
        std::uint8_t aid;
    };
    const Case cases[] = {{ID_PRINTER_PA1, 0x6C}, {ID_PRINTER_PA2, 0x6E}};
    for (const Case& c : cases) {
        // A new session per case starts with an empty record, so the comparison proves that
        // exactly one byte went out: the AID, with no cursor address or field data behind it.
        FakeSession session;
        SetHostSession(&session);
        Wnd.nSessionType = 1;
        Wnd.nKeyboardLock = 0;
        frame->UpdateCommandUI();
        EXPECT_TRUE(frame->CommandAction(c.command)->isEnabled()) << c.command;
        frame->CommandAction(c.command)->trigger();
        EXPECT_EQ(session.sent, std::vector<std::uint8_t>{c.aid}) << c.command;
        EXPECT_EQ(Wnd.nKeyboardLock, 6) << c.command; // locked until the host answers
        // The pointer is cleared before the session goes out of scope at the end of this round.
        SetHostSession(nullptr);
    }
}

TEST_F(FrameTest, CancelPrintJobMarksTheJobCancelled)
{
    Wnd.nSessionType = 1;
    Wnd.nPrintJobState = 2;
    Wnd.bScreenBitmapValid = 1;
    frame->UpdateCommandUI();
    ASSERT_TRUE(frame->CommandAction(ID_CANCEL_PRINT_JOB)->isEnabled());
    frame->CommandAction(ID_CANCEL_PRINT_JOB)->trigger();
    EXPECT_EQ(Wnd.nPrintJobState, 4);
    EXPECT_EQ(Wnd.bScreenBitmapValid, 0);
    // The new job state reaches the action only through this refresh; the command needs a running
    // job to be enabled.
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->CommandAction(ID_CANCEL_PRINT_JOB)->isEnabled()); // no job runs now
}

TEST_F(FrameTest, TextBlinkFlipsThePhaseOnlyInTheBlinkingModes)
{
    FakeSession session;
    struct Case {
        int blinkMode;
        bool flips;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        Wnd.nBlink = static_cast<std::int16_t>(c.blinkMode);
        // Each case compares with the phase it starts from, because the earlier ones leave it
        // flipped or not: after modes 0 and 1 it has changed twice and is back where it began.
        const auto before = PS.m_bBlinkPhase;
        frame->View()->OnTimer(IDT_TEXT_BLINK);
        EXPECT_EQ(PS.m_bBlinkPhase != before, c.flips) << c.blinkMode;
    }
    PS.m_bBlinkPhase = 0;
}

TEST_F(FrameTest, NoActivityTimeoutDisconnectsWithoutQuestions)
{
    FakeSession session;
    Wnd.bPromptOnClose = 1; // not asked: the timer disconnects without questions
    frame->View()->OnTimer(IDT_NO_ACTIVITY);
    EXPECT_EQ(session.closes, 1);
    // In a printer instance the same timer leaves the connection alone. The state is set back to
    // connected first, so that a second close would be possible and would show in the count.
    Wnd.bPrinterInstance = 1;
    session.m_nConnectionState = CS_CONNECTED;
    frame->View()->OnTimer(IDT_NO_ACTIVITY);
    EXPECT_EQ(session.closes, 1);
}

} // namespace

namespace {

// The text of the next message box, answered with `button`.
void ReadNextBox(QString& text, QMessageBox::StandardButton button)
{
    // The zero timer fires inside the event loop of the modal box, so this must be called before
    // the code that opens the box. It polls for up to five seconds and leaves the text unchanged
    // if no message box appears. The text is captured by reference and has to outlive the timer.
    QTimer::singleShot(0, [&text, button] {
        const bool up = QTest::qWaitFor(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (auto* box = up ? qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) : nullptr) {
            text = box->text();
            box->button(button)->click();
        }
    });
}

TEST_F(FrameTest, FtpClientThatDoesNotStartIsReported)
{
    SetText(Wnd.FileTransfer.FtpClientPath, "/nonexistent/ftp-client");
    frame->UpdateCommandUI();
    ASSERT_TRUE(frame->CommandAction(ID_FTP_CLIENT)->isEnabled());

    QString shown;
    // With this policy set the box only reports the failure, so it is answered with Ok. Without it
    // the box asks whether to pick another program, and Yes leads to openFtpPreferences.
    DisabledPolicies() = {405}; // no other program may be chosen
    ReadNextBox(shown, QMessageBox::Ok);
    EXPECT_TRUE(frame->OnCommand(ID_FTP_CLIENT));
    EXPECT_TRUE(shown.contains("/nonexistent/ftp-client")) << shown.toStdString();

    DisabledPolicies().clear();
    int offered = 0;
    // The hook stands in for the preferences dialog. It stores a path that can be started before
    // it returns true, so one offer is enough and the count must stay at 1.
    frame->openFtpPreferences = [&offered] {
        ++offered;
        SetText(Wnd.FileTransfer.FtpClientPath, "/bin/true"); // the user picks a program that runs
        return true;
    };
    ReadNextBox(shown, QMessageBox::Yes);
    EXPECT_TRUE(frame->OnCommand(ID_FTP_CLIENT));
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(shown.contains("choose another")) << shown.toStdString();

    // An empty path means that no client is set, which disables the command instead of letting it
    // fail.
    Wnd.FileTransfer.FtpClientPath[0] = '\0';
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->CommandAction(ID_FTP_CLIENT)->isEnabled());
}

} // namespace

namespace {

TEST_F(FrameTest, CloseDuringAConnectCancelsItAndWaitsForItsEnd)
{
    ShowFrame();
    CTn3270 tn3270;
    Session = &tn3270;
    // The state is set by hand, with no real attempt running, so nothing but this test can end the
    // connect. The close request is only noted: it cancels the attempt and sets
    // m_bCloseAfterConnect.
    tn3270.m_nConnectionState = CS_CONNECTING;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Wnd.bConnectCancelled, 1);
    EXPECT_TRUE(tn3270.m_bCloseAfterConnect);
    EXPECT_EQ(Wnd.bClosing, 0);
    // The connect wait ends the attempt and posts WM_CLOSE: this time the frame closes.
    tn3270.m_nConnectionState = CS_NOT_CONNECTED;
    UiSink().Post(UiTarget::Frame, WM_CLOSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 5000));
    // The global must not keep pointing at the local session once this test returns.
    Session = nullptr;
}

} // namespace

namespace {

// A double click on the connect button while the connect waits for a host whose accept queue
// is full: the first click disconnects (it cancels the wait), the second one is refused, and
// the first connect's wait ends without a connect nested inside it.
TEST_F(FrameTest, DoubleClickWhileAConnectWaitsStartsNoSecondConnect)
{
    FullListener host;
    ASSERT_TRUE(host.Full());
    ShowFrame();
    InstallCoreHostPeers();
    Wnd.bSessionLoaded = 1;
    SetText(Wnd.szHostName, "127.0.0.1");
    Wnd.nPortNumber = host.Port();
    auto tn3270 = std::make_unique<CTn3270>();
    Session = tn3270.get();
    frame->UpdateCommandUI();
    QAction* button = frame->CommandAction(ID_CONNECT_BUTTON);

    bool clicked = false, stuck = false;
    // Set only by the click handler, which runs while the outer trigger() is still waiting. If the
    // connect did not run window messages, the handler would not fire in time and clicked would
    // stay false.
    std::uint32_t stateAfterClicks = 99;
    QTimer clicks, watchdog;
    clicks.setSingleShot(true);
    watchdog.setSingleShot(true);
    QObject::connect(&clicks, &QTimer::timeout, [&] {
        clicked = true;
        button->trigger(); // disconnect
        // The first click has left the button unchecked, so this one asks for a connect. It must
        // be refused because the outer attempt has not unwound yet; a nested wait would hold up
        // the outer one until the watchdog fires.
        button->trigger(); // connect again, inside the first connect's wait
        stateAfterClicks = tn3270->m_nConnectionState;
    });
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true; // a connect still waits: end it so that the test ends
        Wnd.bConnecting = 0;
        Wnd.bConnectCancelled = 1;
        tn3270->Close();
    });
    // The 300 ms let the outer connect reach its wait before the clicks arrive, and the watchdog
    // stays well behind them.
    clicks.start(300);
    watchdog.start(4000);
    button->trigger(); // connect: waits here, running window messages
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(stateAfterClicks, CS_NOT_CONNECTED);
    EXPECT_EQ(tn3270->m_nConnectionState, CS_NOT_CONNECTED);
    EXPECT_EQ(Wnd.bConnecting, 0);
    EXPECT_FALSE(ConnectUnderWay());
    EXPECT_FALSE(button->isChecked());
    // The watchdog's handler uses tn3270, so it is stopped before the session is destroyed.
    // Session and the message pump are globals and are cleared for the tests that follow.
    watchdog.stop();
    Session = nullptr;
    tn3270.reset();
    Peers().PumpMessages = nullptr;
}

TEST_F(FrameTest, ConnectionStatusReachesThePanes)
{
    ShowFrame();
    FakeSession session;
    Wnd.nConnection = 1;
    SetText(Wnd.szLUName, "LU00042");
    session.SetStatusText(IDS_MACRO_PLAYING, " 127.0.0.1"); // any text of the string table
    RefreshConnectionStatus();
    QApplication::processEvents();
    const QString status = QString::fromStdString(*LoadResString(IDS_MACRO_PLAYING) + " 127.0.0.1");
    EXPECT_EQ(frame->StatusPane(kPaneConnection)->text(), status);
    EXPECT_EQ(frame->StatusPane(kPaneDevice)->text(), "LU00042");

    session.m_nConnectionState = CS_NOT_CONNECTED;
    RefreshConnectionStatus();
    QApplication::processEvents();
    EXPECT_EQ(frame->StatusPane(kPaneConnection)->text().toStdString(), *LoadResString(IDS_NOT_CONNECTED));
    // The device name is shown only while connected: szLUName still holds LU00042 here, yet the
    // pane is empty.
    EXPECT_EQ(frame->StatusPane(kPaneDevice)->text(), "");
    SetStatusPaneText(kPaneConnection, "");
    SetStatusPaneText(kPaneDevice, "");
}

// The pane's stored text is what the idle prompt and every resize show again: it follows the
// session even while another window is active.
TEST_F(FrameTest, ConnectionTextStaysTrueAfterADisconnectWhileInactive)
{
    ShowFrame();
    FakeSession session;
    session.SetStatusText(IDS_MACRO_PLAYING, " 127.0.0.1");
    // The activation is sent as an event, so the test does not depend on the window system really
    // giving the frame the focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(frame.get(), &activate);
    RefreshConnectionStatus();
    QApplication::processEvents();
    const std::string connected = *LoadResString(IDS_MACRO_PLAYING) + " 127.0.0.1";
    ASSERT_EQ(frame->StatusText(), connected);

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(frame.get(), &deactivate);
    session.m_nConnectionState = CS_NOT_CONNECTED;
    RefreshConnectionStatus();
    QApplication::processEvents();
    // The idle prompt brings back the stored text, so a text left over from before the disconnect
    // would show up here.
    frame->OnSetMessageString(CMainFrame::kIdleMessage);
    EXPECT_EQ(frame->StatusPane(kPaneConnection)->text().toStdString(), *LoadResString(IDS_NOT_CONNECTED));
    EXPECT_EQ(frame->StatusText(), *LoadResString(IDS_NOT_CONNECTED));
    SetStatusPaneText(kPaneConnection, "");
    SetFrameStatusText("");
}

TEST_F(FrameTest, CursorBlinkRestartsWithTheSessionFile)
{
    // The call goes through the session file's host interface, not the view, so it also proves
    // that the two are connected.
    SessionFileHost().RestartCursorBlink();
    EXPECT_TRUE(frame->View()->IsViewTimerRunning(IDT_CURSOR_BLINK));
}

} // namespace
