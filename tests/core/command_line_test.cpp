/*
 * Checks how captured arguments are sorted into switches, switch values and session files.
 * CaptureCommandLine stores the arguments globally, and the other functions read that store, some
 * of them also setting flags in the global Wnd. Each test therefore captures its own arguments
 * first, and those that check flags start from a fresh record. The main test runs a table of
 * command lines through every query and compares both return values and flags.
 */
#include "core/command_line.h"

#include "core/wnd_data.h"

#include <gtest/gtest.h>

namespace {

// One command line with the outcome expected from each query. A null pointer in a text column
// means that the query must report nothing found.
struct LineCase {
    std::vector<std::string> argv; // without the program path
    const char* file1;             // nullptr: none
    const char* file2;
    bool printer;
    bool hllapi;
    bool configure;
    bool automation;
    const char* ud;
    const char* od;
};

// Puts each argument in brackets, so that one containing spaces can be told from two separate ones
// in a failure message.
std::string Describe(const std::vector<std::string>& argv)
{
    std::string s;
    for (const auto& a : argv)
        s += "[" + a + "]";
    return s;
}

TEST(CommandLine, SwitchesAndFileArguments)
{
    // After the arguments the columns are two files, four flags and two folders. In {"-ud",
    // "-printer"} the second token is consumed as the value, so the printer flag stays false and
    // the folder becomes "-printer/". An unmatched token with a slash counts as a file, so "/UD"
    // and "/data" are files one and two, while an unmatched dash token such as "-AUTOMATION" is
    // dropped.
    const LineCase cases[] = {
        {{}, nullptr, nullptr, false, false, false, false, nullptr, nullptr},
        {{"Host A.dcnf"}, "Host A.dcnf", nullptr, false, false, false, false, nullptr, nullptr},
        // Linux paths are never switches, and switch names inside them count for nothing.
        {{"/home/udo/a.dcnf"}, "/home/udo/a.dcnf", nullptr, false, false, false, false, nullptr, nullptr},
        {{"/srv/HostA-printer.pcnf"}, "/srv/HostA-printer.pcnf", nullptr, false, false, false, false, nullptr, nullptr},
        {{"/ud/x.dcnf"}, "/ud/x.dcnf", nullptr, false, false, false, false, nullptr, nullptr},
        {{"/home/x-configure/-hllapi.dcnf"}, "/home/x-configure/-hllapi.dcnf", nullptr, false, false, false, false, nullptr, nullptr},
        // The associated printer: path first, then the switch; either order works.
        {{"/srv/h.pcnf", "-printer"}, "/srv/h.pcnf", nullptr, true, false, false, false, nullptr, nullptr},
        {{"-printer", "/srv/h.pcnf"}, "/srv/h.pcnf", nullptr, true, false, false, false, nullptr, nullptr},
        {{"/PRINTER", "-Hllapi", "/Configure"}, nullptr, nullptr, true, true, true, false, nullptr, nullptr},
        // Automation switches need their exact capitals.
        {{"/Automation"}, nullptr, nullptr, false, false, false, true, nullptr, nullptr},
        {{"-Embedding"}, nullptr, nullptr, false, false, false, true, nullptr, nullptr},
        {{"/automation"}, "/automation", nullptr, false, false, false, false, nullptr, nullptr},
        {{"-AUTOMATION"}, nullptr, nullptr, false, false, false, false, nullptr, nullptr},
        // Value switches take the next token, whatever it looks like.
        {{"-ud", "/home/udo/My Sessions", "a.dcnf"}, "a.dcnf", nullptr, false, false, false, false, "/home/udo/My Sessions/", nullptr},
        {{"/ud", "/data/", "/od", "/etc/orvane/admin", "b.dcnf", "c.dcnf"}, "b.dcnf", "c.dcnf", false, false, false, false, "/data/", "/etc/orvane/admin/"},
        {{"-ud", "-printer"}, nullptr, nullptr, false, false, false, false, "-printer/", nullptr},
        {{"a.dcnf", "-ud"}, "a.dcnf", nullptr, false, false, false, false, nullptr, nullptr},
        {{"/UD", "/data"}, "/UD", "/data", false, false, false, false, nullptr, nullptr},
        // Unknown dash tokens are ignored; toolkit options are removed before capture.
        {{"-geometry", "x.dcnf"}, "x.dcnf", nullptr, false, false, false, false, nullptr, nullptr},
        {{"-", "./-odd name.dcnf"}, "./-odd name.dcnf", nullptr, false, false, false, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The program path comes first, as in a real argument list, and must never be reported as
        // a file.
        std::vector<std::string> argv = {"/usr/bin/orvane"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        CaptureCommandLine(argv);
        // A fresh record for each row, since the configure flag stays set once a command line has
        // turned it on.
        Wnd = CWndData{};
        const std::string what = Describe(c.argv);

        std::string file;
        EXPECT_EQ(GetCommandLineFile(file, 1), c.file1 != nullptr) << what;
        // Guards the comparison, because a std::string must not be compared with a null pointer.
        if (c.file1) {
            EXPECT_EQ(file, c.file1) << what;
        }
        EXPECT_EQ(GetCommandLineFile(file, 2), c.file2 != nullptr) << what;
        if (c.file2) {
            EXPECT_EQ(file, c.file2) << what;
        }
        // File numbers start at 1 and no row has more than two files, so asking for a third must
        // fail.
        EXPECT_FALSE(GetCommandLineFile(file, 3)) << what;

        EXPECT_EQ(CheckPrinterSwitch(), c.printer) << what;
        EXPECT_EQ(Wnd.bPrinterInstance, c.printer) << what;
        EXPECT_EQ(CheckHllapiSwitch(), c.hllapi) << what;
        // Returns nothing that is used here; the outcome is read from Wnd, unlike the printer and
        // Hllapi checks, whose return values are tested.
        CheckConfigureSwitch();
        EXPECT_EQ(Wnd.bConfigureMode, c.configure) << what;
        CheckAutomationSwitch();
        EXPECT_EQ(Wnd.bStartedByOle, c.automation) << what;

        // A marker that shows whether the output was written: without the switch, the string must
        // keep this text. With it, the folder ends in exactly one slash, whether or not the
        // argument had one.
        std::string ud = "untouched", od = "untouched";
        EXPECT_EQ(GetUserDirSwitch(ud), c.ud != nullptr) << what;
        EXPECT_EQ(Wnd.bUserDirGiven, c.ud != nullptr) << what;
        EXPECT_EQ(ud, c.ud ? c.ud : "untouched") << what;
        EXPECT_EQ(GetOverrideDirSwitch(od), c.od != nullptr) << what;
        EXPECT_EQ(Wnd.bOverrideDirGiven, c.od != nullptr) << what;
        EXPECT_EQ(od, c.od ? c.od : "untouched") << what;
    }
}

TEST(CommandLine, ConfigureSwitchIsNeverCleared)
{
    Wnd = CWndData{};
    CaptureCommandLine({"orvane", "-configure"});
    CheckConfigureSwitch();
    CaptureCommandLine({"orvane"});
    // The second command line has no such switch, so a check that stored its plain result would
    // put the flag back to 0.
    CheckConfigureSwitch();
    EXPECT_EQ(Wnd.bConfigureMode, 1);
}

TEST(CommandLine, PrependedFileBecomesTheFirst)
{
    CaptureCommandLine({"orvane", "-ud", "/u", "old.dcnf"});
    // The new file moves "old.dcnf" to second place, while "/u" still belongs to its switch and
    // does not count as a file.
    PrependCommandLineFile("/home/udo/Orvane Sessions/new.dcnf");
    std::string file;
    ASSERT_TRUE(GetCommandLineFile(file, 1));
    EXPECT_EQ(file, "/home/udo/Orvane Sessions/new.dcnf");
    ASSERT_TRUE(GetCommandLineFile(file, 2));
    EXPECT_EQ(file, "old.dcnf");
    std::string ud;
    EXPECT_TRUE(GetSwitchValue("ud", ud));
    // The raw value comes back without the closing slash that GetUserDirSwitch adds.
    EXPECT_EQ(ud, "/u");
}

TEST(CommandLine, ProgramPathAloneKeepsNothing)
{
    // An empty list must be handled too, so the capture cannot assume that a program path is
    // present. Both rows also have to clear what an earlier test captured.
    for (const std::vector<std::string>& argv : {std::vector<std::string>{}, std::vector<std::string>{"orvane"}}) {
        CaptureCommandLine(argv);
        std::string file;
        EXPECT_FALSE(GetCommandLineFile(file, 1));
        EXPECT_FALSE(GetSwitchValue("ud", file));
    }
}

} // namespace
