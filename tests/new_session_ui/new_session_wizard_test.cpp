/*
 * Walks through the new session wizard as a user would, up to the summary and Save As, and checks
 * the file that is written. Wnd is filled with the data of a running session before each fixture
 * test, and most runs end by proving that the wizard left that session alone. Dialogs are driven
 * by OnOpen callbacks registered before the blocking call, and a callback may register the next
 * one for the dialog that follows. The last tests cover the start-up: which dialogs are offered
 * and in what order, what counts as a first run, and a cancelled wizard.
 */
#include "dialogs/ui/new_session_wizard.h"

#include "../support/help_popup.h"
#include "../support/on_modal_open.h"
#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"
#include "core/file_filters.h"
#include "core/registry.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/startup_parts.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "platform/private_profile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWizard>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Throws for any other dialog, so that a test stops there instead of going on with a null wizard.
QWizard& AsWizard(QDialog& d)
{
    auto* w = qobject_cast<QWizard*>(&d);
    if (!w)
        throw std::runtime_error("not the wizard");
    return *w;
}

// Clicks the real button, so the page's own checks run; a page that refuses its input keeps the
// wizard where it is.
void Press(QWizard& w, QWizard::WizardButton which) { w.button(which)->click(); }

// The session kind's button (1020 display, 1021 printer) and the transport's (1002 SNA,
// 1003 TN3270), each with Next.
void ChooseKindAndTransport(QWizard& w, unsigned kind, unsigned transport)
{
    // Expects the wizard on its first page and leaves it on the settings page of the chosen
    // transport, id 2 for TN3270 or 3 for SNA.
    Ctl<QRadioButton>(w, kind).click();
    Press(w, QWizard::NextButton);
    Ctl<QRadioButton>(w, transport).click();
    Press(w, QWizard::NextButton);
}

// The summary's OK, then the file name typed into Save As and accepted.
void SummaryThenSaveAs(const std::string& path)
{
    // The path is captured by value because the callbacks run after this function has returned.
    OnOpen([path](QDialog& summary) {
        // Read as a property, so the test need not know which kind of text widget shows the
        // summary.
        EXPECT_FALSE(Ctl<QWidget>(summary, 1022).property("plainText").toString().isEmpty());
        Ctl<QPushButton>(summary, 1).click();
        // Registered after the click on OK: Save As opens once the summary has closed, not within
        // the click.
        OnOpen([path](QDialog& save) {
            auto& dialog = dynamic_cast<SessionFileDialog&>(save);
            dialog.selectFile(QString::fromStdString(path));
            dialog.accept();
        });
    });
}

