/*
 * Drives the main frame with commands, posted messages, timers, close requests and key events, and
 * compares its widgets with the Wnd record. A command meets its rule twice: UpdateCommandUI sets
 * the state of the action, and OnCommand asks again before it runs the handler. A change to Wnd or
 * to the policies does not reach the actions by itself, so tests call UpdateCommandUI after it.
 * Messages posted through UiSink() arrive when the event loop runs, so processEvents comes before
 * the check.
 */
#include "frame_fixture.h"
#include "printer/ui/printer_tray_icon.h"

#include "host/presentation_space.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"
#include "platform/ui_sink.h"
#include "terminal/ui/terminal_view.h"

#include "../support/temp_dir.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <map>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// States in which every command's rule holds somewhere.
std::vector<std::function<void()>> StateSetters()
{
    // The setters only switch fields on, so the caller has to clear the four fields before each
    // one. The first leaves the cleared state as it is.
    return {
        [] {},
        [] { Wnd.bSessionLoaded = 1; },
        [] { Wnd.bSessionLoaded = 1, Wnd.bMacroRecording = 1; },
        [] { Wnd.nPrintJobState = 2; },
        [] { Wnd.bPrinterInstance = 1; },
    };
}

TEST_F(FrameTest, PolicySwitchGreysTheItemAndItsHandlerDoesNothing)
{
    std::map<unsigned, int> runs;
    // Counters replace the real handlers, so no dialog opens and no command closes the frame while
    // the whole table is tried.
    for (const CommandInfo& c : CommandTable())
        frame->SetCommandHandler(c.id, [&runs, id = c.id] { ++runs[id]; });
    for (const CommandInfo& c : CommandTable()) {
        QAction* a = frame->CommandAction(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        for (const auto& set : StateSetters()) {
            // Undoes the previous setter; otherwise the states would add up.
            Wnd.bSessionLoaded = Wnd.bMacroRecording = Wnd.bPrinterInstance = 0;
            Wnd.nPrintJobState = 0;
            set();
            if (c.policy != kNoPolicy) {
                // FakePolicy returns true for the codes in this set, and true means that the
                // command is switched off.
                DisabledPolicies() = {c.policy};
                frame->UpdateCommandUI();
                EXPECT_FALSE(a->isEnabled()) << c.id;
                // Both ways in are tried: trigger() on a disabled action does nothing, and
                // OnCommand goes past the action, so it has to refuse by itself.
                a->trigger();
                EXPECT_FALSE(frame->OnCommand(c.id)) << c.id;
                EXPECT_EQ(runs[c.id], 0) << c.id;
            }
            DisabledPolicies().clear();
            frame->UpdateCommandUI();
            // With no policy set, the action has to agree with the rule in each of the states,
            // whether that enables it or not.
            EXPECT_EQ(a->isEnabled(), IsCommandEnabled(c.id, frame->CurrentState(), FakePolicy)) << c.id;
        }
    }
}

TEST_F(FrameTest, HandlerAsksTheRuleAgain)
{
    int runs = 0;
    // The count separates a refused command from one that ran, independently of what OnCommand
    // returns.
    frame->SetCommandHandler(ID_SAVE_SESSION, [&] { ++runs; });
    Wnd.bSessionLoaded = 1;
    frame->UpdateCommandUI();
    QAction* save = frame->CommandAction(ID_SAVE_SESSION);
    ASSERT_TRUE(save->isEnabled());
    Wnd.bSessionLoaded = 0; // the state changed since the menu was drawn
    EXPECT_FALSE(frame->OnCommand(ID_SAVE_SESSION));
    EXPECT_EQ(runs, 0);
    Wnd.bSessionLoaded = 1;
    EXPECT_TRUE(frame->OnCommand(ID_SAVE_SESSION));
    EXPECT_EQ(runs, 1);
}

TEST_F(FrameTest, CommandWithoutHandlerStaysGreyed)
{
    Wnd.bSessionLoaded = 1;
    // An empty function takes the handler away. The session is loaded, so the missing handler is
    // what greys the item.
    frame->SetCommandHandler(ID_PRINT_SETUP, {});
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->CommandAction(ID_PRINT_SETUP)->isEnabled());
    EXPECT_FALSE(frame->OnCommand(ID_PRINT_SETUP));
    EXPECT_TRUE(frame->CommandAction(ID_EXIT)->isEnabled());
}

