/*
 * Checks how the main frame works with the code around it: the callbacks it puts into Peers(), the
 * session file, the audit log and the associated printer. Other code, on worker threads too,
 * reaches the frame through CallPeer. Placements travel both ways: loading a display session file
 * moves the frame, and a peer call writes the frame's present place back. Wnd is shared by all of
 * this, so the tests set its fields before the step that reads them.
 */
#include "frame_fixture.h"

#include "core/audit_log.h"
#include "core/session_file.h"
#include "host/session_peers.h"
#include "terminal/messages.h"
#include "terminal/oia.h"
#include "terminal/status_bar.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/terminal_view.h"

#include "../support/temp_dir.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMenuBar>
#include <thread>

namespace {

TEST_F(FrameTest, PeersOfTheTerminalWindowWorkFromAWorkerThread)
{
    ShowFrame();
    CreateOIAFont();
    Oia().Reset();
    Wnd.nKeyboardLock = 2;
    // The interval is so long that neither timer fires during the test; if they stop,
    // StopViewTimers did it.
    frame->View()->StartViewTimer(IDT_TEXT_BLINK, 100000);
    frame->View()->StartViewTimer(IDT_NO_ACTIVITY, 100000);
    std::thread worker([] {
        CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
        CallPeer(Peers().SetFrameStatusText, std::string("Connected to 127.0.0.1"));
        CallPeer(Peers().StopViewTimers);
    });
    // The indicator cells are read straight after the join, before the event loop runs. The timers
    // need the wait below, since Qt timers can only be stopped in the thread they live in.
    worker.join();
    const auto cells = Oia().Cells();
    // Cells 8 up to but not including 15 are the seven that hold the input inhibit text for lock
    // value 2.
    EXPECT_EQ(std::string(cells.begin() + 8, cells.begin() + 15), InputInhibitText(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->View()->IsViewTimerRunning(IDT_TEXT_BLINK); }, 5000));
    EXPECT_FALSE(frame->View()->IsViewTimerRunning(IDT_NO_ACTIVITY));
    // The idle message makes pane 0 show the stored status text in place of a command prompt.
    frame->OnSetMessageString(CMainFrame::kIdleMessage);
    EXPECT_EQ(frame->StatusPane(0)->text(), "Connected to 127.0.0.1");
    // The status text and the indicator cells outlive the frame and the fixture does not reset
    // them, so they are cleared for the next test.
    SetFrameStatusText("");
    Oia().Reset();
}

TEST_F(FrameTest, PeersAreRemovedWithTheFrame)
{
    EXPECT_TRUE(Peers().UpdateOIA);
    EXPECT_TRUE(Peers().StorePlacementInSessionFile);
    // The callbacks have to go with the frame, or a later CallPeer would reach a destroyed object.
    // TearDown resets the same pointer again, which does nothing when it is empty.
    frame.reset();
    EXPECT_FALSE(Peers().UpdateOIA);
    EXPECT_FALSE(Peers().StorePlacementInSessionFile);
}

TEST_F(FrameTest, FittedPlacementShowsTheWholeScreen)
{
    ShowFrame();
    CreateScreenFont();
    WindowPlacement wp;
    ASSERT_TRUE(SessionFileHost().CurrentPlacement(wp, true));
    // The cell size is read from Wnd after the font was created, so the expected size follows the
    // font in use for 24 rows of 80 columns.
    const PixelSize frameSize = frame->CalcFrameSize(ScreenPixelSize(24, 80, {Wnd.nCharHeight, Wnd.nCharWidth}));
    EXPECT_EQ(wp.right - wp.left, frameSize.width);
    EXPECT_EQ(wp.bottom - wp.top, frameSize.height);
    // Fitting changes the size only; the left edge stays where the frame is.
    EXPECT_EQ(wp.left, frame->GetPlacement().left);
}

// A frame of 700 by 500 pixels: 720 - 20 wide and 530 - 30 high.
const WindowPlacement kStoredPlacement = [] {
    WindowPlacement wp;
    wp.left = 20, wp.top = 30, wp.right = 720, wp.bottom = 530;
    return wp;
}();

// Shows the frame (`show`) and loads a session file of `settings` with kStoredPlacement in it.
bool LoadWithPlacement(const TempDir& dir, const std::string& name, const std::string& settings,
                       std::function<void()> show)
{
    const std::string file = dir.Write(name, "[Version]\r\nSoftware=Orvane\r\n" + settings);
    // The placement has to be in the file before LoadSessionFile reads it.
    if (!WritePlacement(kStoredPlacement, file))
        return false;
    show();
    char path[260];
    SetText(path, file);
    const bool loaded = LoadSessionFile(path);
    // Lets pending resize and layout events run, so callers compare the settled geometry.
    QApplication::processEvents();
    return loaded;
}

TEST_F(FrameTest, LoadedSessionFileSetsUpTheFrame)
{
    TempDir dir;
    ASSERT_TRUE(LoadWithPlacement(dir, "Printer.pcnf",
                                  "[Connection]\r\nSessionType=Printer\r\n[General]\r\nToolbar=False\r\n",
                                  [this] { ShowFrame(); }));
    // SetUp starts with type 2, so a different value shows that the SessionType line was applied.
    EXPECT_NE(Wnd.nSessionType, 2);
    // A printer session takes the printer menu and the default frame size, not the placement.
    EXPECT_EQ(frame->View()->viewport()->size(), QSize(500, 325));
    bool hasFormFeed = false;
    // An action of the menu bar may have no menu, so the pointer is tested before its items are
    // searched.
    for (QAction* popup : frame->menuBar()->actions())
        hasFormFeed |= popup->menu() && popup->menu()->actions().contains(frame->CommandAction(ID_FORM_FEED));
    EXPECT_TRUE(hasFormFeed);
}