// Holds a running session in Wnd together with two snapshots of it, the fields in saved and the
// translation table in before. ExpectRunningUnchanged compares both with the present state.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        BuildFileFilters();
        ::setenv("HOME", dir.File("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        ::setenv("ORVANE_MACHINE_CONFIG", dir.File("machine").c_str(), 1);
        // Wnd is global, so it is reset to keep values of an earlier test out of this one.
        Wnd = CWndData{};
        Wnd.nSessionType = 2;
        Wnd.nConnection = 1;
        Wnd.nHostCodePageID = 10012;
        SelectCodePage(10012);
        Wnd.bResponses = 1;
        // Set against the page default, which is no. A new file that took this over from the
        // running session would say True and fail the test.
        Wnd.bExitOnDisconnect = 1;
        Wnd.bAssociatedPrinterDefined = 1;
        SetText(Wnd.szAssociatedPrinter, dir.File("Printer.pcnf"));
        SetText(Wnd.szHostName, "running.example");
        Wnd.nPortNumber = 23;
        SetText(Wnd.szSessionFile, dir.File("Running.dcnf"));
        SetText(Wnd.szSessionTitle, "Running.dcnf");
        Wnd.strUserDir = dir.path().string() + "/";
        // Copied after SelectCodePage, so it holds the table of the running session's code page; a
        // page switch left behind by the wizard would show up as a difference.
        std::memcpy(before, &Wnd.PcToHost, sizeof before);
        // Must stay the last step, since a field set after it would later look like a change made
        // by the wizard.
        saved = CopyOf(Wnd);
    }
    void TearDown() override
    {
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "ORVANE_MACHINE_CONFIG"})
            ::unsetenv(v);
    }
    struct Running {
        std::string host, file, title, printer;
        int type, connection, codePage, responses, exitOnDisconnect, modified;
    };
    // The values are listed in the order of Running's fields, strings first and then the numbers;
    // a new field has to be added at the same place in both. The strings are copies, so the
    // snapshot does not follow later changes to Wnd.
    static Running CopyOf(const CWndData& w)
    {
        return {w.szHostName, w.szSessionFile, w.szSessionTitle, w.szAssociatedPrinter, w.nSessionType,
                w.nConnection, w.nHostCodePageID, w.bResponses, w.bExitOnDisconnect, w.bModified};
    }
    // Compares field by field so that a failure points at the value that changed.
    void ExpectRunningUnchanged()
    {
        const Running now = CopyOf(Wnd);
        EXPECT_EQ(now.host, saved.host);
        EXPECT_EQ(now.file, saved.file);
        EXPECT_EQ(now.title, saved.title);
        EXPECT_EQ(now.printer, saved.printer);
        EXPECT_EQ(now.type, saved.type);
        EXPECT_EQ(now.connection, saved.connection);
        EXPECT_EQ(now.codePage, saved.codePage);
        EXPECT_EQ(now.responses, saved.responses);
        EXPECT_EQ(now.exitOnDisconnect, saved.exitOnDisconnect);
        EXPECT_EQ(now.modified, saved.modified);
        // This flag is not part of Running and is expected to be 1 as in SetUp, so a test that
        // clears it cannot use this check.
        EXPECT_EQ(Wnd.bAssociatedPrinterDefined, 1);
        EXPECT_EQ(std::memcmp(before, &Wnd.PcToHost, sizeof before), 0);
    }
    std::string Key(const std::string& path, const char* section, const char* key)
    {
        // The fallback differs from the values the tests expect, so an absent key or file fails
        // the comparison instead of passing as an empty text.
        return GetPrivateProfileString(section, key, "missing", path);
    }
    bool NoSessionFileWritten()
    {
        // Looks at the top level of the folder alone. SetUp just names Running.dcnf and
        // Printer.pcnf without creating them, so a session file found here was written by the
        // wizard.
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() == ".dcnf" || e.path().extension() == ".pcnf")
                return false;
        return true;
    }

    TempDir dir;
    Running saved;
    unsigned char before[256];
};

TEST_F(WizardTest, DefaultsWithHostNameHWriteTheNewFileAndLeaveTheRunningSession)
{
    const std::string path = dir.File("New.dcnf");
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        EXPECT_EQ(w.windowTitle(), "Create a new session");
        EXPECT_TRUE(Ctl<QRadioButton>(w, 1020).isChecked()); // display
        Press(w, QWizard::NextButton);
        EXPECT_TRUE(Ctl<QRadioButton>(w, 1003).isChecked()); // TN3270
        Press(w, QWizard::NextButton);
        // The tests tell the pages by id: 0 is the session type, 1 the connection type, 2 the
        // TN3270 settings, 3 the SNA settings and 5 exit on disconnect.
        ASSERT_EQ(w.currentId(), 2);
        Ctl<QLineEdit>(w, 1410).setText("h");
        Press(w, QWizard::NextButton);
        // Looked up in the current page and not in the whole wizard, because the auto connect and
        // exit on disconnect pages both use the ids 1007 and 1008.
        EXPECT_TRUE(Ctl<QRadioButton>(*w.currentPage(), 1008).isChecked()); // auto connect yes
        Press(w, QWizard::NextButton);
        EXPECT_TRUE(Ctl<QRadioButton>(*w.currentPage(), 1007).isChecked()); // exit on disconnect no
        // Checked before Finish as well: the answers given so far must be kept apart from Wnd.
        ExpectRunningUnchanged();
        Press(w, QWizard::FinishButton);
        // The summary appears after the wizard has closed, so its callback can still be registered
        // after the click on Finish.
        SummaryThenSaveAs(path);
    });
    const auto created = CreateNewSession(nullptr);
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, path);
    EXPECT_EQ(Key(path, "Connection", "SessionType"), "Display");
    EXPECT_EQ(Key(path, "Connection", "Connection"), "TN3270");
    EXPECT_EQ(Key(path, "Connection", "HostName"), "h");
    EXPECT_EQ(Key(path, "Connection", "AutoConnect"), "True");
    EXPECT_EQ(Key(path, "General", "ExitOnDisconnect"), "False");
    EXPECT_EQ(Key(path, "Connection", "HostCodePageID"), "10012"); // the page starts from the running one
    ExpectRunningUnchanged();
    // its shortcut, in the default location
    EXPECT_TRUE(std::filesystem::exists(dir.File("data") + "/applications/Orvane_Sessions-orvane-New.desktop"));
}

