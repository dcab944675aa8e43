/*
 * Checks the rules behind the keyboard map dialog and the child processes it starts. ListKeyMaps
 * yields names without extension, and the selection functions work on entry numbers where 0 is the
 * built-in map and names[i] is entry i + 1. The argument builders then turn a choice into a
 * command line. The last tests run real child processes and read or set the global Wnd, so each
 * viewer test fills in the fields it needs first.
 */
#include "dialogs/keyboard_map_rules.h"

#include "core/wnd_data.h"
#include "platform/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

TEST(KeyboardMapList, ListsMapsWithoutExtensionAndNeverTheDefaultMap)
{
    TempDir dir;
    // Both spellings of the default map must be left out, as must a bare ".kmp", which has no name
    // in front of its extension.
    for (const char* f : {"Finance.kmp", "__DEFAULT.KMP", "__Default.kmp", "notes.txt", "Ops.KMP", ".kmp", "tmp.kmp"})
        dir.Write(f, "x");
    std::vector<std::string> names = ListKeyMaps(dir.path().string() + "/");
    // Sorted because a folder is listed in no fixed order.
    std::sort(names.begin(), names.end());
    // "Ops.KMP" is another file than the "Ops.kmp" that Edit and Delete would name.
    EXPECT_EQ(names, (std::vector<std::string>{"Finance", "tmp"}));
    // Goes the way back from entry to file name, so each listed name must lead to a file that
    // exists.
    for (int entry = 1; entry <= static_cast<int>(names.size()); ++entry)
        EXPECT_TRUE(std::filesystem::exists(dir.File(MapFileOfEntry(entry, names)))) << entry;
}

TEST(KeyboardMapList, StopsAtOneHundredMaps)
{
    TempDir dir;
    // The folder has to hold more than kMaxListedMaps files for the cap to show. A missing folder
    // gives an empty list, not an error.
    for (int i = 0; i < 105; ++i)
        dir.Write("m" + std::to_string(i) + ".kmp", "x");
    EXPECT_EQ(ListKeyMaps(dir.path().string() + "/").size(), kMaxListedMaps);
    EXPECT_TRUE(ListKeyMaps(dir.File("missing/")).empty());
}

