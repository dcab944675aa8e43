/*
 * Runs the system description and the link filter against tables of input and expected output. The
 * first takes an OsVersion filled in by hand, then the one read from the running system. The
 * second takes a raw target and yields either the text to open or no value, and the mail rows show
 * that an accepted target can come back shortened.
 */
#include "dialogs/about_text.h"
#include "dialogs/link_target.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemDescription, FollowsThePlatformTable)
{
    // The number printed is not always the build field as stored: (1034 << 16) | 2222 prints as
    // 2222, so the high half is dropped. On Linux the build is 0 and the release text held in
    // servicePack is printed instead. The 5.2 and 6.1 rows lose both the service pack and the
    // leading blank.
    struct Case {
        OsVersion os;
        const char* text;
    } cases[] = {
        {{OsPlatform::WindowsNT, 4, 0, 1381, "Service Pack 6"}, " Windows NT 4.0 with Service Pack 6 (Build 1381)"},
        {{OsPlatform::WindowsNT, 5, 1, 2600, ""}, " Windows XP (Build 2600)"},
        {{OsPlatform::WindowsNT, 5, 0, 2195, "Service Pack 4"}, " Windows 2000 with Service Pack 4 (Build 2195)"},
        {{OsPlatform::WindowsNT, 5, 2, 3790, "Service Pack 2"}, "Windows 5.2 (Build 3790)"},
        {{OsPlatform::WindowsNT, 6, 1, 7601, "Service Pack 1"}, "Windows 6.1 (Build 7601)"},
        {{OsPlatform::Windows95, 4, 10, (1034u << 16) | 2222u, "A"}, " Windows 98  (Build 2222)"},
        {{OsPlatform::Windows95, 4, 90, 3000, ""}, " Windows Me  (Build 3000)"},
        {{OsPlatform::Windows95, 4, 0, 950, ""}, " Windows 95  (Build 950)"},
        {{OsPlatform::Win32s, 1, 30, 172, ""}, " Microsoft Win32s  (Build 172)"},
        {{OsPlatform::Linux, 6, 1, 0, "6.1.0-18-amd64"}, "Linux 6.1 (Build 6.1.0-18-amd64)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemDescription(c.os), c.text);
}

TEST(SystemDescription, RunningSystemIsLinuxWithItsRelease)
{
    const OsVersion os = RunningSystemVersion();
    EXPECT_EQ(os.platform, OsPlatform::Linux);
    EXPECT_FALSE(os.servicePack.empty());
    // rfind with position 0 can match only at the start, so this is a prefix check. The rest of
    // the line varies with the machine.
    EXPECT_EQ(SystemDescription(os).rfind("Linux " + std::to_string(os.major) + ".", 0), 0u);
}

TEST(SafeLinkTarget, OpensOnlyWebAndMailAddresses)
{
    // Schemes match in any case and keep their spelling. A mail target keeps its subject and body
    // fields only, so attach and cc vanish while Subject=x stays.
    struct Case {
        const char* target;
        const char* opened; // nullptr: refused
    } cases[] = {
        {"https://www.quillmark.example/orvane", "https://www.quillmark.example/orvane"},
        {"HTTP://host.example", "HTTP://host.example"},
        {"http://host.example?q=1#top", "http://host.example?q=1#top"},
        {"mailto:help@quillmark.example?subject=Orvane&body=Hi",
         "mailto:help@quillmark.example?subject=Orvane&body=Hi"},
        {"mailto:help@quillmark.example?attach=/etc/passwd&Subject=x&cc=a@b.example",
         "mailto:help@quillmark.example?Subject=x"},
        {"mailto:help@quillmark.example", "mailto:help@quillmark.example"},
        {"", nullptr},
        {"file:///etc/passwd", nullptr},
        {"FILE:/tmp/x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"www.quillmark.example", nullptr},
        {"http:/host.example", nullptr},
        {"https://", nullptr},
        {"https:///path", nullptr},
        {"https://host.example/a b", nullptr},
        {"https://host.example/\n--x", nullptr},
        {"mailto:", nullptr},
        {"mailto:?subject=x", nullptr},
        {"mailto:nobody", nullptr},
    };
    for (const auto& c : cases) {
        const auto opened = SafeLinkTarget(c.target);
        if (c.opened)
            EXPECT_EQ(opened, std::optional<std::string>(c.opened)) << c.target;
        else
            EXPECT_EQ(opened, std::nullopt) << c.target;
    }
}

} // namespace