// Print setup opens the print-screen setup dialog unless "PrintSetupDisable" greys it.
TEST_F(FrameTest, PrintSetupOpensItsDialogUnlessItsPolicyGreysIt)
{
    SetText(Wnd.szPrintScreenPrinterName, "Default");
    // 106 is the policy code that the rule of print setup asks for.
    DisabledPolicies() = {106};
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->CommandAction(ID_PRINT_SETUP)->isEnabled());
    EXPECT_FALSE(frame->OnCommand(ID_PRINT_SETUP));
    DisabledPolicies().clear();
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->CommandAction(ID_PRINT_SETUP)->isEnabled());
    QString opened;
    // Queued before the command, because the modal dialog blocks OnCommand; the timer then fires
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&opened] {
        QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        // If no dialog comes up within five seconds, the name stays empty and the comparison below
        // fails.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->objectName();
            dialog->reject();
        }
    });
    EXPECT_TRUE(frame->OnCommand(ID_PRINT_SETUP));
    EXPECT_EQ(opened, "dlg4009");
    // Leaving the dialog with reject() must not mark the configuration as changed.
    EXPECT_EQ(Wnd.bModified, 0);
}

// Print screen to a file writes the screen's rows to the print-screen file.
TEST_F(FrameTest, PrintScreenWritesTheScreenToItsFile)
{
    TempDir dir;
    Wnd.strUserDir = dir.path().string();
    Wnd.bPrintScreenToFile = 1;
    SetText(Wnd.szPrintScreenFileName, "screen.txt");
    // One row of three cells keeps the expected file short: blanks with an X at index 1 give " X "
    // and a line end.
    PS.Resize(1, 3);
    PS.Clear(false);
    PS.m_pChars[1] = 'X';
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->OnCommand(ID_PRINT_SCREEN));
    // The presentation space is shared and the fixture does not restore it, so it gets its 24 by
    // 80 cells back. The file is already written by then.
    PS.Resize(24, 80);
    EXPECT_EQ(dir.Read("screen.txt"), " X \r\n");
}

TEST_F(FrameTest, MenusAndToolBarComeFromTheResourceFile)
{
    const QList<QAction*> popups = frame->menuBar()->actions();
    ASSERT_GE(popups.size(), 6);
    EXPECT_EQ(popups[0]->text(), QString::fromLatin1(LoadResString(63001)->c_str()));
    ASSERT_NE(popups[0]->menu(), nullptr);
    EXPECT_TRUE(popups[0]->menu()->actions().contains(frame->CommandAction(ID_EXIT)));
    const QList<QAction*> buttons = frame->ToolBar()->actions();
    ASSERT_FALSE(buttons.empty());
    // Menu and tool bar share one QAction for each command, so comparing pointers is enough and
    // enabling it once serves both places.
    EXPECT_EQ(buttons[0], frame->CommandAction(ID_CONNECT_BUTTON));
    EXPECT_TRUE(buttons[0]->isCheckable());
    EXPECT_EQ(buttons[0]->toolTip(), "Connect or disconnect");

    // The cache key identifies the icon's contents; it is kept to show that the printer type
    // brings another icon.
    const qint64 displayIcon = frame->windowIcon().cacheKey();
    EXPECT_FALSE(frame->windowIcon().pixmap(32).isNull());
    Wnd.nSessionType = 1; // printer menu, tool bar and icon
    // Setting the type alone changes nothing on screen; these three calls rebuild the menu, the
    // tool bar and the icon from it.
    frame->SetupMenu();
    frame->LoadSessionToolBar();
    frame->SetFrameIcons();
    EXPECT_FALSE(frame->windowIcon().pixmap(32).isNull());
    EXPECT_NE(frame->windowIcon().cacheKey(), displayIcon);
    bool hasPa1 = false;
    for (QAction* popup : frame->menuBar()->actions())
        hasPa1 |= popup->menu() && popup->menu()->actions().contains(frame->CommandAction(ID_PRINTER_PA1));
    EXPECT_TRUE(hasPa1);
    EXPECT_TRUE(frame->ToolBar()->actions().contains(frame->CommandAction(ID_FORM_FEED)));
    EXPECT_FALSE(frame->ToolBar()->actions().contains(frame->CommandAction(ID_EDIT_COPY)));
}