TEST_F(WizardTest, APrinterSessionOffersOnlyThePrinterModelAndSavesAPcnf)
{
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        Ctl<QRadioButton>(w, 1021).click();
        Press(w, QWizard::NextButton);
        // Passes the connection page with its default, so this is a TN3270 printer session.
        Press(w, QWizard::NextButton);
        auto& models = Ctl<QComboBox>(*w.currentPage(), 1411);
        ASSERT_EQ(models.count(), 1);
        EXPECT_EQ(models.currentText(), "IBM-3287-1");
        EXPECT_FALSE(Ctl<QWidget>(*w.currentPage(), 5246).isVisible());
        Press(w, QWizard::NextButton);
        Press(w, QWizard::NextButton);
        Press(w, QWizard::FinishButton);
        // The name is typed without an extension; .pcnf is expected from the session type.
        SummaryThenSaveAs(dir.File("Printer1"));
    });
    const auto created = CreateNewSession(nullptr);
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, dir.File("Printer1.pcnf"));
    EXPECT_EQ(Key(*created, "Connection", "SessionType"), "Printer");
    EXPECT_EQ(Key(*created, "Connection", "ModelName"), "IBM-3287-1");
    // The running session has an associated printer, but the new printer session must not take it
    // over.
    EXPECT_EQ(Key(*created, "Connection", "AssociatedPrinterDefined"), "False");
    ExpectRunningUnchanged();
}

TEST_F(WizardTest, CancelAtAnyStepWritesNothing)
{
    // the number of Next presses before Cancel; 6 cancels the summary, 7 Save As
    for (int step = 0; step <= 7; ++step) {
        OnOpen([step](QDialog& d) {
            QWizard& w = AsWizard(d);
            // Four presses lead from the first page to the last, so the steps from 4 up all stand
            // on the last page.
            for (int i = 0; i < std::min(step, 4); ++i)
                Press(w, QWizard::NextButton);
            // Steps 0 to 4 cancel inside the wizard after that many presses. The others press
            // Finish: 5 and 6 both cancel the summary, and 7 accepts it and rejects Save As.
            if (step < 5) {
                Press(w, QWizard::CancelButton);
                return;
            }
            Press(w, QWizard::FinishButton);
            // The step is captured by value, since this callback runs after the outer one has
            // returned.
            OnOpen([step](QDialog& summary) {
                if (step == 5 || step == 6) {
                    Ctl<QPushButton>(summary, 2).click();
                    return;
                }
                Ctl<QPushButton>(summary, 1).click();
                OnOpen([](QDialog& save) { save.reject(); });
            });
        });
        EXPECT_FALSE(CreateNewSession(nullptr)) << step;
        EXPECT_TRUE(NoSessionFileWritten()) << step;
        ExpectRunningUnchanged();
    }
}

TEST_F(WizardTest, BackFollowsTheFlowAndAnswersSurviveBackAndNext)
{
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        ChooseKindAndTransport(w, 1021, 1002); // printer, SNA
        EXPECT_EQ(w.currentId(), 3);
        EXPECT_FALSE(Ctl<QComboBox>(*w.currentPage(), 5177).isVisible()); // no SNA printer model
        Press(w, QWizard::BackButton);
        EXPECT_EQ(w.currentId(), 0); // a printer's SNA page goes back to the session type
        Ctl<QRadioButton>(w, 1020).click(); // display
        Press(w, QWizard::NextButton);
        Ctl<QRadioButton>(w, 1003).click(); // TN3270
        Press(w, QWizard::NextButton);
        // Typed after the user has changed both the session type and the transport, so the text
        // must survive on a page first reached by a changed route.
        Ctl<QLineEdit>(*w.currentPage(), 1410).setText("kept.example");
        Press(w, QWizard::BackButton);
        EXPECT_EQ(w.currentId(), 1);
        Press(w, QWizard::NextButton);
        EXPECT_EQ(Ctl<QLineEdit>(*w.currentPage(), 1410).text(), "kept.example");
        Press(w, QWizard::NextButton);
        // From the page after the settings, Back has to return to the TN3270 page, although the
        // SNA page was visited earlier in the same run.
        Press(w, QWizard::BackButton);
        EXPECT_EQ(w.currentId(), 2);
        Press(w, QWizard::CancelButton);
    });
    EXPECT_FALSE(CreateNewSession(nullptr));
    ExpectRunningUnchanged();
}