TEST_F(FrameTest, StoredPlacementGoesIntoTheSessionFile)
{
    TempDir dir;
    const std::string file = ShowWithSessionFile(dir, QSize(700, 520));
    CallPeer(Peers().StorePlacementInSessionFile);
    // ShowWithSessionFile writes a file without a placement, so what is read here was stored by
    // the peer call.
    EXPECT_EQ(ReadPlacement(file), frame->GetPlacement());
}

} // namespace

namespace {

TEST_F(FrameTest, PowerEventsAreLoggedWhileTracing)
{
    TempDir dir;
    ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    // The lock has to exist before the audit file is opened and may go only after the file is
    // closed.
    InitAuditLock();
    Wnd.bTrace = 1;
    OpenAuditFile("power.dbg");
    EXPECT_TRUE(frame->OnPowerBroadcast(PBT_APMRESUMESUSPEND));
    EXPECT_TRUE(frame->OnPowerBroadcast(PBT_APMQUERYSUSPEND)); // no session: granted, nothing to end
    // With tracing off the event still returns true but leaves no line in the log.
    Wnd.bTrace = 0;
    EXPECT_TRUE(frame->OnPowerBroadcast(PBT_APMBATTERYLOW)); // not traced
    Wnd.bTrace = 1;
    CloseAuditFile();
    Wnd.bTrace = 0;
    DeleteAuditLock();
    ::unsetenv("XDG_STATE_HOME");
    // Read only after CloseAuditFile, when nothing is left in a buffer.
    const std::string log = dir.Read("orvane/power.dbg");
    EXPECT_NE(log.find("OnNow/ACPI: Resuming after suspension\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("OnNow/ACPI: Reqesting suspend permission\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Battery low"), std::string::npos);
}

} // namespace

namespace {

TEST_F(FrameTest, ExitTellsThePrinterOnlyOnceTheCloseIsConfirmed)
{
    TempDir dir;
    const std::string file = ShowWithSessionFile(dir, QSize(640, 480));
    std::vector<unsigned> told;
    Peers().NotifyAssociatedPrinter = [&told](unsigned msg) { told.push_back(msg); };
    int printer = 0;
    // The address of a local serves as a handle that is not null; the test only compares it.
    Wnd.hWndAssocPrinter = &printer;
    Wnd.bModified = 1;

    // Queued before the command, because OnCommand does not return until the box is answered.
    AnswerNextBox(QMessageBox::Cancel); // the save question
    // True means that the command ran, not that the frame closed: Cancel leaves the window, the
    // printer handle and bClosing as they were.
    EXPECT_TRUE(frame->OnCommand(ID_EXIT));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Wnd.hWndAssocPrinter, &printer);
    EXPECT_EQ(Wnd.bClosing, 0);

    AnswerNextBox(QMessageBox::No); // the program can be closed again, now without saving
    EXPECT_TRUE(frame->OnCommand(ID_EXIT));
    EXPECT_FALSE(frame->isVisible());
    // Two exits were asked for but just one message was sent, by the one that went through.
    EXPECT_EQ(told, std::vector<unsigned>{WMU_ASSOCPRINTERCLOSE});
    EXPECT_EQ(Wnd.hWndAssocPrinter, nullptr);
    // The callback refers to the local vector, so it is removed before that goes out of scope;
    // TearDown destroys the frame only later.
    Peers().NotifyAssociatedPrinter = nullptr;
}

} // namespace

namespace {

TEST_F(FrameTest, TitleShowsTheModifiedConfigurationUntilItIsSaved)
{
    TempDir dir;
    const std::string file = ShowWithSessionFile(dir, QSize(640, 480));
    SetText(Wnd.szSessionTitle, "Host.dcnf");
    // Without a loaded session the rule of ID_SAVE_SESSION would refuse the save below.
    Wnd.bSessionLoaded = 1;
    // Hiding the status bar counts as a change of the configuration, which puts the star after the
    // name. The title drops the extension: "Host.dcnf" becomes "Host".
    ASSERT_TRUE(frame->OnCommand(ID_VIEW_STATUS_BAR));
    EXPECT_EQ(frame->windowTitle(), "Orvane - Host *");
    ASSERT_TRUE(frame->OnCommand(ID_SAVE_SESSION));
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_EQ(frame->windowTitle(), "Orvane - Host");
    // SetUp had the bar on, so the one toggle has to be saved as False.
    EXPECT_NE(dir.Read("Host.dcnf").find("StatusBar=False"), std::string::npos);
}

} // namespace

namespace {

TEST_F(FrameTest, DisplaySessionFileBringsItsPlacement)
{
    TempDir dir;
    ASSERT_TRUE(LoadWithPlacement(dir, "Host.dcnf",
                                  "[Connection]\r\nSessionType=Display\r\n[ScreenFont]\r\nAutoFontSize=False\r\n",
                                  [this] { ShowFrame(); }));
    // Unlike the printer file above, a display file moves the frame to its stored placement.
    EXPECT_EQ(frame->GetPlacement(), kStoredPlacement);
}

} // namespace

TEST_F(FrameTest, AutoFontSizeFitsTheCellToTheViewportItIsFirstShownWith)
{
    Wnd.bAutoFontSize = 1;
    frame->resize(1000, 700); // before the first show: the view does not know its size yet
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QApplication::processEvents();
    // Measured once the events have run, so it is the final client area. A cell fitted to an
    // earlier size would not match the one computed here for 24 rows and 80 columns.
    const QSize client = frame->View()->viewport()->size();
    const CellSize expected = CellForClient(client.width(), client.height(), 24, 80);
    EXPECT_EQ(Wnd.nCharWidth, expected.width);
    EXPECT_EQ(Wnd.nCharHeight, expected.height);
}