TEST_F(FrameTest, ToolBarAndStatusBarCommandsToggleAndCheck)
{
    ShowFrame();
    QAction* tool = frame->CommandAction(ID_VIEW_TOOL_BAR);
    QAction* status = frame->CommandAction(ID_VIEW_STATUS_BAR);
    frame->UpdateCommandUI();
    EXPECT_TRUE(tool->isChecked());
    EXPECT_TRUE(frame->OnCommand(ID_VIEW_TOOL_BAR));
    EXPECT_TRUE(frame->ToolBar()->isHidden());
    EXPECT_EQ(Wnd.bShowToolBar, 0);
    // The check mark follows at once, without a call of UpdateCommandUI in between.
    EXPECT_FALSE(tool->isChecked());
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_TRUE(frame->OnCommand(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(frame->statusBar()->isHidden());
    EXPECT_FALSE(status->isChecked());
    // 301 is the policy code of the status bar command. The bar is hidden now, so a toggle that
    // got through would show it again.
    DisabledPolicies() = {301};
    EXPECT_FALSE(frame->OnCommand(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(frame->statusBar()->isHidden());
    frame->ToolBar()->show(); // shown some other way: the record follows when a menu opens
    frame->UpdateCommandUI();
    EXPECT_EQ(Wnd.bShowToolBar, 0);
    // Emitting the signal does what opening the menu would do. This step reads the real visibility
    // back into Wnd; UpdateCommandUI alone did not, as the line above shows.
    emit frame->menuBar()->actions()[0]->menu()->aboutToShow();
    EXPECT_EQ(Wnd.bShowToolBar, 1);
    EXPECT_TRUE(tool->isChecked());
}

TEST_F(FrameTest, FivePanesAndThePromptOfTheHoveredCommand)
{
    ShowFrame();
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(frame->StatusPane(i), nullptr);
    // Qt sends this event to the window when the pointer rests on an action, and an empty one when
    // it leaves.
    QStatusTipEvent tip(frame->CommandAction(ID_CONNECT)->statusTip());
    QApplication::sendEvent(frame.get(), &tip);
    EXPECT_EQ(frame->StatusPane(0)->text(), "Connect to the host");
    // Set while the prompt is up; the empty tip below has to bring this text back, not the one
    // before it.
    frame->SetStatusText("Ready");
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(frame.get(), &none);
    EXPECT_EQ(frame->StatusPane(0)->text(), "Ready");
    frame->OnSetMessageString(ID_DISCONNECT);
    EXPECT_EQ(frame->StatusPane(0)->text(), "Disconnect from the host");
}

TEST_F(FrameTest, LongStatusTextIsShortenedToThePane)
{
    ShowFrame();
    // 400 letters are far wider than a pane in a frame of 900 pixels.
    const std::string longText(400, 'x');
    frame->OnSetMessageString(0, longText);
    const QString shown = frame->StatusPane(0)->text();
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_LT(shown.size(), 400);
    // The width is measured with the pane's own font, dots included, and has to leave 4 pixels
    // free.
    EXPECT_LE(frame->StatusPane(0)->fontMetrics().horizontalAdvance(shown),
              frame->StatusPane(0)->contentsRect().width() - 4);
}

TEST_F(FrameTest, PanesWrittenFromAnyThreadAreShownByTheFrame)
{
    ShowFrame();
    // The text is stored first and the message carries only the pane number, so the frame finds
    // the new text when the message arrives.
    SetStatusPaneText(kPaneDevice, "LU00042");
    SetStatusPaneText(kPaneConnection, "Connected");
    UiSink().Post(UiTarget::Frame, WMU_STATUS_PANE_CHANGED, kPaneDevice);
    UiSink().Post(UiTarget::Frame, WMU_STATUS_PANE_CHANGED, kPaneConnection);
    QApplication::processEvents();
    EXPECT_EQ(frame->StatusPane(kPaneDevice)->text(), "LU00042");
    EXPECT_EQ(frame->StatusPane(kPaneConnection)->text(), "Connected");
    // The pane texts are kept outside the frame, so they are emptied for the next test.
    SetStatusPaneText(kPaneDevice, "");
    SetStatusPaneText(kPaneConnection, "");
}

// A host sending small Writes fast posts a step (keyboard restore) and a WinHLLAPI host
// event per record; while one is pending the next merges into it.
TEST_F(FrameTest, StepAndHostEventPostsOfAFloodMergeWhilePending)
{
    // Takes the frame's place as receiver and counts the messages by their number. The timer
    // functions are empty because the test starts none.
    struct Counter : IUiReceiver {
        std::map<unsigned, int> received;
        void ReceivePrivateMessage(unsigned msg, std::uintptr_t, std::intptr_t) override { ++received[msg]; }
        void StartTimer(unsigned, unsigned) override {}
        void StopTimer(unsigned) override {}
    } counter;
    sink->SetReceiver(UiTarget::Frame, &counter);
    std::thread host([] {
        for (int i = 0; i < 20000; ++i) {
            UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
            UiSink().Post(UiTarget::Frame, WMU_HLLAPI_HOST_EVENT);
        }
    });
    // The interface thread handles no events until the join is over, so all 20000 rounds find the
    // first post of their kind still pending. That makes the expected count exactly 1.
    host.join();
    QApplication::processEvents();
    // The sink must not keep a pointer to the local counter once this test returns.
    sink->SetReceiver(UiTarget::Frame, frame.get());
    EXPECT_EQ(counter.received[WMU_MACRO_STEP], 1);
    EXPECT_EQ(counter.received[WMU_HLLAPI_HOST_EVENT], 1);
}

TEST_F(FrameTest, PostedCommandRunsThroughTheRules)
{
    int runs = 0;
    frame->SetCommandHandler(ID_ABOUT, [&] { ++runs; });
    UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_ABOUT);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    // 803 is the policy code of this command. The second message still arrives, but OnCommand's
    // rule stops it, so the count stays at 1.
    DisabledPolicies() = {803};
    UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_ABOUT);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(FrameTest, CloseTimerClosesTheFrame)
{
    ShowFrame();
    frame->View()->StartViewTimer(IDT_CLOSE, 1);
    // No event has run since the start, so the timer cannot have fired yet, however short its
    // interval.
    EXPECT_TRUE(frame->View()->IsViewTimerRunning(IDT_CLOSE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 5000));
    EXPECT_FALSE(frame->View()->IsViewTimerRunning(IDT_CLOSE));
    // The timer goes through a real close, which sets the closing flag.
    EXPECT_EQ(Wnd.bClosing, 1);
}

TEST_F(FrameTest, ViewTimersRepeatOnlyForBlinking)
{
    CTerminalView* view = frame->View();
    Wnd.bHllapiWaiting = 1;
    view->StartViewTimer(IDT_HLLAPI_WAIT, 1);
    // The tick itself clears the waiting flag, so this wait ends only after the timer fired; being
    // a one-shot, it is no longer running then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Wnd.bHllapiWaiting == 0; }, 5000));
    EXPECT_FALSE(view->IsViewTimerRunning(IDT_HLLAPI_WAIT));
    view->StartViewTimer(IDT_CURSOR_BLINK, 1);
    // 20 ms leave room for several ticks, and a one-shot timer would have ended by now.
    QTest::qWait(20);
    EXPECT_TRUE(view->IsViewTimerRunning(IDT_CURSOR_BLINK));
    view->StopViewTimer(IDT_CURSOR_BLINK);
    EXPECT_FALSE(view->IsViewTimerRunning(IDT_CURSOR_BLINK));
    view->StartViewTimer(IDT_TEXT_BLINK, 1); // no connection: the first tick stops it
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->IsViewTimerRunning(IDT_TEXT_BLINK); }, 5000));
}

