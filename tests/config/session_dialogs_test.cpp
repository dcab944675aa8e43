/*
 * Checks the decisions around the session file dialogs without opening one: the request that
 * describes a dialog, and what happens to the path chosen in it. The tests set fields of the
 * shared Wnd record, call the function and inspect the request, the files or Wnd. Message boxes go
 * to the fixture's sink, which records them and returns sink.answer, so a test picks the answer
 * before the call. A successful save or open makes the file current and remembers its folder; a
 * failed save leaves both alone.
 */
#include "core/session_dialogs.h"

#include "core/file_names.h"
#include "core/registry.h"
#include "core/session_file.h"
#include "core/session_settings.h"
#include "platform/private_profile.h"

#include "config_test_support.h"

#include <sys/stat.h>

namespace {

class SessionDialogsTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        BuildFileFilters();
        // Has to follow ConfigTest::SetUp, which replaces Wnd with a fresh record.
        Wnd.nSessionType = 2; // a display session
    }
};

TEST_F(SessionDialogsTest, OpenVariantsTakeTheirTitlesFiltersAndFolders)
{
    // Three folders are set up to compete: the session dialogs must take the user folder, the
    // transfer dialog this one, and the others none.
    SetText(Wnd.szInitialDir, "/work/transfer");
    SetLastFolder("/elsewhere/"); // "/ud" wins over the remembered folder
    Wnd.bUserDirGiven = 1;
    struct Case { unsigned command; const char* title; std::string firstPatterns; bool mustExist; std::string folder; bool box; };
    const Case cases[] = {
        {kOpenSession, "Open Session", "*.dcnf;*.pcnf;*.cnf", true, Wnd.strUserDir, true},
        {kOpenSessionInNewWindow, "Open Session", "*.dcnf;*.pcnf;*.cnf", true, Wnd.strUserDir, true},
        {kPickTransferFile, "Select the PC File", "*", false, "/work/transfer", false},
        {kPickTraceFile, "Select a Session Trace File", "*.trc", true, "", false},
        {kPickAssociatedPrinter, "Select the Associated Printer Session", "*.pcnf", true, "", false},
        {kPickDisplaySession, "Select a Display Session", "*.dcnf;*.cnf", true, "", false},
        {kPickProgram, "Select a Program", ProgramFileFilter.at(0).patterns, true, "", false},
    };
    for (const auto& c : cases) {
        FileDialogRequest r = OpenDialogRequest(c.command);
        EXPECT_EQ(r.title, c.title) << c.command;
        ASSERT_FALSE(r.filters.empty()) << c.command;
        EXPECT_EQ(r.filters[0].patterns, c.firstPatterns) << c.command;
        EXPECT_EQ(r.mustExist, c.mustExist) << c.command;
        EXPECT_EQ(r.folder, c.folder) << c.command;
        EXPECT_EQ(r.autoConnectBox, c.box) << c.command;
        // The suffix follows the session type set in the fixture, not the command, so it is the
        // same even for trace files and programs.
        EXPECT_EQ(r.defaultSuffix, "dcnf");
        EXPECT_FALSE(r.save);
    }
}

TEST_F(SessionDialogsTest, OpenSessionFolderComesFromLastFolderThenTheDefaultFolder)
{
    SetLastFolder("/srv/sessions/");
    EXPECT_EQ(SessionDialogFolder(), "/srv/sessions/");

    // An empty remembered folder counts as none, which sends the lookup on to the default folder.
    SetLastFolder("");
    std::string expected = TrimTrailingSeparators(GetDefaultSessionFolder());
    EXPECT_EQ(SessionDialogFolder(), expected);
    EXPECT_TRUE(DirectoryExists(GetDefaultSessionFolder())); // created on the way
}

