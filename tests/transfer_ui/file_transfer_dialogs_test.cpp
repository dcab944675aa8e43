// The file-transfer dialogs on the offscreen platform: the transfer dialog's policies,
// names and start button, the options dialog's host systems and field size, and the
// progress dialog fed by a receive thread through the UI sink.
#include "automation/macro_ui.h"
#include "automation/transfer_dialog_rules.h"
#include "core/ui/window_helpers.h"
#include "automation/ui/file_transfer_dialogs.h"
#include "automation/ui/macro_ui_peers.h"
#include "core/ui/qt_ui_sink.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "tests/support/recording_session.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/transfer/transfer_fields.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

namespace {

// Drives the transfer dialogs through their controls and plays the host by calling the data stream
// hooks, with a FakeSession taking the replies. Dialogs read and write the FileTransferBlock in
// the global Wnd, which SetUp rebuilds for each test, while the policy set here decides which
// commands FakePolicy forbids. A progress dialog's Run blocks until it closes, so a test queues a
// zero timer first and does its work from inside the dialog's event loop. News from a host thread
// comes through the UI sink, so that loop must keep turning before a control shows it.
std::set<int>& Disabled()
{
    static std::set<int> codes;
    return codes;
}
bool FakePolicy(int code) { return Disabled().count(code) != 0; }

template <class W>
W* Find(const QWidget& dialog, int id)
{
    // findChild gives null when the id or the type doesn't match, and the callers dereference the
    // result at once; asking for QWidget matches a control of any type.
    return dialog.findChild<W*>(QString("Control%1").arg(id));
}

class TransferDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        // The reset comes before the mutex is created, or it would wipe the handle along with the
        // last test's settings.
        Wnd = CWndData();
        Wnd.hHostUpdateMutex = CreateMutexHandle();
        Disabled().clear();
        FileTransferBlock& b = Wnd.FileTransfer;
        b.TransactionMonitor = 1;
        std::strcpy(b.ProgramName, "IND$FILE");
        std::strcpy(b.HostFileName, "USER.DATA");
        target = files.Write("target.bin", "old");
        std::strcpy(b.PcFileName, target.c_str());
        b.StructuredFieldSize = 2048;
        b.Timeout = 30;
        b.Direction = 1;
        sink = std::make_unique<CQtUiSink>();
        SetHostSession(&session);
        InstallFileTransferHooks();
    }
    void TearDown() override
    {
        // Ends a transfer that a failed test left running, while the hooks, session, sink and
        // mutex are still there for it; they go only afterwards.
        FileTransferTimedOut();
        SetDataStreamHooks(HookOwner::FileTransfer, nullptr);
        SetHostSession(nullptr);
        sink.reset();
        CloseMutexHandle(Wnd.hHostUpdateMutex);
    }

    TempDir files;
    std::string target;
    std::unique_ptr<CQtUiSink> sink;
    test::FakeSession session;
};