TEST_F(FrameTest, PrinterInstanceHidesInsteadOfClosing)
{
    Wnd.bPrinterInstance = 1;
    ShowFrame();
    // False means that the close event was refused: the window goes to the tray, or is minimized
    // where there is no tray, and the program runs on.
    EXPECT_FALSE(frame->close());
    QApplication::processEvents();
    if (CPrinterTrayIcon::Available())
        EXPECT_FALSE(frame->isVisible());
    else
        EXPECT_TRUE(frame->isMinimized()) << "without a tray the window stays reachable";
    EXPECT_EQ(Wnd.bClosing, 0);
}

TEST_F(FrameTest, CloseInterceptHoldsOnlyWhileItsClientLives)
{
    ShowFrame();
    Wnd.bHllapiCloseIntercept = 1;
    // The test's own process is the client, so it is certainly alive. The refused close is noted
    // as pending for that client.
    frame->SetCloseInterceptClient({::getpid(), 0});
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Wnd.bHllapiClosePending, 1);

    // Gives a process id whose owner has ended. _exit keeps the child from running the exit
    // handlers and destructors it copied from the test. waitpid is needed too, because a child
    // that has ended but was not waited for still holds its id.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    frame->SetCloseInterceptClient({child, 0});
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    // Once the client is gone, the frame drops the intercept itself and closes in the same call.
    EXPECT_EQ(Wnd.bHllapiCloseIntercept, 0);
}

TEST_F(FrameTest, ExitClosesWithThePlacementInTheSessionFile)
{
    TempDir dir;
    const std::string file = ShowWithSessionFile(dir, QSize(640, 480));
    // Taken before the exit, as the file has to hold the place the window had while it was still
    // open.
    const WindowPlacement before = frame->GetPlacement();
    EXPECT_TRUE(frame->OnCommand(ID_EXIT));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(ReadPlacement(file), before);
    // The width given to resize comes back unchanged, so the placement adds nothing to it here.
    EXPECT_EQ(before.right - before.left, 640);
}

