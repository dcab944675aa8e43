#include "frame_fixture.h"

#include "core/session_file.h"
#include "host/session_peers.h"
#include "terminal/messages.h"
#include "terminal/oia.h"
#include "terminal/status_bar.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/terminal_view.h"

#include "../support/temp_dir.h"

#include <QLabel>
#include <QMenuBar>
#include <thread>

namespace {

TEST_F(FrameTest, PeersOfTheTerminalWindowWorkFromAWorkerThread)
{
    ShowFrame();
    CreateOIAFont();
    Oia().Reset();
    Wnd.nKeyboardLock = 2;
    frame->View()->StartViewTimer(IDT_TEXT_BLINK, 100000);
    frame->View()->StartViewTimer(IDT_NO_ACTIVITY, 100000);
    std::thread worker([] {
        CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
        CallPeer(Peers().SetFrameStatusText, std::string("Connected to 127.0.0.1"));
        CallPeer(Peers().StopViewTimers);
    });
    worker.join();
    const auto cells = Oia().Cells();
    EXPECT_EQ(std::string(cells.begin() + 8, cells.begin() + 15), InputInhibitText(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->View()->IsViewTimerRunning(IDT_TEXT_BLINK); }, 5000));
    EXPECT_FALSE(frame->View()->IsViewTimerRunning(IDT_NO_ACTIVITY));
    frame->OnSetMessageString(CMainFrame::kIdleMessage);
    EXPECT_EQ(frame->StatusPane(0)->text(), "Connected to 127.0.0.1");
    SetFrameStatusText("");
    Oia().Reset();
}

TEST_F(FrameTest, PeersAreRemovedWithTheFrame)
{
    EXPECT_TRUE(Peers().UpdateOIA);
    EXPECT_TRUE(Peers().StorePlacementInSessionFile);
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
    const PixelSize frameSize = frame->CalcFrameSize(ScreenPixelSize(24, 80, {Wnd.nCharHeight, Wnd.nCharWidth}));
    EXPECT_EQ(wp.right - wp.left, frameSize.width);
    EXPECT_EQ(wp.bottom - wp.top, frameSize.height);
    EXPECT_EQ(wp.left, frame->GetPlacement().left);
}

TEST_F(FrameTest, LoadedSessionFileSetsUpTheFrame)
{
    TempDir dir;
    WindowPlacement wp;
    wp.left = 20, wp.top = 30, wp.right = 720, wp.bottom = 530;
    const std::string file = dir.Write("Printer.pcnf",
        "[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nSessionType=Printer\r\n"
        "[General]\r\nToolbar=False\r\n");
    ASSERT_TRUE(WritePlacement(wp, file));
    ShowFrame();
    char path[260];
    SetText(path, file);
    ASSERT_TRUE(LoadSessionFile(path));
    QApplication::processEvents();
    EXPECT_NE(Wnd.nSessionType, 2);
    // A printer session takes the printer menu and the default frame size, not the placement.
    EXPECT_EQ(frame->View()->viewport()->size(), QSize(500, 325));
    bool hasFormFeed = false;
    for (QAction* popup : frame->menuBar()->actions())
        hasFormFeed |= popup->menu() && popup->menu()->actions().contains(frame->CommandAction(ID_FORM_FEED));
    EXPECT_TRUE(hasFormFeed);
}

TEST_F(FrameTest, StoredPlacementGoesIntoTheSessionFile)
{
    TempDir dir;
    const std::string file = ShowWithSessionFile(dir, QSize(700, 520));
    CallPeer(Peers().StorePlacementInSessionFile);
    EXPECT_EQ(ReadPlacement(file), frame->GetPlacement());
}

} // namespace