TEST_F(TransferDialogs, SendPolicyOpensInReceiveModeWithItsStartText)
{
    // The block asks for a send (Direction 1), but with 401 forbidden the dialog falls back to
    // receive, and that fallback must not count as a change to the configuration.
    Disabled() = {401};
    CDlgFileTransfer dialog(nullptr, FakePolicy);
    EXPECT_FALSE(Find<QRadioButton>(dialog, IDC_FT_SEND)->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(dialog, IDC_FT_RECEIVE)->isChecked());
    auto* start = Find<QPushButton>(dialog, IDC_FT_START);
    EXPECT_EQ(start->text().toStdString(), LoadResString(61318).value());
    EXPECT_EQ(start->property("helpId").toUInt(), HelpIdOf(1559));
    EXPECT_TRUE(Find<QRadioButton>(dialog, IDC_FT_TSO)->isChecked());
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(TransferDialogs, StartStoresTheEntriesAndMarksTheConfiguration)
{
    CDlgFileTransfer dialog(nullptr, FakePolicy);
    auto* start = Find<QPushButton>(dialog, IDC_FT_START);
    EXPECT_EQ(start->text().toStdString(), LoadResString(61317).value());
    EXPECT_EQ(Find<QLineEdit>(dialog, IDC_FT_HOST_FILE)->maxLength(), 260);
    Find<QRadioButton>(dialog, IDC_FT_RECEIVE)->click();
    EXPECT_EQ(start->text().toStdString(), LoadResString(61318).value());
    Find<QRadioButton>(dialog, IDC_FT_CMS)->click();
    Find<QLineEdit>(dialog, IDC_FT_HOST_FILE)->setText("PROFILE EXEC A");
    Find<QCheckBox>(dialog, IDC_FT_ASCII)->setChecked(false);
    start->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const FileTransferBlock& b = Wnd.FileTransfer;
    EXPECT_EQ(b.TransactionMonitor, 0);
    EXPECT_STREQ(b.HostFileName, "PROFILE EXEC A");
    EXPECT_EQ(b.Direction, 0);
    EXPECT_EQ(b.Ascii, 0);
    EXPECT_EQ(Wnd.bModified, 1);
}

TEST_F(TransferDialogs, OptionsFollowTheHostSystemAndStoreTheFieldSize)
{
    Wnd.FileTransfer.RecordFormat = 3;
    // The field size is shown in units of 1024 and rounded: 32512 / 1024 = 31.75 shows as 32, and
    // 31 is stored as 31 * 1024 = 31744.
    Wnd.FileTransfer.StructuredFieldSize = 32512;
    CDlgFileTransferOptions dialog;
    EXPECT_EQ(Find<QSpinBox>(dialog, IDC_OPT_FIELD_SIZE)->text(), "32");
    EXPECT_TRUE(Find<QWidget>(dialog, IDC_OPT_BLOCK_SIZE)->isEnabled());
    EXPECT_FALSE(Find<QWidget>(dialog, IDC_OPT_ISSUE_CLEAR)->isEnabled());
    // Leaving TSO for CMS replaces record format 3 with F. The choice survives the later switch to
    // CICS, where the format controls are greyed, so 1 is what accept stores.
    Find<QRadioButton>(dialog, IDC_OPT_CMS)->click();
    EXPECT_TRUE(Find<QRadioButton>(dialog, IDC_OPT_RECFM_F)->isChecked());
    EXPECT_FALSE(Find<QWidget>(dialog, IDC_OPT_BLOCK_SIZE)->isEnabled());
    EXPECT_TRUE(Find<QWidget>(dialog, IDC_OPT_ISSUE_CLEAR)->isEnabled());
    Find<QRadioButton>(dialog, IDC_OPT_CICS)->click();
    EXPECT_FALSE(Find<QWidget>(dialog, IDC_OPT_RECFM_F)->isEnabled());
    EXPECT_FALSE(Find<QWidget>(dialog, IDC_OPT_LRECL)->isEnabled());
    Find<QSpinBox>(dialog, IDC_OPT_FIELD_SIZE)->setValue(31);
    dialog.accept();
    EXPECT_EQ(Wnd.FileTransfer.TransactionMonitor, 2);
    EXPECT_EQ(Wnd.FileTransfer.RecordFormat, 1);
    EXPECT_EQ(Wnd.FileTransfer.StructuredFieldSize, 31744);
    EXPECT_EQ(Wnd.bModified, 1);
}

// The host's side of a download, run on a thread of its own as the receive thread runs it.
void HostDownload(const std::string& data, const std::string& message)
{
    // Taking a field and answering it are separate hooks, so each field is followed by its reply
    // before the next one comes.
    auto exchange = [](const ft::Bytes& field) {
        DataStreamHooks().ProcessFileTransferSF(field.data(), field.size());
        DataStreamHooks().SendFileTransferReply();
    };
    exchange(ft::Open());
    if (!data.empty())
        exchange(ft::Insert(data));
    exchange(ft::Close());
    // Closing the data doesn't end the transfer. A second open, as FT:MSG, carries the host's
    // verdict, and success hangs on that text.
    exchange(ft::Open("FT:MSG "));
    exchange(ft::Insert(message));
    exchange(ft::Close());
}

struct ProgressCase {
    const char* name;
    const char* message;
    bool success;
};

class ProgressDialog : public TransferDialogs, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressDialog, ShowsTheEndAsTheOutcomeSaysAndOffersClose)
{
    const ProgressCase& c = GetParam();
    Wnd.FileTransfer.Direction = 0;
    CDlgFileTransferProgress dialog;
    std::thread host;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
    bool closeOffered = false;
    QTimer closer; // answers the host's message box
    // The message box is modal and would wait for a user; the cast is null while the progress
    // dialog is the active one, so only the box is answered.
    closer.callOnTimeout([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text().toStdString());
            box->accept();
        }
    });
    closer.start(20);
    // Starts the host only once Run is turning the event loop; qWaitFor keeps it turning so that
    // the sink's news reaches the dialog. The final click lets Run return.
    QTimer::singleShot(0, [&] {
        host = std::thread(HostDownload, "new bytes", c.message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Ended(); }, 10000));
        auto* list = Find<QListWidget>(dialog, IDC_PROG_STATUS);
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        auto* button = Find<QPushButton>(dialog, IDC_PROG_BUTTON);
        closeOffered = button->isEnabled() && button->text() == "&Close" &&
                       button->property("helpId").toUInt() == HelpIdOf(IDC_PROG_BUTTON);
        button->click();
    });
    EXPECT_EQ(dialog.Run(), IDOK);
    host.join();
    EXPECT_TRUE(closeOffered);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Initializing...");
    EXPECT_EQ(lines.back() == "File transfer complete.", c.success) << lines.back();
    EXPECT_EQ(dialog.Outcome().success, c.success);
    // In the failing case the data came in full and was closed, yet the host's message must still
    // leave the old file in place.
    EXPECT_EQ(ReadWholeFile(target).value(), c.success ? "new bytes" : "old");
    // "new bytes" is 9 bytes; the text of the host's message isn't counted.
    EXPECT_EQ(Find<QLabel>(dialog, IDC_PROG_BYTES)->text(), "9");
    EXPECT_EQ(Wnd.bCloseOnCompletion, 0);
    EXPECT_EQ(boxes, c.success ? std::vector<std::string>{} : std::vector<std::string>{"TRANS13 Error writing file"});
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgressDialog,
                         ::testing::Values(ProgressCase{"Complete", "TRANS03 File transfer complete$", true},
                                           ProgressCase{"HostError", "TRANS13 Error writing file$", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferDialogs, AbortBeforeTheHostAnswersEndsAtOnceAndForgetsTheDialog)
{
    Wnd.FileTransfer.Direction = 0;
    int result = -1;
    {
        CDlgFileTransferProgress dialog;
        dialog.SetMacroMode();
        // No field has come from the host yet, so there is no block to refuse and the abort can't
        // wait for one.
        QTimer::singleShot(0, [&] { Find<QPushButton>(dialog, IDC_PROG_BUTTON)->click(); });
        result = dialog.Run();
        // isVisibleTo is used because the dialog is closed by now and isVisible would be false for
        // every child.
        EXPECT_FALSE(Find<QCheckBox>(dialog, IDC_PROG_CLOSE_WHEN_DONE)->isVisibleTo(&dialog));
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(FileTransferErrorId(), 10622u);
    EXPECT_EQ(FileTransferState(), TransferState::Idle);
    EXPECT_EQ(ReadWholeFile(target).value(), "old");
    QApplication::processEvents(); // the end posted to the dialog after it closed goes nowhere
}

TEST_F(TransferDialogs, AbortWhileDataFlowsGreysTheButtonAndOffersCloseAfterTheHost)
{
    Wnd.FileTransfer.Direction = 0;
    CDlgFileTransferProgress dialog;
    auto exchange = [this](const ft::Bytes& field) {
        // Cleared first so that the last entry is the reply to this field, and no reply gives an
        // empty string.
        session.sent.clear();
        DataStreamHooks().ProcessFileTransferSF(field.data(), field.size());
        DataStreamHooks().SendFileTransferReply();
        return session.sent.empty() ? std::string() : ft::Hex(session.sent.back());
    };
    bool abortHelp = false, greyed = false, closeOffered = false;
    std::string refused;
    std::vector<std::string> lines;
    // The host's fields run on the UI thread here, so the click is sure to fall between two
    // blocks.
    QTimer::singleShot(0, [&] {
        exchange(ft::Open());
        exchange(ft::Insert("new"));
        auto* button = Find<QPushButton>(dialog, IDC_PROG_BUTTON);
        abortHelp = button->text() == "&Abort" && button->property("helpId").toUInt() == HelpIdOf(IDC_PROG_ABORT_HELP);
        button->click();
        // The abort is only a request until the next block can be refused; the button is grey
        // meanwhile and comes back as Close after the host's message.
        greyed = !button->isEnabled() && FileTransferState() == TransferState::AbortRequested;
        refused = exchange(ft::Insert("more"));
        exchange(ft::Open("FT:MSG "));
        exchange(ft::Insert("TRANS99 Transfer aborted$"));
        exchange(ft::Close());
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Ended(); }, 10000));
        auto* list = Find<QListWidget>(dialog, IDC_PROG_STATUS);
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        closeOffered = button->isEnabled() && button->text() == "&Close";
        button->click();
    });
    EXPECT_EQ(dialog.Run(), IDOK);
    EXPECT_TRUE(abortHelp);
    EXPECT_TRUE(greyed);
    EXPECT_EQ(refused, "88 00 09 D0 47 08 69 04 00 00");
    EXPECT_TRUE(closeOffered);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "File transfer aborted by user."), lines.end());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "File transfer aborted.");
    EXPECT_FALSE(dialog.Outcome().success);
    EXPECT_EQ(dialog.Outcome().errorId, 10622u);
    EXPECT_EQ(ReadWholeFile(target).value(), "old");
}

