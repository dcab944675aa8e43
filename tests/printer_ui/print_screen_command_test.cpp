// The print-screen command to a file: the screen is taken under the host-update lock and
// written under the wait cursor; a failure is told with no lock held, so that the host's
// receiving thread never waits for the user, and with the normal cursor.
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/mutex.h"
#include "platform/string_table.h"
#include "printer/print_screen.h"
#include "printer/ui/print_screen_command.h"
#include "tests/core/fake_ui_sink.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Notes the lock and the cursor at the moment a box is shown, then passes the call on to
// FakeUiSink, whose boxes list the tests count and read.
struct LockWatchingSink : FakeUiSink {
    int MessageBox(const std::string& text, const std::string& caption, unsigned type, bool wait) override
    {
        lockHeld = ProcessMutex::AnyHeldByThisThread();
        waitCursor = QGuiApplication::overrideCursor() != nullptr;
        return FakeUiSink::MessageBox(text, caption, type, wait);
    }
    // Both flags start true, so the EXPECT_FALSE checks can pass only after MessageBox has run and
    // found no lock and no override cursor.
    bool lockHeld = true;
    bool waitCursor = true;
};

class PrintScreenCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData{};
        Wnd.strUserDir = dir.path().string();
        // Comes after the reset of Wnd, which would lose the handle. TearDown closes it, so each
        // test has a mutex of its own.
        Wnd.hHostUpdateMutex = CreateMutexHandle();
        Wnd.bPrintScreenToFile = 1;
        SetText(Wnd.szPrintScreenFileName, "screen.txt");
        PS.Resize(1, 4);
        PS.Clear(false);
        PS.m_pChars[0] = 'O';
        PS.m_pChars[1] = 'K';
    }
    void TearDown() override
    {
        SetPrintSelectionSource(nullptr);
        CloseMutexHandle(Wnd.hHostUpdateMutex);
        PS.Resize(24, 80);
    }

    TempDir dir;
    LockWatchingSink sink;
};

TEST_F(PrintScreenCommandTest, TheScreenIsTakenUnderTheLockAndWrittenUnderTheWaitCursor)
{
    bool locked = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // The command asks this source for a selection while it takes the screen, which makes it the
    // place to look at the lock and the cursor. The empty optional means no selection, so the
    // screen itself is written.
    SetPrintSelectionSource([&] {
        locked = ProcessMutex::AnyHeldByThisThread();
        const QCursor* c = QGuiApplication::overrideCursor();
        cursor = c ? c->shape() : Qt::ArrowCursor;
        return std::optional<std::vector<PrintedRow>>();
    });
    DoPrintScreen();
    // The one row is 4 cells wide: "OK", two cleared cells written as spaces, then the line end.
    EXPECT_EQ(dir.Read("screen.txt"), "OK  \r\n");
    EXPECT_TRUE(locked);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the normal cursor is back";
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(PrintScreenCommandTest, AFileThatCannotBeOpenedIsToldWithNoLockHeld)
{
    // The folder "no-folder" is never created, so the file cannot be opened.
    SetText(Wnd.szPrintScreenFileName, (dir.path() / "no-folder" / "screen.txt").string());
    DoPrintScreen();
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, LoadResString(61210).value_or("<missing>"));
    EXPECT_FALSE(sink.lockHeld) << "the host waited for the user's answer";
    EXPECT_FALSE(sink.waitCursor) << "the normal cursor is back before the box";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
