// The Transfer menu's settings command opens the options dialog from the frame, and its
// policy keeps it from running.
#include "automation/ui/file_transfer_dialogs.h"
#include "automation/transfer_dialog_rules.h"
#include "tests/terminal_ui/frame_fixture.h"
#include "terminal/commands.h"

#include <QSpinBox>

namespace {

using TransferMenu = FrameTest;

// Sends the settings command to a frame and answers the modal dialog from a zero timer queued
// beforehand, since OnCommand doesn't return until the dialog closes. Entering 8 must store 8 *
// 1024 = 8192 and mark the configuration modified.
TEST_F(TransferMenu, SettingsCommandRunsTheOptionsDialog)
{
    Wnd.bSessionLoaded = 1;
    Wnd.FileTransfer.StructuredFieldSize = 2048;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = QTest::qWaitFor([] { return qobject_cast<CDlgFileTransferOptions*>(QApplication::activeModalWidget()); }, 5000);
        if (auto* dialog = qobject_cast<CDlgFileTransferOptions*>(QApplication::activeModalWidget())) {
            dialog->findChild<QSpinBox*>(QString("Control%1").arg(IDC_OPT_FIELD_SIZE))->setValue(8);
            dialog->accept();
        }
    });
    EXPECT_TRUE(frame->OnCommand(ID_TRANSFER_SETTINGS));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Wnd.FileTransfer.StructuredFieldSize, 8192);
    EXPECT_EQ(Wnd.bModified, 1);

    // Either code alone is enough to block the command; no timer is queued here, so a dialog that
    // did open would stay open.
    for (int code : {403, 504}) {
        DisabledPolicies() = {code};
        EXPECT_FALSE(frame->OnCommand(ID_TRANSFER_SETTINGS)) << code;
    }
    EXPECT_FALSE(frame->OnCommand(ID_FILE_TRANSFER)); // not connected
}

} // namespace
