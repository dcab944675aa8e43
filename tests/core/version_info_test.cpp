/*
 * Checks that the version block is read from a resource once and then kept for the run, and that
 * the detected system version agrees with uname. The version texts are globals, so the first test
 * depends on its order: a failed read, a good one, then a reader that must be ignored.
 */
#include "core/system_version.h"
#include "core/version_info.h"
#include "core/wnd_data.h"
#include "platform/resource_file.h"

#include "../support/string_table_fixture.h"
#include "fake_ui_sink.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace {

// One test: the block is read once per run.
TEST(VersionInfo, ReadOncePerRunAndRetriedAfterAFailure)
{
    ASSERT_TRUE(LoadSourceStringTable());
    FakeUiSink sink;
    Wnd = CWndData{};
    SetResourceReader({});
    // Without a reader the call fails and shows one box, but the failure is not kept, so the next
    // call tries again.
    EXPECT_FALSE(ReadVersionInfo());
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, *LoadResString(10911));

    SetResourceReader([](const std::string& name) -> std::optional<std::string> {
        if (name != "version.txt")
            return std::nullopt;
        return std::string("ProductName=Orvane TN\r\nProductVersion=2.3.4\r\nLegalCopyright=(C) Q\r\n");
    });
    EXPECT_TRUE(ReadVersionInfo());
    EXPECT_EQ(szProductVersion, "2.3.4");
    EXPECT_EQ(szProductTitle, "Orvane TN " + *LoadResString(61286));
    EXPECT_EQ(szLegalCopyright, "(C) Q");
    EXPECT_EQ(szLegalTrademarks, "");

    SetResourceReader([](const std::string&) { return std::optional<std::string>("ProductVersion=9\n"); });
    EXPECT_TRUE(ReadVersionInfo());
    EXPECT_EQ(szProductVersion, "2.3.4");
    SetResourceReader({});
}

TEST(SystemVersion, LinuxKernelVersion)
{
    Wnd.nOSType = 0;
    DetectSystemVersion();
    EXPECT_EQ(Wnd.nOSType, kOsLinux);
    utsname u {};
    ASSERT_EQ(::uname(&u), 0);
    const std::string release = u.release;
    // rfind at position 0 matches a prefix only: release 6.1.0 must start with 6.1.
    EXPECT_EQ(release.rfind(std::to_string(nOsMajor) + "." + std::to_string(nOsMinor), 0), 0u) << release;
}

} // namespace
