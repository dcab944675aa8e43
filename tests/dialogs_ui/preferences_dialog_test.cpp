/*
 * Drives the preferences dialog through its numbered controls and checks what a confirmed or
 * cancelled run leaves in the global Wnd and in the user registry. RunPreferencesDialog blocks
 * until the dialog closes, so a test first hands OnOpen a callback, which works the controls and
 * closes the dialog from inside that call. Its return value tells OK from cancel, and the lasting
 * effects are checked after it returns. Checks inside the callback cover live previews and the
 * state of the controls.
 */
#include "dialogs/ui/preferences_dialog.h"

#include "../support/help_popup.h"
#include "../support/on_modal_open.h"
#include "../support/temp_dir.h"
#include "../support/timer_ui_sink.h"
#include "../terminal_ui/frame_fixture.h"
#include "core/helpers.h"
#include "core/registry.h"
#include "core/wnd_data.h"
#include "dialogs/preferences_rules.h"
#include "dialogs/ui/dialog_controls.h"
#include "host/presentation_space.h"
#include "terminal/commands.h"
#include "terminal/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The dialog over a main frame, with a registry of its own.
class PreferencesTest : public FrameTest {
protected:
    // Both variables are set before the base SetUp, so that a frame set up there already finds its
    // configuration inside the temporary directory.
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", m_dir.File("user").c_str(), 1);
        // A regular file cannot have children, so the path blocker/machine can be neither opened
        // nor created, and no machine-wide setting reaches a test.
        m_dir.Write("blocker", "no folder below a file");
        ::setenv("ORVANE_MACHINE_CONFIG", m_dir.File("blocker/machine").c_str(), 1);
        FrameTest::SetUp();
        // Known starting values: the cancel tests expect exactly blink 0, rate 1 and crosshairs 1
        // to come back.
        Wnd.nBlink = 0;
        Wnd.nBlinkRate = 1;
        Wnd.bShowCrosshairs = 1;
    }
    void TearDown() override
    {
        // The base teardown runs while the variables still point into the temporary directory;
        // they are unset only afterwards.
        FrameTest::TearDown();
        ::unsetenv("ORVANE_MACHINE_CONFIG");
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::optional<std::string> ShortName(const char* letter) const
    {
        // Reads with the large registry limit, because a value longer than the limit given comes
        // back as nullopt, just like a missing one.
        return ReadRegistryString(RegRoot::User, kShortNamesKey, letter, kRegistryPathBytes);
    }

    TempDir m_dir;
};

