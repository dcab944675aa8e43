/*
 * Runs the TN3270 and SNA settings dialogs over a test main frame and checks what OK, Cancel and
 * refused input leave behind. Each test first registers an OnOpen callback and then calls a Run
 * function, which returns once the callback has closed the dialog. RunConnectionSettingsDialog
 * picks the dialog by Wnd.nConnection, 1 for TN3270 and 0 for SNA, while the other two Run
 * functions open one of them directly. Results are read from the global Wnd, the window title and
 * the number of times the session was closed.
 */
#include "dialogs/ui/connection_settings_dialogs.h"

#include "../support/help_popup.h"
#include "../support/null_session.h"
#include "../support/on_modal_open.h"
#include "../terminal_ui/frame_fixture.h"
#include "core/ui/session_file_dialogs.h"
#include "core/file_filters.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Stands for a live connection without a host: Close counts the calls, so a test can tell no
// disconnect from exactly one.
class CountingSession : public NullSession {
public:
    bool Close() override
    {
        ++closes;
        // The state must change as in a real disconnect, or code that looks at it after the close
        // would still see a connected session.
        m_nConnectionState = CS_NOT_CONNECTED;
        return true;
    }
    int closes = 0;
};

// A TN3270 display session, connected, in the test main frame.
class ConnectionDialogs : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Wnd.nConnection = 1;
        Wnd.nHostCodePageID = 10009;
        // The id and the active translation tables are set together, so that a dialog closed
        // without a change finds them in agreement.
        SelectCodePage(10009);
        SetText(Wnd.szHostName, "host.example");
        Wnd.nPortNumber = 23;
        SetText(Wnd.szModelName, "IBM 3270 Model 2 (24 x 80)");
        SetText(Wnd.szDeviceName, "DEV1");
        Wnd.bTN3270E = 1;
        SetText(Wnd.szSessionFile, "/home/u/Running.dcnf");
        SetText(Wnd.szSessionTitle, "Running.dcnf");
        session.m_nConnectionState = CS_CONNECTED;
        Session = &session;
        ShowFrame();
        // Comes last because the title is made from the session title set above; the tests compare
        // against it.
        UpdateWindowTitle();
    }
    void TearDown() override
    {
        // The session is a member of the fixture, so the global pointer is cleared before anything
        // is taken down.
        Session = nullptr;
        FrameTest::TearDown();
    }
    CountingSession session;
};