TEST_F(WizardTest, ThePagesRefuseAPortOutsideTheRange)
{
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        Press(w, QWizard::NextButton);
        Press(w, QWizard::NextButton);
        // One more than 65535, the highest port.
        Ctl<QLineEdit>(*w.currentPage(), 1413).setText("65536");
        Press(w, QWizard::NextButton);
        EXPECT_EQ(w.currentId(), 2);
        // Back checks the page too. If it let the wizard leave, a refused port could stay behind
        // on a page that is no longer shown.
        Press(w, QWizard::BackButton);
        EXPECT_EQ(w.currentId(), 2) << "Back with a refused port";
        Ctl<QLineEdit>(*w.currentPage(), 1413).setText("992");
        Press(w, QWizard::BackButton);
        EXPECT_EQ(w.currentId(), 1);
        Press(w, QWizard::NextButton);
        EXPECT_EQ(Ctl<QLineEdit>(*w.currentPage(), 1413).text(), "992") << "kept by Back";
        Press(w, QWizard::CancelButton);
    });
    EXPECT_FALSE(CreateNewSession(nullptr));
}

// F1 shows a control's help on the SNA page, whose controls all have texts, and nowhere on
// the TN3270 page; the pages have no right-click help.
TEST_F(WizardTest, F1ShowsHelpOnTheSnaPageOnly)
{
    // Filled while the wizard is open and compared after it has closed, so it is declared outside
    // the callback.
    std::vector<unsigned> missing;
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        Press(w, QWizard::NextButton);
        Press(w, QWizard::NextButton);
        ASSERT_EQ(w.currentId(), 2);
        EXPECT_FALSE(F1ShowsHelp(Ctl<QWidget>(*w.currentPage(), 1410))) << "TN3270 page";
        // Control 5072 exists on both settings pages and has help on just one of them, so the
        // lookup has to go through the current page.
        EXPECT_FALSE(F1ShowsHelp(Ctl<QWidget>(*w.currentPage(), 5072))) << "TN3270 page";
        Press(w, QWizard::BackButton);
        Ctl<QRadioButton>(w, 1002).click(); // SNA
        Press(w, QWizard::NextButton);
        ASSERT_EQ(w.currentId(), 3);
        // The empty list means no exceptions: every control found on this page needs a text.
        missing = ControlsWithoutHelp(*w.currentPage(), {});
        EXPECT_TRUE(F1ShowsHelp(Ctl<QWidget>(*w.currentPage(), 5072))) << "SNA page";
        EXPECT_TRUE(F1ShowsHelp(Ctl<QWidget>(*w.currentPage(), 1430))) << "SNA page";
        EXPECT_FALSE(RightClickShowsHelp(Ctl<QWidget>(*w.currentPage(), 1417))) << "SNA page";
        Press(w, QWizard::CancelButton);
    });
    EXPECT_FALSE(CreateNewSession(nullptr));
    EXPECT_EQ(missing, std::vector<unsigned>()) << "SNA page controls without a help text";
}

