/*
 * Checks how session shortcuts are worded, named, ordered and written to disk. The plain tests
 * call the text helpers directly; the fixture tests point the user's folders and the machine store
 * into a temporary directory, call CreateSessionShortcuts, and then compare three results: the
 * files made, the recorded list (Count, SC0, SC1 and so on) and the message boxes caught by the
 * sink. The last test hands the written files to desktop-file-validate and a Python parser, so
 * those programs must be installed where it runs.
 */
#include "dialogs/session_shortcuts.h"

#include "core/registry.h"
#include "platform/ui_sink.h"

#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Joins stderr to stdout, so a failing tool's own message comes back in the returned text. The
// status is what pclose gives, a wait status rather than a plain exit code; 0 still means the
// command exited with 0, and -1 is set when the pipe cannot be opened.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    std::array<char, 512> buf{};
    // fread returns 0 at the end of the output, which ends the loop; a short read appends just the
    // n bytes it got.
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    status = ::pclose(p);
    return out;
}

// Between single quotes the shell leaves $, backticks and backslashes alone. A single quote itself
// closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string ShellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What Python prints for one text with ascii(): the escaped form of a str.
std::string PythonAscii(const std::string& utf8)
{
    int status = 0;
    // The line break that print adds stays in the result, so several results can be joined and
    // compared with a multi-line output.
    std::string out = RunCommand("/usr/bin/python3 -c 'import sys; print(ascii(sys.argv[1]))' " + ShellQuote(utf8), status);
    return out;
}

class SessionShortcuts : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test body be skipped, so no test compares messages
        // against a table that did not load.
        ASSERT_TRUE(LoadSourceStringTable());
        ::setenv("HOME", dir.File("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        ::setenv("ORVANE_MACHINE_CONFIG", dir.File("machine").c_str(), 1);
        std::filesystem::create_directories(dir.File("config"));
        // The folder name differs from the usual Desktop, so finding an entry in Schreibtisch
        // proves that this file was read and its $HOME expanded.
        dir.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        SetUiSink(&sink);
    }
    void TearDown() override
    {
        // The sink is a member of the fixture and goes away with it, so the global pointer has to
        // be dropped first.
        SetUiSink(nullptr);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "ORVANE_MACHINE_CONFIG"})
            ::unsetenv(v);
    }
    // Records the text of each message box and answers OK at once, so a warning neither blocks the
    // run nor goes unnoticed.
    struct Sink : IUiSink {
        void Post(UiTarget, unsigned, std::uintptr_t, std::intptr_t) override {}
        void StartTimer(UiTarget, unsigned, unsigned) override {}
        void StopTimer(UiTarget, unsigned) override {}
        int MessageBox(const std::string& text, const std::string&, unsigned, bool) override
        {
            texts.push_back(text);
            return IDOK;
        }
        void Beep() override {}
        bool IsUiThread() const override { return true; }
        std::vector<std::string> texts;
    } sink;

    // A missing value counts as 0, so a list that was never written and an empty one look the same
    // here.
    std::uint32_t Count() { return ReadRegistryDword(RegRoot::User, kShortcutsKey, "Count").value_or(0); }
    std::string Sc(int i)
    {
        return ReadRegistryString(RegRoot::User, kShortcutsKey, "SC" + std::to_string(i), 4096).value_or("");
    }
    // Stores the choice that the next CreateSessionShortcuts works from; a test that skips this
    // call gets the default location.
    void Choose(std::uint16_t bits, const std::string& custom = "")
    {
        SaveShortcutLocations({bits, custom});
    }
};