TEST_F(ConnectionDialogs, OkWithoutAChangeSendsNoDisconnectAndLeavesTheTitleUnmarked)
{
    // The callback only opens and confirms. OK still returns true, so the return value says how
    // the dialog was closed and not whether something changed.
    OnOpen([](QDialog& d) {
        EXPECT_EQ(Ctl<QLineEdit>(d, 5131).text(), "host.example");
        EXPECT_EQ(Ctl<QComboBox>(d, 5133).count(), 4);
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunConnectionSettingsDialog(frame.get()));
    EXPECT_EQ(session.closes, 0);
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Orvane - Running");
}

TEST_F(ConnectionDialogs, AChangedDeviceNameDisconnectsAndMarks)
{
    OnOpen([](QDialog& d) {
        // The blanks around the name are trimmed before it is stored: " DEV2 " becomes "DEV2".
        Ctl<QLineEdit>(d, 5139).setText(" DEV2 ");
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunTnSettingsDialog(frame.get(), TnInitialFocus::None));
    EXPECT_EQ(session.closes, 1);
    EXPECT_STREQ(Wnd.szDeviceName, "DEV2");
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Orvane - Running *");
}

TEST_F(ConnectionDialogs, APortOutsideTheRangeKeepsTheDialogOpen)
{
    // One value on each side of the valid ports: 0 is below the first, 70000 is above 65535.
    for (const char* typed : {"0", "70000"}) {
        OnOpen([typed](QDialog& d) {
            Ctl<QLineEdit>(d, 5136).setText(QString::fromLatin1(typed));
            // The answer has to be arranged before the click, because the click opens the message
            // box and does not return until the box is closed.
            AnswerNextBox(QMessageBox::Ok);
            Ctl<QPushButton>(d, 1).click();
            EXPECT_TRUE(d.isVisible()) << typed;
            // The refused OK left the dialog running, so it must be closed here for the Run
            // function to return.
            d.reject();
        });
        EXPECT_FALSE(RunTnSettingsDialog(frame.get(), TnInitialFocus::None));
        EXPECT_EQ(Wnd.nPortNumber, 23);
        EXPECT_EQ(Wnd.bModified, 0);
    }
}

TEST_F(ConnectionDialogs, ACodePageChangeIsMadeActiveAtOk)
{
    // The bracket is used as a probe because host code pages place it differently.
    const std::uint8_t before = Wnd.PcToHost['['];
    int index = -1;
    // Looks for a page that translates the bracket differently from the active one; the last match
    // wins. With an equal translation the final check would pass even if the tables had not been
    // switched.
    for (int i = 0; i < kCodePageCount; ++i)
        if (CodePageTable[i].nID != 10009 && CodePageTable[i].pPcToHost['['] != before)
            index = i;
    ASSERT_GE(index, 0);
    OnOpen([index](QDialog& d) {
        // The table index is used as the combo index, so the list must keep the order of
        // CodePageTable.
        Ctl<QComboBox>(d, 5141).setCurrentIndex(index);
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunTnSettingsDialog(frame.get(), TnInitialFocus::None));
    EXPECT_EQ(static_cast<std::uint32_t>(Wnd.nHostCodePageID), CodePageTable[index].nID);
    // Storing the new id is not enough: the translation in use must change as well.
    EXPECT_EQ(Wnd.PcToHost['['], CodePageTable[index].pPcToHost['[']);
}

TEST_F(ConnectionDialogs, APrinterSessionOffersOnlyThePrinterModel)
{
    Wnd.nSessionType = 0;
    SetText(Wnd.szModelName, "IBM-3287-1");
    OnOpen([](QDialog& d) {
        auto& models = Ctl<QComboBox>(d, 5133);
        ASSERT_EQ(models.count(), 1);
        EXPECT_EQ(models.itemText(0), "IBM-3287-1");
        EXPECT_FALSE(Ctl<QCheckBox>(d, 5134).isVisible());
        EXPECT_TRUE(Ctl<QCheckBox>(d, 5186).isVisible());
        EXPECT_TRUE(Ctl<QLineEdit>(d, 5139).isEnabled()); // device name always for printers
        EXPECT_FALSE(Ctl<QCheckBox>(d, 5246).isVisible());
        d.reject();
    });
    EXPECT_FALSE(RunTnSettingsDialog(frame.get(), TnInitialFocus::None));
}

// An SNA printer session shows no model list, and OK stores the empty model.
TEST_F(ConnectionDialogs, AnSnaPrinterSessionHasNoModelAndOkStoresNone)
{
    Wnd.nSessionType = 0;
    Wnd.nConnection = 0;
    // Starts with a model name, so that storing the empty one is a real change and marks the
    // session as modified.
    SetText(Wnd.szModelName, "IBM-3287-1");
    OnOpen([](QDialog& d) {
        auto& models = Ctl<QComboBox>(d, 5176);
        EXPECT_FALSE(models.isVisible());
        EXPECT_EQ(models.count(), 0);
        EXPECT_FALSE(Ctl<QCheckBox>(d, 5246).isVisible());
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunConnectionSettingsDialog(frame.get()));
    EXPECT_STREQ(Wnd.szModelName, "");
    EXPECT_EQ(Wnd.bModified, 1);
}

TEST_F(ConnectionDialogs, AssociatedPrinterFileIsEnabledWhileChecked)
{
    OnOpen([](QDialog& d) {
        // The file edit and its browse button follow the check box at once, while the dialog is
        // open. The reject then drops the choice, so the flag in Wnd stays 0.
        auto& check = Ctl<QCheckBox>(d, 5246);
        EXPECT_FALSE(check.isChecked());
        EXPECT_FALSE(Ctl<QLineEdit>(d, 5163).isEnabled());
        check.click();
        EXPECT_TRUE(Ctl<QLineEdit>(d, 5163).isEnabled());
        EXPECT_TRUE(Ctl<QPushButton>(d, 5164).isEnabled());
        d.reject();
    });
    EXPECT_FALSE(RunTnSettingsDialog(frame.get(), TnInitialFocus::None));
    EXPECT_EQ(Wnd.bAssociatedPrinterDefined, 0);
}

TEST_F(ConnectionDialogs, SnaDialogRefusesAnOverflowingTimeoutAndStoresTheLu)
{
    Wnd.nConnection = 0;
    OnOpen([](QDialog& d) {
        // The edit takes minutes and Wnd holds milliseconds. 99999 minutes would be 5,999,940,000
        // ms, more than 32 bits can hold; the 30 typed below gives 1,800,000.
        Ctl<QLineEdit>(d, 5159).setText("99999");
        AnswerNextBox(QMessageBox::Ok);
        Ctl<QPushButton>(d, 1).click();
        EXPECT_TRUE(d.isVisible());
        // The same dialog goes on after the refusal, so the corrected values are stored by the
        // second OK and the session is closed once, not twice.
        Ctl<QLineEdit>(d, 5159).setText("30");
        // The LU name is typed as free text, so it need not be an entry of the list.
        Ctl<QComboBox>(d, 5155).setEditText("LU07");
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunConnectionSettingsDialog(frame.get()));
    EXPECT_STREQ(Wnd.szLUName, "LU07");
    EXPECT_EQ(Wnd.nNoActivityTimeoutMs, 30 * 60000);
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(session.closes, 1);
}

TEST_F(ConnectionDialogs, DeclinedDisconnectKeepsTheSessionAndItsConnectionTypeAndMarksTheChange)
{
    Wnd.nConnection = 0;
    Wnd.bMacroRecording = 1; // a recording macro keeps the connection
    OnOpen([](QDialog& d) {
        Ctl<QComboBox>(d, 5155).setEditText("LU09");
        // This box asks for the switch to playback, which would need a disconnect. Since that is
        // refused, nConnection stays 0, yet the LU name typed beside it is still stored and
        // marked.
        Ctl<QCheckBox>(d, 5059).setChecked(true);
        AnswerNextBox(QMessageBox::Ok); // the recording macro's message
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunSnaSettingsDialog(frame.get()));
    EXPECT_EQ(Session, &session);
    EXPECT_EQ(session.closes, 0);
    EXPECT_EQ(Wnd.nConnection, 0);
    EXPECT_STREQ(Wnd.szLUName, "LU09");
    EXPECT_EQ(Wnd.bModified, 1);
}

// The switch to playback asks the disconnect question first; No keeps the connection, and
// with nothing else changed nothing is marked.
TEST_F(ConnectionDialogs, NoToTheDisconnectQuestionKeepsTheConnectionUnmarked)
{
    Wnd.nConnection = 0;
    Wnd.bPromptOnClose = 1;
    bool asked = false;
    OnOpen([&](QDialog& d) {
        Ctl<QCheckBox>(d, 5059).setChecked(true);
        // The click on OK opens the question and waits in its event loop, so the answer must be
        // queued before the click. The timer fires inside that loop and presses No there.
        QTimer::singleShot(0, [&] {
            // Waits up to 5000 ms for the box. The result is kept so that the test fails if the
            // question never came, instead of passing because nothing was closed.
            asked = QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunSnaSettingsDialog(frame.get()));
    EXPECT_TRUE(asked);
    EXPECT_EQ(Session, &session);
    EXPECT_EQ(session.closes, 0);
    EXPECT_EQ(session.m_nConnectionState, CS_CONNECTED);
    EXPECT_EQ(Wnd.nConnection, 0);
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Orvane - Running");
}

// Every control of either dialog has a help text; F1 on the focused control and a right
// click on any control show it.
TEST_F(ConnectionDialogs, F1AndRightClickShowTheHelpOfEachControl)
{
    // One row for each dialog: the control that gets F1, the one that gets a right click, and an
    // editable combo.
    struct Case {
        const char* what;
        std::int32_t connection;
        unsigned f1Control, clickedControl, editableCombo;
    };
    for (const Case& c : {Case{"TN3270", 1, 5131, 5134, 5133}, Case{"SNA", 0, 5148, 5059, 5155}}) {
        Wnd.nConnection = c.connection;
        std::vector<unsigned> missing;
        OnOpen([&](QDialog& d) {
            // The controls 1 and 2 are passed as exceptions, so they are not reported as lacking a
            // help text.
            missing = ControlsWithoutHelp(d, {1, 2});
            EXPECT_TRUE(F1ShowsHelp(Ctl<QWidget>(d, c.f1Control))) << c.what;
            // In an editable combo the keyboard focus is in the inner line edit, so F1 arrives
            // there and not at the combo itself.
            EXPECT_TRUE(F1ShowsHelp(*Ctl<QComboBox>(d, c.editableCombo).lineEdit())) << c.what << ": a combo's edit";
            EXPECT_TRUE(RightClickShowsHelp(Ctl<QWidget>(d, c.clickedControl))) << c.what;
            // The printer file is disabled while its check box is unset. Qt gives a disabled
            // widget no mouse events of its own, so this click must reach the help another way.
            EXPECT_TRUE(RightClickShowsHelp(Ctl<QWidget>(d, 5163))) << c.what << ": a disabled control";
            d.reject();
        });
        EXPECT_FALSE(RunConnectionSettingsDialog(frame.get()));
        EXPECT_EQ(missing, std::vector<unsigned>()) << c.what << ": controls without a help text";
    }
}

// The browse buttons of either dialog pick a file of their kind into their edit: a trace
// file into 1425, which OK does not store, and a printer session file into 5163.
TEST_F(ConnectionDialogs, TheBrowseButtonsPutTheChosenFileIntoTheirEdit)
{
    // Must run before a picker opens, since the test reads the name filters from it.
    BuildFileFilters();
    TempDir dir;
    struct Case {
        std::int32_t connection;
        unsigned browse, edit, titleId;
        const char* file;
        const char* filter;
    };
    const Case cases[] = {
        {1, 1426, 1425, 61367, "Logon.trc", "*.trc"},
        {0, 5165, 1425, 61367, "Logon.trc", "*.trc"},
        {1, 5164, 5163, 61366, "Printer.pcnf", "*.pcnf"},
        {0, 5164, 5163, 61366, "Printer.pcnf", "*.pcnf"},
    };
    for (const Case& c : cases) {
        Wnd.nConnection = c.connection;
        const std::string file = dir.Write(c.file, "");
        // Decides how the dialog is closed. A trace file is confirmed with OK to show that it is
        // not stored; a printer file would be stored, so that dialog is rejected.
        const bool trace = c.edit == 1425;
        QString shownTitle, filters;
        OnOpen([&](QDialog& d) {
            // Registered from inside the outer callback and before the browse click, because the
            // picker opens and closes within that click.
            OnOpen<SessionFileDialog>([&](SessionFileDialog& pick) {
                shownTitle = pick.windowTitle();
                filters = pick.nameFilters().join(';');
                pick.selectFile(QString::fromStdString(file));
                pick.accept();
            });
            // The printer browse button is disabled until this box is checked, and a click on a
            // disabled button does nothing.
            if (!trace)
                Ctl<QCheckBox>(d, 5246).click();
            Ctl<QPushButton>(d, c.browse).click();
            EXPECT_EQ(Ctl<QLineEdit>(d, c.edit).text().toStdString(), file) << c.browse;
            if (trace)
                Ctl<QPushButton>(d, 1).click();
            else
                d.reject();
        });
        // OK returns true and reject returns false, so the result equals the trace flag.
        EXPECT_EQ(RunConnectionSettingsDialog(frame.get()), trace);
        EXPECT_EQ(shownTitle.toStdString(), *LoadResString(c.titleId)) << c.browse;
        EXPECT_TRUE(filters.contains(c.filter)) << c.browse << ": " << filters.toStdString();
        EXPECT_EQ(Wnd.bModified, 0) << c.browse;
        EXPECT_EQ(session.closes, 0) << c.browse;
    }
}

// Either dialog opens centred over the main window, whatever its owner.
TEST_F(ConnectionDialogs, EitherDialogIsCentredOverTheMainWindow)
{
    frame->setGeometry(0, 0, 620, 580);
    // Lets the pending resize take effect before the centre is measured; otherwise the dialogs
    // could be compared with an old position.
    QApplication::processEvents();
    const QPoint centre = frame->frameGeometry().center();
    for (const std::int32_t connection : {1, 0}) {
        Wnd.nConnection = connection;
        QPoint shown;
        OnOpen([&](QDialog& d) {
            shown = d.frameGeometry().center();
            d.reject();
        });
        // No owner is given, so the position has to come from the main window itself.
        EXPECT_FALSE(RunConnectionSettingsDialog(nullptr));
        const QPoint off = shown - centre; // a pixel of rounding either way
        EXPECT_TRUE(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2) << connection << ": " << off.x() << "," << off.y();
    }
}

} // namespace
