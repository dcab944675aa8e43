/*
 * Runs StartupBindSnaClient once, with a client configuration written to a temporary folder and
 * the program folder set to the build's bin folder, then checks that the binding is made and no
 * message box appears.
 */
#include "core/ui/startup_parts.h"
#include "core/wnd_data.h"
#include "host/fmi_binding.h"
#include "string_table_fixture.h"
#include "temp_dir.h"
#include "timer_ui_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The start-up binds the SNA client of an SNA configuration from the program folder.
TEST(StartupBindSnaClient, BindsTheClientFromTheProgramFolder)
{
    ASSERT_TRUE(LoadSourceStringTable());
    TempDir dir;
    TimerUiSink sink;
    SetUiSink(&sink);
    std::filesystem::create_directories(dir.path() / "orvane");
    dir.Write("orvane/snaclient.ini", "[LU 1]\nName=DISP1\nLink=test\n");
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    Wnd = CWndData();
    // 0 is the SNA connection. The configuration above lists one LU, which is the count expected
    // below.
    Wnd.nConnection = 0;
    Wnd.nSessionType = 2;
    Wnd.strProgramDir = std::string(ORVANE_BINARY_DIR) + "/bin/";
    StartupBindSnaClient();
    EXPECT_TRUE(Wnd.bFmiBound);
    EXPECT_FALSE(Wnd.bSnaUnavailable);
    EXPECT_EQ(Wnd.nDisplayLUCount, 1);
    EXPECT_TRUE(sink.Boxes().empty());
    UnloadFmiInterface();
    SetUiSink(nullptr);
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