TEST_F(SessionDialogsTest, SaveRequestProposesTheCurrentFileExceptForTheWizard)
{
    // Neither the folder nor the file exists; the request is built from the path text alone, split
    // at its last separator into "pay" and "roll.dcnf".
    SetSessionFileName(dir.File("pay/roll.dcnf"));
    FileDialogRequest r = SaveDialogRequest(kSaveSession, false);
    EXPECT_EQ(r.title, "Save Session As");
    EXPECT_EQ(r.folder, dir.File("pay"));
    EXPECT_EQ(r.proposedName, "roll.dcnf");
    EXPECT_EQ(r.defaultSuffix, "dcnf");
    EXPECT_EQ(r.filters[0].patterns, "*.dcnf;*.cnf");
    EXPECT_TRUE(r.shortcutControls);

    // Another session type switches suffix and patterns to pcnf. The current file is still set, so
    // the empty name below is due to the wizard flag.
    Wnd.nSessionType = 0;
    r = SaveDialogRequest(kSaveSession, true);
    EXPECT_EQ(r.title, "Save the New Session");
    EXPECT_EQ(r.proposedName, "");
    EXPECT_EQ(r.defaultSuffix, "pcnf");
    EXPECT_EQ(r.filters[0].patterns, "*.pcnf");

    // An empty string means no current file, and the folder then falls back on the user folder.
    Wnd.szSessionFile[0] = '\0';
    r = SaveDialogRequest(kSaveSession, false);
    EXPECT_EQ(r.folder, TrimTrailingSeparators(Wnd.strUserDir));

    r = SaveDialogRequest(kSavePrintFile, false);
    EXPECT_EQ(r.title, "Select the Print File");
    EXPECT_EQ(r.defaultSuffix, "prn");
    EXPECT_EQ(r.folder, "");
    EXPECT_FALSE(r.shortcutControls);
}

TEST(TrimTrailingSeparators, RemovesAtMostTwoAndKeepsTheRoot)
{
    // "/a/b///" loses two of its three slashes and keeps one. Backslashes count as separators too,
    // and a lone "/" must stay, as it would otherwise turn into an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b///", "/a/b/"}, {"/a/b/", "/a/b"}, {"C:\\x\\\\", "C:\\x"}, {"/", "/"}, {"", ""}};
    for (auto [in, out] : cases)
        EXPECT_EQ(TrimTrailingSeparators(in), out) << in;
}

TEST_F(SessionDialogsTest, ConfirmCreateFileAsksBeforeReplacingAndReportsUnwritableTargets)
{
    std::string fresh = dir.File("fresh.dcnf");
    // A new target is created at once and without a question, which proves that it can be written
    // before the save begins.
    EXPECT_TRUE(ConfirmCreateFile(fresh));
    EXPECT_TRUE(FileExists(fresh));
    EXPECT_TRUE(sink.texts.empty());

    std::string old = dir.Write("old.dcnf", "[Version]\r\nSoftware=Orvane\r\n");
    sink.answer = IDNO;
    EXPECT_FALSE(ConfirmCreateFile(old));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("already exists"), std::string::npos);
    EXPECT_EQ(sink.types[0], unsigned(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)); // No is the default
    sink.answer = IDYES;
    // Agreeing does not empty the file. The old content has to survive until the save, so that a
    // later failure loses nothing.
    EXPECT_TRUE(ConfirmCreateFile(old));
    EXPECT_EQ(dir.Read("old.dcnf"), "[Version]\r\nSoftware=Orvane\r\n"); // kept until the save

    Wnd.bHllapiMode = 1; // silent: replaced without a question
    sink.texts.clear();
    EXPECT_TRUE(ConfirmCreateFile(old));
    EXPECT_TRUE(sink.texts.empty());
    Wnd.bHllapiMode = 0;

    // A path below a regular file cannot be created by any user, so this case does not depend on
    // the rights the tests run with.
    dir.Write("blocker", "a file, so nothing can be made below it");
    sink.texts.clear();
    EXPECT_FALSE(ConfirmCreateFile(dir.File("blocker/x.dcnf")));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("could not be created"), std::string::npos);

    ::chmod(old.c_str(), 0444); // marked read-only: refused even for the superuser
    // The sink still answers yes, so the call gets past the replace question and reaches the
    // refusal.
    sink.texts.clear();
    EXPECT_FALSE(ConfirmCreateFile(old));
    ASSERT_EQ(sink.texts.size(), 2u); // the replace question, then the refusal
    EXPECT_NE(sink.texts[1].find("could not be created"), std::string::npos);
    ::chmod(old.c_str(), 0644);
}