TEST_F(TransferDialogs, MacroRecordTransfersWithItsOwnSettingsAndClosesItsDialog)
{
    // A copy taken before the run, compared at the end with memcmp to show that the macro's record
    // didn't leak into the session's settings.
    const FileTransferBlock settings = Wnd.FileTransfer;
    FileTransferBlock record = settings;
    record.Direction = 0;
    std::strcpy(record.HostFileName, "MACRO.DATA");
    const std::string macroTarget = files.Write("macro.bin", "old");
    std::strcpy(record.PcFileName, macroTarget.c_str());
    std::string started;
    SetFileTransferStartListener([&](const FileTransferBlock& b) { started = b.HostFileName; });
    InstallMacroUiPeers();
    ASSERT_TRUE(MacroUi().RunTransfer);
    std::thread host;
    bool boxHidden = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgFileTransferProgress*>(QApplication::activeModalWidget());
        boxHidden = dialog && !Find<QCheckBox>(*dialog, IDC_PROG_CLOSE_WHEN_DONE)->isVisibleTo(dialog);
        host = std::thread(HostDownload, "macro bytes", "TRANS03 File transfer complete$");
    });
    QTimer guard; // a dialog left open fails the test instead of hanging it
    guard.setSingleShot(true);
    guard.callOnTimeout([] { FileTransferTimedOut(); });
    guard.start(10000);
    MacroUi().RunTransfer(record); // returns when the dialog closed itself
    // Joining a thread that was never started throws, and it isn't started if no event loop ran
    // the timer.
    if (host.joinable())
        host.join();
    // The listener refers to a local string, so it has to go before the test returns; the peers
    // are global too and are emptied for the next test.
    SetFileTransferStartListener(nullptr);
    MacroUi() = MacroUiPeers();
    EXPECT_TRUE(boxHidden);
    EXPECT_EQ(started, "MACRO.DATA");
    EXPECT_EQ(ReadWholeFile(macroTarget).value(), "macro bytes");
    EXPECT_EQ(ReadWholeFile(target).value(), "old");
    EXPECT_EQ(std::memcmp(&settings, &Wnd.FileTransfer, sizeof settings), 0);
    // The dialog closed itself because it ran for a macro, not by switching on the user's setting.
    EXPECT_EQ(Wnd.bCloseOnCompletion, 0);
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(TransferDialogs, UploadMovesTheBarByTheFileSize)
{
    // Two blocks exactly: a 2048-byte field carries 2048 - 17 = 2031 bytes, and 2 * 2031 = 4062.
    // The bar runs to 1000, so one block moves it to 1000 * 2031 / 4062 = 500.
    std::strcpy(Wnd.FileTransfer.PcFileName, files.Write("up.bin", std::string(4062, 'x')).c_str());
    Wnd.bCloseOnCompletion = 1;
    CDlgFileTransferProgress dialog;
    int afterFirstBlock = -1;
    std::thread host;
    QTimer::singleShot(0, [&] {
        host = std::thread([] {
            auto exchange = [](const ft::Bytes& field) {
                DataStreamHooks().ProcessFileTransferSF(field.data(), field.size());
                DataStreamHooks().SendFileTransferReply();
            };
            exchange(ft::Open());
            exchange(ft::Get());
        });
        // This join holds up the UI thread, so the hooks must finish without waiting for it; the
        // label changes only when qWaitFor lets events through.
        host.join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QLabel>(dialog, IDC_PROG_BYTES)->text() == "2031"; }, 5000));
        afterFirstBlock = Find<QProgressBar>(dialog, IDC_PROG_BAR)->value();
        host = std::thread([] {
            // The first Get takes the remaining 2031 bytes, the others find the file at its end.
            for (const ft::Bytes& f : {ft::Get(), ft::Get(), ft::Get(), ft::Close(), ft::Open("FT:MSG "),
                                       ft::Insert("TRANS03$"), ft::Close()}) {
                DataStreamHooks().ProcessFileTransferSF(f.data(), f.size());
                DataStreamHooks().SendFileTransferReply();
            }
        });
    });
    EXPECT_EQ(dialog.Run(), IDOK); // closes itself: close when complete is checked
    host.join();
    EXPECT_EQ(afterFirstBlock, 500);
    EXPECT_EQ(Find<QProgressBar>(dialog, IDC_PROG_BAR)->value(), 1000);
    EXPECT_TRUE(dialog.Outcome().success);
}

} // namespace