TEST_F(PreferencesTest, OkStoresTheOptionsTheClientPathAndTheShortNames)
{
    // 8 + 300 + 4 = 312 characters, more than the 261 used as the limit for a client path.
    const std::string longPath = "/home/u/" + std::string(300, 'l') + ".cnf";
    WriteRegistryString(RegRoot::User, kShortNamesKey, "A", "/home/u/a.cnf");
    WriteRegistryString(RegRoot::User, kShortNamesKey, "B", longPath);
    OnOpen([](QDialog& d) {
        // The list has a row for each of the 26 letters, although only A and B hold a value here.
        EXPECT_EQ(Ctl<QListWidget>(d, 5171).count(), 26);
        EXPECT_EQ(Ctl<QListWidget>(d, 5171).item(0)->text(), "A\t/home/u/a.cnf");
        EXPECT_EQ(Wnd.bShowCrosshairs, 0); // hidden while the dialog is open
        // The box shows the setting from before the dialog hid the crosshairs, so it is checked
        // while Wnd holds 0. OK then brings back 1.
        EXPECT_TRUE(Ctl<QCheckBox>(d, 5210).isChecked());
        Ctl<QCheckBox>(d, 5127).setChecked(true);
        Ctl<QRadioButton>(d, 5117).click(); // regular: no rate
        EXPECT_FALSE(Ctl<QComboBox>(d, 5120).isEnabled());
        Ctl<QLineEdit>(d, 5183).setText("/usr/bin/ftp");
        // The row has to be current before 5058 is clicked, since that button clears the selected
        // short name. The registry loses A only with the OK that follows.
        Ctl<QListWidget>(d, 5171).setCurrentRow(0);
        Ctl<QPushButton>(d, 5058).click();
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunPreferencesDialog(frame.get(), false));
    EXPECT_EQ(Wnd.bBeepEnable, 1);
    EXPECT_EQ(Wnd.nBlink, 3);
    EXPECT_EQ(Wnd.bShowCrosshairs, 1);
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_STREQ(Wnd.FileTransfer.FtpClientPath, "/usr/bin/ftp");
    EXPECT_EQ(ReadRegistryString(RegRoot::User, kFtpKey, "ClientPath", 261), "/usr/bin/ftp");
    EXPECT_EQ(ShortName("A"), std::nullopt);
    EXPECT_EQ(ShortName("B"), longPath); // longer than the list's old buffer, kept
    EXPECT_EQ(ShortName("C"), std::nullopt);
}

TEST_F(PreferencesTest, F1AndRightClickShowTheHelpOfEachControl)
{
    std::vector<unsigned> missing;
    // The list is filled through a reference while the controls exist and compared after the
    // dialog has gone. Ids 1 and 2 are passed as exceptions that need no help text.
    OnOpen([&missing](QDialog& d) {
        missing = ControlsWithoutHelp(d, {1, 2});
        EXPECT_TRUE(F1ShowsHelp(Ctl<QLineEdit>(d, 5183)));
        EXPECT_TRUE(F1ShowsHelp(Ctl<QListWidget>(d, 5171)));
        EXPECT_TRUE(RightClickShowsHelp(Ctl<QRadioButton>(d, 5116)));
        EXPECT_TRUE(RightClickShowsHelp(Ctl<QPushButton>(d, 5058)));
        d.reject();
    });
    RunPreferencesDialog(frame.get(), false);
    EXPECT_EQ(missing, std::vector<unsigned>()) << "controls without a help text";
}

TEST_F(PreferencesTest, CancelPutsBackThePreviewAndStoresNothing)
{
    OnOpen([](QDialog& d) {
        // Two blink choices follow each other, so cancel has to return to the opening value 0 and
        // not merely undo the last click.
        Ctl<QRadioButton>(d, 5118).click();
        EXPECT_EQ(Wnd.nBlink, 4); // previewed at once
        Ctl<QRadioButton>(d, 5115).click();
        Ctl<QComboBox>(d, 5120).setCurrentIndex(2);
        Ctl<QCheckBox>(d, 5127).setChecked(true);
        d.reject();
    });
    EXPECT_FALSE(RunPreferencesDialog(frame.get(), false));
    EXPECT_EQ(Wnd.nBlink, 0);
    EXPECT_EQ(Wnd.nBlinkRate, 1);
    EXPECT_EQ(Wnd.bShowCrosshairs, 1);
    EXPECT_EQ(Wnd.bBeepEnable, 0);
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(PreferencesTest, RatePreviewRestartsTheTextBlinkAndCancelPutsBackTheOldPeriod)
{
    const int openingPeriod = GetBlinkPeriod();
    // Marks blinking text as present, the condition under which the preview is expected to restart
    // the text timer. The flag is cleared again after the run.
    PS.m_bBlinkPresent = 1;
    TimerUiSink timers;
    SetUiSink(&timers);
    int fastPeriod = 0;
    OnOpen([&fastPeriod](QDialog& d) {
        auto& rate = Ctl<QComboBox>(d, 5120);
        rate.setCurrentIndex(2);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it by hand to trigger the preview.
        emit rate.activated(2);
        EXPECT_EQ(Wnd.nBlinkRate, 2); // previewed at once
        fastPeriod = GetBlinkPeriod();
        d.reject();
    });
    EXPECT_FALSE(RunPreferencesDialog(frame.get(), false));
    // The fixture's sink goes back in place because the recording one is a local and would dangle
    // once the test returns.
    SetUiSink(sink.get());
    PS.m_bBlinkPresent = 0;
    std::vector<std::uintptr_t> periods;
    for (const TimerUiSink::Event& e : timers.timers)
        if (e.id == IDT_TEXT_BLINK)
            periods.push_back(e.wParam);
    // If both periods were equal, the comparison below could not tell a restored timer from one
    // left at the preview.
    ASSERT_NE(fastPeriod, openingPeriod);
    // Exactly two text blink events in this order: the preview starts the fast period, cancel the
    // opening one. Other timers were filtered out by id.
    EXPECT_EQ(periods, (std::vector<std::uintptr_t>{std::uintptr_t(fastPeriod), std::uintptr_t(openingPeriod)}));
    EXPECT_EQ(Wnd.nBlinkRate, 1);
}

TEST_F(PreferencesTest, ClientPathWithATabOrALineBreakIsRefusedAndTheDialogStays)
{
    for (const char* path : {"/usr/bin/ftp\n--evil", "/usr/bin/ftp\t-x", "/usr/bin/ftp\r"}) {
        QString told;
        OnOpen([path, &told](QDialog& d) {
            Ctl<QLineEdit>(d, 5183).setText(QString::fromLatin1(path));
            // The message box runs modally inside the click on OK below, so its callback must be
            // registered first or nothing would dismiss it.
            OnOpen<QMessageBox>([&told](QMessageBox& box) {
                told = box.text();
                box.button(QMessageBox::Ok)->click();
            });
            Ctl<QPushButton>(d, 1).click();
            // Reached only after the box is closed: the refused OK has returned and the dialog is
            // still open for correction.
            EXPECT_TRUE(d.isVisible());
            d.reject();
        });
        EXPECT_FALSE(RunPreferencesDialog(frame.get(), false));
        EXPECT_EQ(told.toStdString(), LoadResString(62503).value_or("")) << path;
        EXPECT_STREQ(Wnd.FileTransfer.FtpClientPath, "");
        EXPECT_EQ(ReadRegistryString(RegRoot::User, kFtpKey, "ClientPath", 261), std::nullopt);
    }
}

TEST_F(PreferencesTest, ClientPathTooLongForTheRecordIsKeptByOk)
{
    // 5 + 300 + 4 = 309 characters, so a read limited to 261 yields nothing and the edit field
    // opens empty.
    const std::string longPath = "/opt/" + std::string(300, 'c') + "/ftp";
    WriteRegistryString(RegRoot::User, kFtpKey, "ClientPath", longPath);
    ASSERT_EQ(ReadRegistryString(RegRoot::User, kFtpKey, "ClientPath", 261), std::nullopt); // what start-up reads
    OnOpen([](QDialog& d) {
        EXPECT_EQ(Ctl<QLineEdit>(d, 5183).text(), "");
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunPreferencesDialog(frame.get(), false));
    // OK with the untouched empty field must not overwrite the stored path; only the larger limit
    // can show that it survived.
    EXPECT_EQ(ReadRegistryString(RegRoot::User, kFtpKey, "ClientPath", kRegistryPathBytes), longPath);
}

TEST_F(PreferencesTest, AnOpenDialogIsCancelledBeforeAClose)
{
    OnOpen([](QDialog& d) {
        Ctl<QRadioButton>(d, 5118).click();
        // The cancel takes effect before this call returns, which is why the restored values can
        // be checked inside the callback and no reject is needed.
        CancelOpenSettingsDialog(); // what the frame's close does first
        EXPECT_EQ(Wnd.nBlink, 0);   // before the close saves anything
        EXPECT_EQ(Wnd.bShowCrosshairs, 1);
    });
    EXPECT_FALSE(RunPreferencesDialog(frame.get(), false));
}

TEST_F(PreferencesTest, CloseOfTheFrameSavesTheBlinkOfTheOpeningNotThePreview)
{
    ShowWithSessionFile(m_dir, QSize(640, 480));
    Wnd.bSessionLoaded = Wnd.bSaveOnExit = 1;
    Wnd.bModified = 1; // the close writes the session file
    OnOpen([this](QDialog& d) {
        Ctl<QRadioButton>(d, 5118).click();
        ASSERT_EQ(Wnd.nBlink, 4); // previewed
        frame->close();
        if (d.isVisible())
            d.reject(); // left open by the close: the test fails below, it does not hang
    });
    // Opens the dialog by the menu command instead of directly, so the frame is closed from within
    // its own command handler.
    EXPECT_TRUE(frame->OnCommand(ID_PREFERENCES));
    EXPECT_FALSE(frame->isVisible());
    const std::string saved = m_dir.Read("Host.dcnf");
    // The opening value 0 is written as Blink and the previewed 4 as Inverse, so the saved text
    // shows which of them the close used.
    EXPECT_NE(saved.find("\r\nBlink=Blink\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Blink=Inverse"), std::string::npos) << saved;
}

TEST_F(PreferencesTest, AskedForTheClientPathItOpensWithItFocusedAndSelected)
{
    SetText(Wnd.FileTransfer.FtpClientPath, "/usr/bin/ftp");
    // The plain opening runs as well, to show that focus and selection come from the argument and
    // not from the path being filled in.
    for (const bool focusClientPath : {false, true}) {
        OnOpen([focusClientPath](QDialog& d) {
            auto& path = Ctl<QLineEdit>(d, 5183);
            EXPECT_EQ(d.focusWidget() == &path, focusClientPath);
            EXPECT_EQ(path.selectedText(), focusClientPath ? "/usr/bin/ftp" : "");
            d.reject();
        });
        RunPreferencesDialog(frame.get(), focusClientPath);
    }
}

TEST_F(PreferencesTest, PrinterSessionCannotChangeCursorBlinkOrCrosshairs)
{
    Wnd.nSessionType = 3;
    OnOpen([](QDialog& d) {
        // The client path 5183 is locked along with the cursor, blink and crosshair controls,
        // while the options in the second list stay usable.
        for (unsigned id : {5110u, 5112u, 5114u, 5115u, 5116u, 5117u, 5118u, 5119u, 5120u, 5210u, 5183u, 5190u})
            EXPECT_FALSE(Ctl<QWidget>(d, id).isEnabled()) << id;
        for (unsigned id : {5122u, 5123u, 5124u, 5126u, 5127u, 5128u, 5130u, 5171u})
            EXPECT_TRUE(Ctl<QWidget>(d, id).isEnabled()) << id;
        d.reject();
    });
    RunPreferencesDialog(frame.get(), false);
}

TEST_F(PreferencesTest, PrinterInstanceCannotChangeConnectAndClose)
{
    Wnd.bPrinterInstance = 1;
    OnOpen([](QDialog& d) {
        // These four stay enabled for a printer session type but not for a printer instance; the
        // two conditions are independent, and both lock the client path.
        for (unsigned id : {5122u, 5123u, 5124u, 5130u})
            EXPECT_FALSE(Ctl<QCheckBox>(d, id).isEnabled()) << id;
        EXPECT_TRUE(Ctl<QCheckBox>(d, 5128).isEnabled());
        EXPECT_FALSE(Ctl<QLineEdit>(d, 5183).isEnabled());
        d.reject();
    });
    RunPreferencesDialog(frame.get(), false);
}

} // namespace