TEST_F(SessionDialogsTest, FailedSaveAsKeepsTheCurrentFileAndTheModifiedMark)
{
    ApplySessionSettingDefaults(Wnd);
    std::string current = dir.Write("current.dcnf", "[Version]\r\nSoftware=Orvane\r\n");
    SetSessionFileName(current);
    SetLastFolder("/remembered/");
    Wnd.bModified = 1;
    // The target lies in a different folder from both the current file and the remembered one, so
    // a wrong update of either would be visible.
    std::filesystem::create_directory(dir.File("other"));
    std::string target = dir.Write("other/locked.dcnf", "[Keep]\r\nA=1\r\n");
    ::chmod(target.c_str(), 0444);
    EXPECT_FALSE(SaveAsChosen(target, false));
    ::chmod(target.c_str(), 0644);
    // The locked target must keep its old bytes: a failed save may not leave it emptied or half
    // written.
    EXPECT_EQ(dir.Read("other/locked.dcnf"), "[Keep]\r\nA=1\r\n");
    EXPECT_STREQ(Wnd.szSessionFile, current.c_str());
    EXPECT_STREQ(Wnd.szSessionTitle, "current.dcnf");
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_NE(Shown().find("could not be saved"), std::string::npos);
    ASSERT_TRUE(GetLastFolder()); // only a save that was made moves the remembered folder
    EXPECT_EQ(Wnd.strSessionDir, "/remembered/");
}

TEST_F(SessionDialogsTest, SaveAsWritesOnlyCurrentKeysMakesTheFileCurrentAndRemembersTheFolder)
{
    ApplySessionSettingDefaults(Wnd);
    SetText(Wnd.szHostName, "new.host");
    Wnd.bModified = 1;
    // Holds a section and a key that the new session does not write. Both must vanish, which shows
    // that the save replaces the content and does not merge into it.
    std::string path = dir.Write("target.dcnf", "[Stale]\r\nOld=1\r\n[Connection]\r\nLUName=GONE\r\n");
    ASSERT_TRUE(SaveAsChosen(path, false));
    std::string text = dir.Read("target.dcnf");
    EXPECT_EQ(text.find("[Stale]"), std::string::npos);
    EXPECT_EQ(text.find("LUName"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileString("Connection", "HostName", "", path), "new.host");
    EXPECT_STREQ(Wnd.szSessionFile, path.c_str());
    EXPECT_STREQ(Wnd.szSessionTitle, "target.dcnf");
    EXPECT_EQ(Wnd.bModified, 0);
    ASSERT_TRUE(GetLastFolder());
    // The folder is remembered with its trailing slash, unlike the folders in dialog requests.
    EXPECT_EQ(Wnd.strSessionDir, dir.path().string() + "/");
}

TEST_F(SessionDialogsTest, ChosenSessionBecomesCurrentWithoutStartAndLongPathsAreRefused)
{
    char out[260] = {};
    std::string path = dir.File("chosen.dcnf");
    // The file is only named, never created, so choosing a session does not require that it
    // exists. The false at the end keeps the session from being started.
    ASSERT_TRUE(OpenDialogChosen(kOpenSession, path, out, false));
    EXPECT_STREQ(out, path.c_str());
    EXPECT_STREQ(Wnd.szSessionFile, path.c_str());
    ASSERT_TRUE(GetLastFolder());
    EXPECT_EQ(Wnd.strSessionDir, dir.path().string() + "/");

    // The path has 1 + 300 + 5 = 306 characters, more than the 260 the buffer can take.
    std::string tooLong = "/" + std::string(300, 'x') + ".dcnf";
    EXPECT_FALSE(OpenDialogChosen(kPickDisplaySession, tooLong, out, false));
    // The refused path must leave the buffer as it was, still holding the earlier choice, and not
    // a shortened copy.
    EXPECT_STREQ(out, path.c_str());
    EXPECT_NE(Shown().find("too long"), std::string::npos);
}

} // namespace