// A choice made on a page survives Back and Next, as the page's own state.
TEST_F(WizardTest, AChoiceSurvivesBackAndNext)
{
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        Press(w, QWizard::NextButton);
        // SNA is not the default, so a page that is reset when it is entered again would fail the
        // check below.
        Ctl<QRadioButton>(w, 1002).click(); // SNA
        Press(w, QWizard::BackButton);
        Press(w, QWizard::NextButton);
        EXPECT_TRUE(Ctl<QRadioButton>(w, 1002).isChecked()) << "connection type";
        Press(w, QWizard::NextButton);
        EXPECT_EQ(w.currentId(), 3);
        Press(w, QWizard::NextButton);
        Press(w, QWizard::NextButton);
        ASSERT_EQ(w.currentId(), 5);
        Ctl<QRadioButton>(*w.currentPage(), 1008).click(); // exit on disconnect: yes
        Press(w, QWizard::BackButton);
        Press(w, QWizard::NextButton);
        EXPECT_TRUE(Ctl<QRadioButton>(*w.currentPage(), 1008).isChecked()) << "exit on disconnect";
        Press(w, QWizard::CancelButton);
    });
    EXPECT_FALSE(CreateNewSession(nullptr));
}

// A second run starts from the page defaults, whatever the first run answered.
TEST_F(WizardTest, ASecondRunStartsFromThePageDefaults)
{
    // The first run answers each of the four questions against its default: printer, SNA, no auto
    // connect, exit on disconnect. Anything carried over would show in the second run.
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        ChooseKindAndTransport(w, 1021, 1002); // printer, SNA
        Press(w, QWizard::NextButton);
        Ctl<QRadioButton>(*w.currentPage(), 1007).click(); // auto connect: no
        Press(w, QWizard::NextButton);
        Ctl<QRadioButton>(*w.currentPage(), 1008).click(); // exit on disconnect: yes
        Press(w, QWizard::FinishButton);
        // Cancelled at the summary and not in the wizard, so the answers have already gone past
        // Finish when the run ends.
        OnOpen([](QDialog& summary) { Ctl<QPushButton>(summary, 2).click(); });
    });
    EXPECT_FALSE(CreateNewSession(nullptr));
    OnOpen([&](QDialog& d) {
        QWizard& w = AsWizard(d);
        EXPECT_TRUE(Ctl<QRadioButton>(w, 1020).isChecked()) << "display";
        Press(w, QWizard::NextButton);
        EXPECT_TRUE(Ctl<QRadioButton>(w, 1003).isChecked()) << "TN3270";
        Press(w, QWizard::NextButton);
        Press(w, QWizard::NextButton);
        EXPECT_TRUE(Ctl<QRadioButton>(*w.currentPage(), 1008).isChecked()) << "auto connect yes";
        Press(w, QWizard::NextButton);
        EXPECT_TRUE(Ctl<QRadioButton>(*w.currentPage(), 1007).isChecked()) << "exit on disconnect no";
        Press(w, QWizard::CancelButton);
    });
    EXPECT_FALSE(CreateNewSession(nullptr));
}

// Back and Next over the SNA page keep its four models; on either settings page the printer
// file is enabled exactly while its check box is set, the other page never visited.
TEST_F(WizardTest, SettingsPagesKeepFourModelsAndEnableThePrinterFileByItsCheck)
{
    for (const unsigned connectionButton : {1002u, 1003u}) {
        // Makes the check box start unset for both pages, whatever SetUp stored.
        Wnd.bAssociatedPrinterDefined = 0;
        OnOpen([&](QDialog& d) {
            QWizard& w = AsWizard(d);
            Press(w, QWizard::NextButton);
            Ctl<QRadioButton>(w, connectionButton).click();
            // Each round enters the settings page, goes one page further and comes back to the
            // connection page, ready for the next round.
            for (int visit = 0; visit < 3; ++visit) {
                Press(w, QWizard::NextButton);
                Press(w, QWizard::NextButton);
                Press(w, QWizard::BackButton);
                Press(w, QWizard::BackButton);
            }
            Press(w, QWizard::NextButton);
            QWidget& page = *w.currentPage();
            // With the Next after the loop the page has been entered four times that way. If its
            // models were added at each entry, the list would hold 16 instead of 4.
            EXPECT_EQ(Ctl<QComboBox>(page, connectionButton == 1002 ? 5177 : 1411).count(), 4) << connectionButton;
            auto& check = Ctl<QCheckBox>(page, 5246);
            EXPECT_FALSE(check.isChecked());
            // The first pass sees the box unset and the controls disabled; the click then sets it,
            // and the second pass sees them enabled.
            for (int click = 0; click < 2; ++click) {
                for (unsigned id : {5163u, 5164u, 5062u})
                    EXPECT_EQ(Ctl<QWidget>(page, id).isEnabled(), check.isChecked()) << connectionButton << " " << id;
                check.click();
            }
            Press(w, QWizard::CancelButton);
        });
        EXPECT_FALSE(CreateNewSession(nullptr));
    }
}

