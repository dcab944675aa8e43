/*
 * Drives the session file dialogs in two ways. Some tests build a SessionFileDialog from a request
 * and inspect or operate it directly; others call DoFileOpenDialog or SaveSessionFileAs, which
 * block in a modal dialog, and plan the user's actions beforehand with WhenShown. The results are
 * read back from the global Wnd, from the returned path and from files in the temporary folder.
 * Questions to the user are answered through the sink, so no message box needs a click.
 */
#include "core/ui/session_file_dialogs.h"

#include "core/file_filters.h"
#include "core/session_file.h"
#include "core/wnd_data.h"

#include "../config/config_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

class DialogTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        // Built before any request is made, since the dialogs take their name filters from this
        // set.
        BuildFileFilters();
        Wnd.nSessionType = 2; // a display session
        Wnd.bUserDirGiven = 1;
    }

    // Runs `act` on the modal dialog as soon as it shows.
    static void WhenShown(std::function<void(SessionFileDialog&)> act)
    {
        // Call this before the function that opens the dialog. The timer fires once the dialog's
        // own event loop runs, after this function has returned, which is why the action is
        // captured by value. The action must accept or reject the dialog, or the blocked call will
        // not return.
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<SessionFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
        });
    }
};

TEST_F(DialogTest, OpenDialogShowsTheRequestAndTheAutoConnectBox)
{
    SessionFileDialog d(nullptr, OpenDialogRequest(kOpenSession));
    EXPECT_EQ(d.windowTitle(), "Open Session");
    // The extra box and the lookup through activeModalWidget need Qt's own dialog; a native one is
    // not made of Qt widgets.
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(d.defaultSuffix(), "dcnf");
    // Qt separates name filters with two semicolons, so joining the list that way gives back the
    // single string it came from.
    EXPECT_EQ(d.nameFilters().join(";;").toStdString(), NameFilterString(SessionFileFilter));
    EXPECT_FALSE(d.filter() & QDir::CaseSensitive);
    // Both sides go through absolutePath, so a trailing slash in strUserDir makes no difference.
    EXPECT_EQ(QDir(d.directory()).absolutePath(), QDir(QString::fromStdString(Wnd.strUserDir)).absolutePath());
    auto* box = d.findChild<QCheckBox*>("disableAutoConnect");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Disable auto connect");
    EXPECT_EQ(d.findChild<QPushButton*>("shortcutOptions"), nullptr);
}

TEST_F(DialogTest, ProgramFilterListsOnlyExecutables)
{
    SessionFileDialog programs(nullptr, OpenDialogRequest(kPickProgram));
    EXPECT_TRUE(programs.filter() & QDir::Executable);
    programs.selectNameFilter(programs.nameFilters().at(1));
    // Selecting a filter in code does not send this signal, so the test sends it by hand to make
    // the dialog switch its file filter.
    emit programs.filterSelected(programs.nameFilters().at(1)); // as a choice in the filter box does
    EXPECT_FALSE(programs.filter() & QDir::Executable);
    emit programs.filterSelected(programs.nameFilters().at(0));
    EXPECT_TRUE(programs.filter() & QDir::Executable);

    SessionFileDialog sessions(nullptr, OpenDialogRequest(kOpenSession));
    EXPECT_FALSE(sessions.filter() & QDir::Executable);
}

TEST_F(DialogTest, AutoConnectBoxStateIsStoredOnCancelAndStartsUncheckedNextTime)
{
    WhenShown([](SessionFileDialog& d) {
        d.findChild<QCheckBox*>("disableAutoConnect")->setChecked(true);
        d.reject();
    });
    // Cancelling returns false, yet the state of the box has been stored by then.
    EXPECT_FALSE(DoFileOpenDialog(nullptr, kOpenSession, nullptr, false));
    EXPECT_EQ(Wnd.bDisableAutoConnect, 1);

    WhenShown([](SessionFileDialog& d) {
        // The stored flag is still 1 from the first run, so an unchecked box shows that the dialog
        // does not start from it. Cancelling again then stores 0.
        EXPECT_FALSE(d.findChild<QCheckBox*>("disableAutoConnect")->isChecked());
        d.reject();
    });
    EXPECT_FALSE(DoFileOpenDialog(nullptr, kOpenSession, nullptr, false));
    EXPECT_EQ(Wnd.bDisableAutoConnect, 0);
}

TEST_F(DialogTest, ChosenSessionFileIsReturnedAndMadeCurrent)
{
    // The upper-case extension has to be accepted as it is: the path comes back unchanged, with no
    // second suffix added.
    std::string path = dir.Write("Pay.DCNF", "[Version]\r\nSoftware=Orvane\r\n");
    WhenShown([path](SessionFileDialog& d) {
        d.selectFile(QString::fromStdString(path));
        d.accept();
    });
    char out[260] = {};
    EXPECT_TRUE(DoFileOpenDialog(nullptr, kOpenSession, out, false));
    EXPECT_STREQ(out, path.c_str());
    EXPECT_STREQ(Wnd.szSessionFile, path.c_str());
}

TEST_F(DialogTest, SaveDialogKeepsItselfOpenWhenTheReplaceIsRefused)
{
    std::string path = dir.Write("exists.dcnf", "[Keep]\r\nA=1\r\n");
    SessionFileDialog d(nullptr, SaveDialogRequest(kSaveSession, false));
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
    ASSERT_NE(d.findChild<QLabel*>("shortcutLocations"), nullptr);
    ASSERT_NE(d.findChild<QPushButton*>("shortcutOptions"), nullptr);
    EXPECT_TRUE(d.findChild<QPushButton*>("shortcutOptions")->isHidden()); // no shortcut subsystem
    // Shown without a modal loop, so the test can call accept twice and look at the dialog after
    // each call.
    d.show();
    d.selectFile(QString::fromStdString(path));
    sink.answer = IDNO;
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Exactly one question was asked, which ties the refusal to the replace prompt and not to some
    // other check.
    ASSERT_EQ(sink.texts.size(), 1u);
    sink.answer = IDYES;
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Accepting only settles the name. The old content is still there because writing is left to
    // the caller.
    EXPECT_EQ(dir.Read("exists.dcnf"), "[Keep]\r\nA=1\r\n");
}

TEST_F(DialogTest, SaveAsWritesTheChosenFileWithALowerCaseExtension)
{
    WhenShown([this](SessionFileDialog& d) {
        // The name has no extension, so "brand new" must become "brand new.dcnf" both on disk and
        // in the current session file name.
        d.selectFile(QString::fromStdString(dir.File("brand new")));
        d.accept();
    });
    ASSERT_TRUE(SaveSessionFileAs(nullptr, kSaveSession, false));
    EXPECT_STREQ(Wnd.szSessionFile, dir.File("brand new.dcnf").c_str());
    EXPECT_NE(dir.Read("brand new.dcnf").find("Software=Orvane"), std::string::npos);
}

} // namespace