TEST(KeyboardMapSelection, BuiltInEntryByPlaceAndNamesMatchedWhole)
{
    // A user map named like the built-in entry's text, and names that are prefixes.
    const std::vector<std::string> names = {"Default", "Fin", "Finance", "ops"};
    struct Case {
        const char* current;
        int entry;
    };
    // -1 means the current map is not listed, 0 the built-in entry. "FINANCE.KMP" loses its
    // extension, matches names[2] regardless of case and gives entry 3; "Fi" is just a prefix and
    // gives -1.
    const Case cases[] = {
        {"", 0},        {"Default", 1},   {"Default.kmp", 1}, {"Finance", 3}, {"FINANCE.KMP", 3},
        {"Fin", 2},     {"Fi", -1},       {"Finance2", -1},   {"OPS", 4},     {"Gone", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryOfCurrentMap(c.current, names), c.entry) << c.current;
    EXPECT_TRUE(SameMapName("Ops.KMP", "ops"));
    EXPECT_FALSE(SameMapName("Ops", "Ops2"));
    EXPECT_EQ(MapFileOfEntry(0, names), "__Default.kmp");
    EXPECT_EQ(MapFileOfEntry(1, names), "Default.kmp");
    EXPECT_EQ(MapFileOfEntry(3, names), "Finance.kmp");
}

TEST(KeyboardMapSelection, AfterRefreshTheNewMapElseTheCurrentElseTheBuiltIn)
{
    struct Case {
        std::vector<std::string> before, after;
        const char* current;
        int entry;
    };
    // A map that appeared wins over the current one: in the second case "A" is current, but "New"
    // at index 1 makes the result 2. Without a new map the current one is looked up, and if that
    // fails entry 0 is taken.
    const Case cases[] = {
        {{"A", "C"}, {"A", "B", "C"}, "", 2},   // a map in the middle
        {{"A"}, {"A", "New"}, "A", 2},          // a map at the end
        {{"A", "B"}, {"a", "B"}, "B", 2},       // case alone is no change
        {{"A", "B"}, {"A", "B"}, "", 0},
        {{"A", "B"}, {"A", "B"}, "b.kmp", 2},
        {{"A", "B"}, {"A", "B"}, "Gone", 0},
        {{"A", "B"}, {"A"}, "", 0},             // a map removed: nothing new
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryAfterRefresh(c.before, c.after, c.current), c.entry);
}

TEST(KeyboardMapPrograms, ArgumentListsKeepFoldersWithBlanksWhole)
{
    // The folder stays one list element, so its blank needs no quoting.
    const std::string folder = "/home/u/My Maps/";
    EXPECT_EQ(EditorArguments(folder, true, "Finance.kmp"),
              (std::vector<std::string>{"/p", folder, "/e", "Finance.kmp"}));
    EXPECT_EQ(EditorArguments(folder, false, "ignored"), (std::vector<std::string>{"/p", folder, "/n"}));
    EXPECT_EQ(EditorProgram("/opt/orvane/", false), "/opt/orvane/keyscribe");
    EXPECT_EQ(EditorProgram("/opt/orvane/", true), "/opt/orvane/keycanvas");
    // No current map means the default map file, and the extension is added just where it is
    // missing.
    EXPECT_EQ(ViewerArguments(folder, ""), (std::vector<std::string>{"/p", folder, "/e", "__Default.kmp"}));
    EXPECT_EQ(ViewerArguments(folder, "Ops"), (std::vector<std::string>{"/p", folder, "/e", "Ops.kmp"}));
    EXPECT_EQ(ViewerArguments(folder, "Ops.kmp"), (std::vector<std::string>{"/p", folder, "/e", "Ops.kmp"}));
}

TEST(ChildProcess, ExitCodeIsFetchedOnceAndAnEndedChildIsNeverSignalled)
{
    pid_t pid = StartChild("/bin/sh", {"-c", "exit 7"}, "");
    ASSERT_GT(pid, 0);
    // The first wait collects the exit code and the process entry is gone after it, so the second
    // wait gives -1 and nothing is left to signal. This matters because the system may reuse the
    // number for another process.
    EXPECT_EQ(WaitChild(pid), 7);
    EXPECT_EQ(WaitChild(pid), -1);
    EXPECT_FALSE(IsChildRunning(pid));
    EXPECT_FALSE(TerminateChild(pid));
    EXPECT_FALSE(TerminateChild(::getpid())) << "not a child of ours";
    // A program that cannot be started gives 0, not the number of a child that failed later.
    EXPECT_EQ(StartChild("/no/such/program", {}, ""), 0);
}

TEST(ChildProcess, RunningChildIsTerminated)
{
    pid_t pid = StartChild("/bin/sleep", {"30"}, "");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(IsChildRunning(pid));
    EXPECT_TRUE(TerminateChild(pid));
    // A child ended by a signal reports 128 plus the signal number, here 128 + 15 = 143.
    EXPECT_EQ(WaitChild(pid), 128 + SIGTERM);
}

TEST(ViewerProgram, StartsOnTheSessionsMapAndForgetsAnEndedViewer)
{
    TempDir dir;
    const std::string bin = dir.path().string() + "/";
    const std::string record = dir.File("argv");
    dir.Write("keyatlas", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n");
    ::chmod(dir.File("keyatlas").c_str(), 0755);
    Wnd.strProgramDir = bin;
    std::strcpy(Wnd.szKeyMapDir, "/maps dir/");
    std::strcpy(Wnd.szCurrentKeyMap, "Ops");
    Wnd.hKeyMapProcess = 0;
    ASSERT_EQ(StartViewerProgram(), 1);
    pid_t pid = Wnd.hKeyMapProcess;
    ASSERT_GT(pid, 0);
    // Waiting first makes sure the script has finished writing its record.
    EXPECT_EQ(WaitChild(pid), 0);
    EXPECT_EQ(dir.Read("argv"), "/p\n/maps dir/\n/e\nOps.kmp\n");
    // The question itself has a side effect: on finding the viewer ended it sets hKeyMapProcess
    // back to 0.
    EXPECT_FALSE(IsViewerProgramRunning());
    EXPECT_EQ(Wnd.hKeyMapProcess, 0);
}

TEST(ViewerProgram, SecondViewWhileTheViewerRunsIsRefused)
{
    TempDir dir;
    // exec replaces the shell with sleep, so the signal sent to this pid ends the sleeping program
    // itself.
    dir.Write("keyatlas", "#!/bin/sh\nexec sleep 30\n");
    ::chmod(dir.File("keyatlas").c_str(), 0755);
    Wnd.strProgramDir = dir.path().string() + "/";
    Wnd.hKeyMapProcess = 0;
    ASSERT_EQ(StartViewerProgram(), 1);
    pid_t first = Wnd.hKeyMapProcess;
    // A refused start returns 0 and must leave the stored process number alone, or the running
    // viewer would be lost track of.
    EXPECT_EQ(StartViewerProgram(), 0);
    EXPECT_EQ(Wnd.hKeyMapProcess, first);
    EXPECT_TRUE(TerminateChild(first));
    EXPECT_EQ(WaitChild(first), 128 + SIGTERM);
    EXPECT_EQ(StartViewerProgram(), 1) << "an ended viewer does not block the next";
    EXPECT_TRUE(TerminateChild(Wnd.hKeyMapProcess));
    // Collects the ended child so that no zombie stays behind.
    WaitChild(Wnd.hKeyMapProcess);
}

} // namespace