TEST(DesktopEntryQuoting, ExecArgumentsAndStrings)
{
    EXPECT_EQ(DesktopEntryExecArgument("/a b/c"), "\"/a b/c\"");
    // The input is q followed by a double quote, a backtick, a dollar sign and a backslash. Each
    // of these four gets a backslash in front, inside the outer quotes.
    EXPECT_EQ(DesktopEntryExecArgument("q\"`$\\"), "\"q\\\"\\`\\$\\\\\"");
    // A percent sign starts a field code in an Exec key, so a literal one is doubled.
    EXPECT_EQ(DesktopEntryExecArgument("100%"), "\"100%%\"");
    EXPECT_EQ(DesktopEntryString("a\nName=evil"), "a\\nName=evil");
    // The input holds a backslash and the letter t, not a tab. The backslash is doubled, and the
    // leading space becomes \s because a reader would otherwise strip it.
    EXPECT_EQ(DesktopEntryString(" lead\\t"), "\\slead\\\\t");
    // Two of the fields contain line breaks followed by text that looks like a key or a group.
    // They must stay inside their values, which leaves a single Exec line and no second group.
    const std::string text = DesktopEntryText({"/bin/o", "/s/x\n[Other]\nExec=rm", "x\nExec=rm", "/bin/", "orvane"});
    int keyLines = 0;
    for (std::size_t at = 0; (at = text.find("\nExec=", at)) != std::string::npos; ++at)
        ++keyLines;
    EXPECT_EQ(keyLines, 1);
    EXPECT_EQ(text.find("\n[Other]"), std::string::npos);
    EXPECT_TRUE(IsOurDesktopEntry(text));
    // The marker has to be a key of its own; the same text inside a Name value does not make the
    // entry ours.
    EXPECT_FALSE(IsOurDesktopEntry("[Desktop Entry]\nName=X-Orvane-Session=\n"));
}

TEST(ShortcutLocationsText, OneSentencePerChoice)
{
    // Returns the string's id as its text, so an expected sentence shows which strings were
    // joined: 61293, two spaces, 61299. The custom id gives a format instead, which receives the
    // last folder name, Links for /home/u/Links/.
    auto text = [](unsigned id) { return id == IDS_SHORTCUTS_CUSTOM ? std::string("in %s") : std::to_string(id); };
    struct Case {
        std::uint16_t bits;
        std::string custom, sentence;
    } cases[] = {
        {0, "", "6129161299"},
        {kShortcutDesktop, "", "61293  61299"},
        {kShortcutProgramsFolder, "", "61294  61299"},
        {kShortcutStartMenu, "", "61295  61299"},
        {kShortcutStartMenuFolder, "", "61296  61299"},
        {kShortcutCustomFolder, "/home/u/Links/", "in Links  61299"},
        {kShortcutDesktop | kShortcutCustomFolder, "/x", "61298  61299"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeShortcutLocations({c.bits, c.custom}, text), c.sentence) << c.bits;
}

TEST(ShortcutOrderTest, FixedOrderAndTheTaskbarPolicy)
{
    // The order is not that of the bit values: 0x02 comes after 0x08. The recorded list follows
    // this order too.
    EXPECT_EQ(ShortcutOrder(kShortcutAllLocations, false),
              (std::vector<std::uint16_t>{0x01, 0x04, 0x08, 0x02, 0x10}));
    EXPECT_EQ(ShortcutOrder(kShortcutAllLocations, true), (std::vector<std::uint16_t>{0x01}));
    EXPECT_TRUE(TaskbarPolicyRefuses(kShortcutDesktop | kShortcutStartMenu, true));
    EXPECT_FALSE(TaskbarPolicyRefuses(kShortcutDesktop, true));
    EXPECT_FALSE(TaskbarPolicyRefuses(kShortcutStartMenu, false));
}

// A tilde is replaced when it stands alone or before a slash. In ~other/x it belongs to a longer
// name, so the text stays as typed.
TEST(CustomFolder, TildeMeansHomeAndOneTrailingSeparatorGoes)
{
    EXPECT_EQ(ExpandCustomFolder("~/Links/", "/home/u"), "/home/u/Links");
    EXPECT_EQ(ExpandCustomFolder("~", "/home/u"), "/home/u");
    EXPECT_EQ(ExpandCustomFolder("/srv/l/", "/home/u"), "/srv/l");
    EXPECT_EQ(ExpandCustomFolder("~other/x", "/home/u"), "~other/x");
}

TEST_F(SessionShortcuts, WithoutAChoiceOneEntryInTheSessionsMenuFolder)
{
    const std::string session = dir.File("Payroll.dcnf");
    CreateSessionShortcuts(session, false);
    const std::string expected = dir.File("data") + "/applications/Orvane_Sessions-orvane-Payroll.desktop";
    ASSERT_TRUE(std::filesystem::exists(expected));
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Sc(0), expected);
    EXPECT_TRUE(sink.texts.empty());
    // saving again replaces our file and appends to the list
    CreateSessionShortcuts(session, false);
    // The list is not searched for duplicates: SC0 and SC1 now hold the same path.
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Sc(1), expected);
}

