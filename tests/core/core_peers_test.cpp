/*
 * Checks that installing the host peers routes the session's message pump to the current UI sink,
 * and that a pump reporting a quit ends a waiting connect.
 */
#include "core/core_peers.h"

#include "core/wnd_data.h"
#include "fake_ui_sink.h"
#include "host/session_peers.h"

#include <gtest/gtest.h>

namespace {

class PumpingSink : public FakeUiSink {
public:
    bool PumpMessages() override
    {
        ++pumps;
        return false; // quitting
    }
    int pumps = 0;
};

TEST(CorePeers, SessionsPumpThroughTheSinkAndLoadSessionFiles)
{
    InstallCoreHostPeers();
    PumpingSink sink;
    Wnd.bConnecting = 1;
    ASSERT_TRUE(Peers().PumpMessages);
    Peers().PumpMessages();
    EXPECT_EQ(sink.pumps, 1);
    EXPECT_EQ(Wnd.bConnecting, 0); // a quit stops a waiting connect
    EXPECT_TRUE(Peers().LoadSessionFile);
    EXPECT_TRUE(Peers().PromptSaveIfModified);
    // Peers() is global, so it is emptied to keep these callbacks out of later tests.
    Peers() = HostPeers{};
}

} // namespace