TEST_F(FrameTest, PlacementAppliesToTheFrame)
{
    ShowFrame();
    WindowPlacement wp;
    wp.left = 30, wp.top = 40, wp.right = 730, wp.bottom = 540;
    frame->SetPlacement(wp);
    // The move and resize have to be processed before the geometry is read back.
    QApplication::processEvents();
    EXPECT_EQ(frame->GetPlacement(), wp);
}

TEST_F(FrameTest, FrameHandlesAreInTheSessionRecord)
{
    EXPECT_EQ(MainFrame(), frame.get());
    EXPECT_EQ(TerminalView(), frame->View());
    // The frame has a second base as message receiver, so the cast names the QWidget part, whose
    // address the record holds.
    EXPECT_EQ(Wnd.hWnd, static_cast<QWidget*>(frame.get()));
    EXPECT_EQ(Wnd.hWndToolBar, frame->ToolBar());
    EXPECT_EQ(Wnd.hWndStatusBar, frame->statusBar());
    // Destroying the frame has to clear the handles, so later code finds null and not a stale
    // pointer.
    frame.reset();
    EXPECT_EQ(Wnd.hWnd, nullptr);
    EXPECT_EQ(MainFrame(), nullptr);
    EXPECT_EQ(TerminalView(), nullptr);
}

} // namespace

namespace {

TEST_F(FrameTest, LockPanesFollowTheKeyState)
{
    struct Case {
        QEvent::Type type;
        int key;
        quint32 state; // X11: 0x2 Lock, 0x10 Mod2
        bool caps, num;
    };
    // The state is the one before the event, so a lock key's own press flips its bit: Num Lock
    // with 0x12 (both on) leaves only caps on. The rows build on each other: the release of Num
    // Lock keeps what the row before it showed, although its state is 0x0.
    const Case cases[] = {
        {QEvent::KeyPress, Qt::Key_A, 0x2, true, false},
        {QEvent::KeyPress, Qt::Key_A, 0x10, false, true},
        {QEvent::KeyPress, Qt::Key_A, 0x12, true, true},
        {QEvent::KeyPress, Qt::Key_CapsLock, 0x0, true, false}, // turns on with this press
        {QEvent::KeyPress, Qt::Key_NumLock, 0x12, true, false},
        {QEvent::KeyRelease, Qt::Key_NumLock, 0x0, true, false}, // a lock key's release changes nothing
        {QEvent::KeyRelease, Qt::Key_B, 0x0, false, false},
    };
    for (const Case& c : cases) {
        // The last argument is the native modifier state. Qt's own modifiers have no value for
        // Caps Lock or Num Lock, so NoModifier is passed in each case.
        QKeyEvent key(c.type, c.key, Qt::NoModifier, 0, 0, c.state);
        frame->ShowLockPanes(key);
        // A lock pane is enabled while its lock is on: pane 3 for caps and pane 4 for num.
        EXPECT_EQ(frame->StatusPane(3)->isEnabled(), c.caps) << c.key << " " << c.state;
        EXPECT_EQ(frame->StatusPane(4)->isEnabled(), c.num) << c.key << " " << c.state;
    }
}

} // namespace

namespace {

TEST_F(FrameTest, DisplayDepthChangeRebuildsTheScreenImageOnce)
{
    frame->View()->RecreateScreenImage();
    // The cache key changes when the image is replaced, so equal keys mean that no rebuild took
    // place.
    const qint64 first = frame->View()->ScreenImage().cacheKey();
    const int depth = Wnd.nBitsPixel;
    frame->OnDisplayChange(depth); // the same depth: nothing
    EXPECT_EQ(frame->View()->ScreenImage().cacheKey(), first);
    // Set by hand, so the check below can see that the rebuild marks the screen contents as no
    // longer valid.
    Wnd.bScreenBitmapValid = 1;
    // Picks a depth that differs from the present one whatever the platform reports: 16 becomes
    // 24, anything else becomes 16.
    frame->OnDisplayChange(depth == 16 ? 24 : 16);
    const qint64 second = frame->View()->ScreenImage().cacheKey();
    EXPECT_NE(second, first);
    EXPECT_EQ(Wnd.bScreenBitmapValid, 0);
    EXPECT_EQ(Wnd.nBitsPixel, depth == 16 ? 24 : 16);
    // The new depth was stored in Wnd, so reporting it again counts as no change and keeps the
    // second image.
    frame->OnDisplayChange(depth == 16 ? 24 : 16);
    EXPECT_EQ(frame->View()->ScreenImage().cacheKey(), second);
}

} // namespace