TEST_F(SessionShortcuts, EveryLocationInItsFolder)
{
    Choose(kShortcutAllLocations, "~/Links/");
    CreateSessionShortcuts(dir.File("Payroll.dcnf"), true);
    const std::string apps = dir.File("data") + "/applications/";
    // Menu folders become prefixes of the file name, not directories, so three of the five entries
    // lie side by side in applications.
    const std::vector<std::string> expected = {
        dir.File("home") + "/Schreibtisch/orvane-Payroll.desktop", apps + "orvane-Payroll.desktop",
        apps + "Orvane_Sessions-orvane-Payroll.desktop", apps + "Orvane-orvane-Payroll.desktop",
        dir.File("home") + "/Links/orvane-Payroll.desktop"};
    ASSERT_EQ(Count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Sc(static_cast<int>(i)), expected[i]);
    struct stat st {};
    ASSERT_EQ(::stat(expected[0].c_str(), &st), 0);
    // The mask keeps the permission bits alone. Desktops commonly want the execute bit before they
    // start an entry lying on the desktop.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_NE(dir.Read("home/Schreibtisch/orvane-Payroll.desktop").find("Icon=orvane-printer\n"), std::string::npos);
}

TEST_F(SessionShortcuts, TaskbarPolicyWarnsAndMakesOnlyTheDesktopEntry)
{
    WriteRegistryDword(RegRoot::User, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                       "NoSetTaskbar", 1);
    Choose(kShortcutDesktop | kShortcutStartMenu);
    CreateSessionShortcuts(dir.File("A.dcnf"), false);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], LoadResString(IDS_SHORTCUTS_TASKBAR_POLICY).value_or("?"));
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Sc(0), dir.File("home") + "/Schreibtisch/orvane-A.desktop");
    EXPECT_FALSE(std::filesystem::exists(dir.File("data") + "/applications/orvane-A.desktop"));
}

TEST_F(SessionShortcuts, AnotherProgramsFileIsNeverReplaced)
{
    // The desktop comes first in the fixed order, so its entry is already written when the start
    // menu entry fails.
    Choose(kShortcutStartMenu | kShortcutDesktop);
    std::filesystem::create_directories(dir.File("data/applications"));
    // It has the name our entry would get but lacks our marker key, so it must be left as it is.
    const std::string foreign = "[Desktop Entry]\nType=Application\nName=Theirs\nExec=theirs\n";
    dir.Write("data/applications/orvane-A.desktop", foreign);
    CreateSessionShortcuts(dir.File("A.dcnf"), false);
    EXPECT_EQ(dir.Read("data/applications/orvane-A.desktop"), foreign);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], LoadResString(IDS_SHORTCUT_CREATE_FAILED).value_or("?"));
    // the desktop entry made before the failure stays recorded
    EXPECT_EQ(Count(), 1u);
}

TEST_F(SessionShortcuts, AwkwardPathsValidateAndParseBackExactly)
{
    // The last name is UTF-8 in hex escapes. Its literal is split before the e, since e is a hex
    // digit and would be read as part of \x9f.
    const char* names[] = {"with space", "quote\"double", "quote'single", "back\\slash", "dollar$HOME",
                           "percent%f 100%%", "back`tick`", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac"};
    Choose(kShortcutDesktop);
    for (const char* n : names) {
        // The awkward name is used for both the folder and the file, so it passes through the
        // quoting of the Exec argument as well as through the entry's name.
        const std::string folder = dir.File(std::string("s ") + n);
        std::filesystem::create_directories(folder);
        const std::string session = folder + "/" + n + ".dcnf";
        CreateSessionShortcuts(session, false);
        const std::string file = dir.File("home") + "/Schreibtisch/orvane-" + n + ".desktop";
        ASSERT_TRUE(std::filesystem::exists(file)) << n;
        int status = 0;
        const std::string validate = RunCommand("desktop-file-validate " + ShellQuote(file), status);
        EXPECT_EQ(status, 0) << n << "\n" << validate;
        const std::string parsed =
            RunCommand("/usr/bin/python3 " + ShellQuote(std::string(ORVANE_SOURCE_DIR) + "/tests/new_session/parse_desktop_entry.py") +
                    " " + ShellQuote(file),
                status);
        ASSERT_EQ(status, 0) << n << "\n" << parsed;
        // The entry starts the running program, which here is the test binary itself.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        EXPECT_EQ(parsed, PythonAscii(program) + PythonAscii(session) + PythonAscii(n)) << n;
    }
}

} // namespace
