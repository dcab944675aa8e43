#include "frame_fixture.h"

#include "core/session_file.h"
#include "host/session_peers.h"
#include "terminal/commands.h"
#include "terminal/window_placement.h"

#include "../support/temp_dir.h"

#include <sys/stat.h>

namespace {

// A session file marked read-only goes through a whole run (load, the window moved and
// resized, the placement stored for a session change, exit) and keeps every byte.
TEST_F(FrameTest, ReadOnlySessionFileStaysUntouchedThroughAWholeRun)
{
    TempDir dir;
    WindowPlacement stored;
    stored.left = 20, stored.top = 30, stored.right = 720, stored.bottom = 530;
    const std::string file = dir.Write("Host.dcnf", "[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nAutoConnect=False\r\n");
    ASSERT_TRUE(WritePlacement(stored, file));
    const std::string before = dir.Read("Host.dcnf");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

    ShowFrame();
    SetText(Wnd.szSessionFile, file);
    ASSERT_TRUE(LoadSessionFile(Wnd.szSessionFile));
    QApplication::processEvents();
    WindowPlacement moved = stored;
    moved.left = 60, moved.top = 70, moved.right = 860, moved.bottom = 670;
    frame->SetPlacement(moved);
    QApplication::processEvents();
    ASSERT_NE(frame->GetPlacement(), stored);

    CallPeer(Peers().StorePlacementInSessionFile);
    EXPECT_TRUE(frame->OnCommand(ID_EXIT));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(dir.Read("Host.dcnf"), before);
    ::chmod(file.c_str(), 0644);
}

} // namespace