// One start-up situation: what each dialog would answer, and the dialogs that should appear as a
// result.
struct OfferCase {
    const char* what;
    bool firstRun, firstRunOk, fileChosen, disabled, yes;
    const char* shown; // the dialogs in order: F first run, O open, Q question, W wizard
};

TEST(StartupOffer, FakeDialogsShowTheOfferedWay)
{
    // The rows follow the flow. An accepted first run goes straight to the wizard; a declined one
    // falls back to the open dialog. The question comes when no file was chosen, unless the policy
    // forbids new sessions: the last row would answer yes but is not asked.
    const OfferCase cases[] = {
        {"first run accepted", true, true, false, false, false, "FW"},
        {"first run declined, file chosen", true, false, true, false, false, "FO"},
        {"nothing chosen, yes", false, false, false, false, true, "OQW"},
        {"nothing chosen, no", false, false, false, false, false, "OQ"},
        {"policy forbids new sessions", false, false, false, true, true, "O"},
    };
    for (const auto& c : cases) {
        // Each fake adds its letter when called, so one comparison covers which dialogs ran, how
        // often and in what order.
        std::string shown;
        StartupOffer offer;
        offer.firstRun = c.firstRun;
        offer.newSessionDisabled = c.disabled;
        offer.runFirstRunDialog = [&] { shown += 'F'; return c.firstRunOk; };
        offer.openSession = [&] { shown += 'O'; return c.fileChosen; };
        offer.askNewSession = [&] { shown += 'Q'; return c.yes; };
        offer.newSession = [&] { shown += 'W'; return true; };
        OfferSessionAtStartup(offer);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

// The first run, as the start-up's second phase sees it: "FirstTime" still non-zero after
// the start-up's write of 0 (which a store that cannot be replaced keeps), and no session
// file of the sessions prefix in the user folder.
TEST_F(WizardTest, TheFirstRunNeedsFirstTimeStillSetAndNoSessionFileOfThePrefix)
{
    // Each row states how FirstTime was left and which file lies in the user folder. The two
    // conditions must hold together: Host.dcnf lacks the prefix and does not prevent a first run,
    // while an old .cnf file with the prefix does.
    struct Case {
        const char* what;
        bool set, clearedAtStart;
        const char* file; // in the user folder
        bool firstRun;
    };
    const Case cases[] = {
        {"set, an empty folder", true, false, nullptr, true},
        {"written as 0 by the start-up", true, true, nullptr, false},
        {"never set", false, false, nullptr, false},
        {"a display file of the prefix", true, false, "Orvane Sessions Host.dcnf", false},
        {"a printer file of the prefix", true, false, "Orvane Sessions Host.pcnf", false},
        {"an old file of the prefix", true, false, "Orvane Sessions.cnf", false},
        {"another session file", true, false, "Host.dcnf", true},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so the file of one row cannot affect the next.
        TempDir user;
        Wnd.strUserDir = user.path().string() + "/";
        if (c.file)
            user.Write(c.file, "");
        // Clears what the previous row stored. Without this the row that never sets FirstTime
        // would not start from an absent value.
        std::filesystem::remove_all(dir.File("machine"));
        if (c.set)
            WriteRegistryDword(RegRoot::Machine, kParametersKey, "FirstTime", 1);
        // Has to follow the write of 1, since it plays the start-up's own write of 0 over it.
        if (c.clearedAtStart)
            SetFirstTime();
        EXPECT_EQ(StartupIsFirstRun(), c.firstRun) << c.what;
    }
}

TEST_F(WizardTest, StartupWizardCancelledGivesNoFile)
{
    OnOpen([](QDialog& d) { AsWizard(d).reject(); });
    // Starts with a known text to show that a cancelled wizard returns false and leaves the
    // caller's path as it was.
    std::string path = "unchanged";
    EXPECT_FALSE(StartupCreateNewSession(path));
    EXPECT_EQ(path, "unchanged");
}

} // namespace
