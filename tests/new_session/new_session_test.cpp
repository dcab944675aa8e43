/*
 * Checks the new-session wizard from its page order to the file it writes. The answers start from
 * the running connection, decide which page comes next or before, and are shown as a summary.
 * BuildNewSessionRecord then combines them with the running record into a separate one, which
 * WriteNewSessionRecord saves. Answers and records number the session type differently: a display
 * is 0 in the answers and 2 in a record, a printer 1 and 0.
 */
#include "dialogs/new_session.h"

#include "core/session_file.h"
#include "core/wnd_data.h"
#include "platform/private_profile.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

NewSessionAnswers Answers(int type, int connection)
{
    NewSessionAnswers a;
    a.sessionType = type;
    a.connection = connection;
    return a;
}

// The connection type chooses between the TN and the SNA page, and both lead on to AutoConnect.
// Going back from the SNA page depends on the session type too: a display returns to the
// connection type, a printer to the session type. A result of -1 means that there is no page in
// that direction.
TEST(WizardPages, NextAndBackFollowTheChoices)
{
    struct Case {
        int type, connection, page, next, back;
    } cases[] = {
        {0, 1, kPageSessionType, kPageConnectionType, -1},
        {0, 1, kPageConnectionType, kPageTnSettings, kPageSessionType},
        {0, 0, kPageConnectionType, kPageSnaSettings, kPageSessionType},
        {0, 1, kPageTnSettings, kPageAutoConnect, kPageConnectionType},
        {1, 1, kPageTnSettings, kPageAutoConnect, kPageConnectionType},
        {0, 0, kPageSnaSettings, kPageAutoConnect, kPageConnectionType},
        {1, 0, kPageSnaSettings, kPageAutoConnect, kPageSessionType},
        {0, 1, kPageAutoConnect, kPageExitOnDisconnect, kPageTnSettings},
        {0, 0, kPageAutoConnect, kPageExitOnDisconnect, kPageSnaSettings},
        {1, 0, kPageExitOnDisconnect, -1, kPageAutoConnect},
    };
    for (const auto& c : cases) {
        const NewSessionAnswers a = Answers(c.type, c.connection);
        EXPECT_EQ(NextWizardPage(c.page, a), c.next) << c.type << c.connection << c.page;
        EXPECT_EQ(PreviousWizardPage(c.page, a), c.back) << c.type << c.connection << c.page;
    }
}

// The ids come in pairs of heading and answer. The last two groups share the answers 61308 for yes
// and 61307 for no, so a session that does not connect by itself but exits on disconnect ends its
// groups with 61307 and 61308.
TEST(WizardSummary, FourGroupsOfHeadingAndAnswer)
{
    NewSessionAnswers a = Answers(1, 0);
    a.autoConnect = false;
    a.exitOnDisconnect = true;
    EXPECT_EQ(SummaryStringIds(a),
              (std::vector<unsigned>{61300, 61302, 61303, 61304, 61306, 61307, 61309, 61308}));
    EXPECT_EQ(SummaryStringIds(Answers(0, 1)),
              (std::vector<unsigned>{61300, 61301, 61303, 61305, 61306, 61308, 61309, 61307}));
    // The lookup returns the id itself with a semicolon, which makes the layout visible: a blank
    // line between groups and none after the last.
    const std::string text = SummaryText(a, [](unsigned id) { return std::to_string(id) + ";"; });
    EXPECT_EQ(text, "61300;61302;\r\n\r\n61303;61304;\r\n\r\n61306;61307;\r\n\r\n61309;61308;");
}

// A running connection other than 0 becomes TN, as the value 2 shows. The two yes-or-no answers
// begin with the page's defaults.
TEST(InitialAnswers, StartFromThePageDefaultsAndTheRunningConnection)
{
    CWndData running;
    running.nConnection = 2; // playback counts as not SNA
    SetText(running.szHostName, "old.example");
    const NewSessionAnswers a = InitialAnswers(running);
    EXPECT_EQ(a.sessionType, 0);
    EXPECT_EQ(a.connection, 1);
    EXPECT_TRUE(a.autoConnect);
    EXPECT_FALSE(a.exitOnDisconnect);
    EXPECT_EQ(a.tn.hostName, "old.example");
    running.nConnection = 0;
    EXPECT_EQ(InitialAnswers(running).connection, 0);
}

class NewSessionRecord : public ::testing::Test {
protected:
    TempDir dir;
    CWndData running;
    // Several values differ from what a new session should have, such as the exit flag and the
    // associated printer, so that one copied over by mistake shows up in the tests.
    void SetUp() override
    {
        running.nSessionType = 2;
        running.nConnection = 1;
        running.nHostCodePageID = 10012;
        running.bResponses = 1;
        running.bExitOnDisconnect = 1;
        running.bAssociatedPrinterDefined = 1;
        SetText(running.szAssociatedPrinter, "/p/Printer.pcnf");
        SetText(running.szHostName, "running.example");
        running.strUserDir = dir.path().string() + "/";
    }
    // A key that is not in the file reads as "missing", which lets a test tell an absent key from
    // an empty one.
    std::string Key(const std::string& path, const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "missing", path);
    }
};

// The running session exits on disconnect, yet the new file must say False, because the wizard's
// answer wins.
TEST_F(NewSessionRecord, DefaultsWithHostNameGiveTheNewFilesKeys)
{
    NewSessionAnswers a = InitialAnswers(running);
    a.tn.hostName = "h";
    auto record = BuildNewSessionRecord(a, running);
    const std::string path = dir.File("New.dcnf");
    ASSERT_TRUE(WriteNewSessionRecord(*record, path));
    EXPECT_EQ(Key(path, "Connection", "SessionType"), "Display");
    EXPECT_EQ(Key(path, "Connection", "Connection"), "TN3270");
    EXPECT_EQ(Key(path, "Connection", "HostName"), "h");
    EXPECT_EQ(Key(path, "Connection", "AutoConnect"), "True");
    EXPECT_EQ(Key(path, "General", "ExitOnDisconnect"), "False");
    // the running record is only read
    EXPECT_STREQ(running.szHostName, "running.example");
    EXPECT_EQ(running.bExitOnDisconnect, 1);
    EXPECT_EQ(running.nHostCodePageID, 10012);
}

// The same answers are built twice, first over SNA and then over TN. The first record has no
// model, the second gets the printer model. The running session's associated printer must not
// reach the SNA record or the saved TN file.
TEST_F(NewSessionRecord, PrinterSessionOverSnaHasOnlyPrinterSettings)
{
    NewSessionAnswers a = InitialAnswers(running);
    a.sessionType = 1;
    a.connection = 0;
    a.sna.luName = "PRTLU";
    auto record = BuildNewSessionRecord(a, running);
    EXPECT_EQ(record->nSessionType, 0);
    EXPECT_EQ(record->nConnection, 0);
    EXPECT_STREQ(record->szModelName, "");
    EXPECT_STREQ(record->szLUName, "PRTLU");
    EXPECT_EQ(record->bAssociatedPrinterDefined, 0);

    a.connection = 1;
    record = BuildNewSessionRecord(a, running);
    EXPECT_STREQ(record->szModelName, "IBM-3287-1");
    const std::string path = dir.File("P.pcnf");
    ASSERT_TRUE(WriteNewSessionRecord(*record, path));
    EXPECT_EQ(Key(path, "Connection", "SessionType"), "Printer");
    // The key must be absent altogether, not just written without a value.
    EXPECT_EQ(Key(path, "Connection", "AssociatedPrinter"), "missing");
}

} // namespace
