/*
 * Drives the message box functions against a recording sink and the audit log, checking which
 * boxes appear, what they answer and what is logged. The fixture opens the log for each test, and
 * Log() closes it before reading, so a test calls it once, after its last box. Silent mode
 * suppresses the box but still logs its text.
 */
#include "core/message_box.h"

#include "audit_log_fixture.h"
#include "fake_ui_sink.h"

#include <thread>

namespace {

class MessageBoxTest : public TracingTest {
protected:
    void SetUp() override
    {
        TracingTest::SetUp();
        OpenAuditFile("orvane.dbg");
    }
    std::string Log()
    {
        CloseAuditFile();
        return ReadLog();
    }
    FakeUiSink sink;
};

struct SilentCase {
    std::uint8_t startedByOle;
    std::int32_t hllapi;
    bool silent;
};

// Either flag alone is enough to make the program silent.
const SilentCase kModes[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {1, 1, true}};

TEST_F(MessageBoxTest, PlainBoxIsLoggedAndShownUnlessSilent)
{
    for (const auto& m : kModes) {
        sink.boxes.clear();
        Wnd.bStartedByOle = m.startedByOle;
        Wnd.bHllapiMode = m.hllapi;
        int answer = MsgBox(MB_YESNO | MB_ICONQUESTION, 61204);
        // A silent MsgBox answers 0, whereas a silent MsgBoxFormat answers IDNO; callers must not
        // treat the two alike.
        EXPECT_EQ(answer, m.silent ? 0 : IDYES);
        ASSERT_EQ(sink.boxes.size(), m.silent ? 0u : 1u);
        if (!m.silent) {
            EXPECT_EQ(sink.boxes[0].caption, "Orvane");
            EXPECT_EQ(sink.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
            EXPECT_EQ(sink.boxes[0].text, *LoadResString(61204));
        }
    }
    const std::string log = Log();
    size_t count = 0;
    // Only the first search needs the full text. The later ones look for the bare prefix, so a
    // further box with any other text would also raise the count.
    for (size_t p = log.find("MessageBox: " + *LoadResString(61204)); p != std::string::npos;
         p = log.find("MessageBox: ", p + 1))
        ++count;
    EXPECT_EQ(count, 4u);
}

TEST_F(MessageBoxTest, IconsOfTheShortForms)
{
    ErrorBox(10911);
    InfoBox(10911);
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(sink.boxes[1].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(MessageBoxTest, MissingStringShowsNothing)
{
    EXPECT_EQ(MsgBox(MB_OK, 59999), 0);
    EXPECT_EQ(MsgBoxFormat(MB_YESNO, 59999, 1), IDNO);
    // A missing first string suppresses the combined box, while a missing second one does not, as
    // CombinedBox shows.
    ErrorBox2(59999, 61204);
    ErrorBoxFromThread(59999);
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(Log().find("MessageBox"), std::string::npos);
}

TEST_F(MessageBoxTest, FormattedBoxIsLoggedOnlyWhenSilent)
{
    // The sink's preset answer comes back as it is, even though an OK box has no Yes button.
    EXPECT_EQ(MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, 61272, 7), IDYES);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "This platform (7) is not supported.");
    Wnd.bHllapiMode = 1;
    EXPECT_EQ(MsgBoxFormat(MB_YESNO, 61272, 8), IDNO);
    EXPECT_EQ(sink.boxes.size(), 1u);
    const std::string log = Log();
    // The 7 was shown and the 8 was silenced, so only the 8 may be in the log.
    EXPECT_EQ(log.find("(7) is not"), std::string::npos);
    EXPECT_NE(log.find("MessageBox: This platform (8) is not supported."), std::string::npos);
}

TEST_F(MessageBoxTest, CombinedBox)
{
    ErrorBox2(10911, 61204);
    // With the second string missing, the box still appears and keeps the two line feeds after the
    // first string.
    ErrorBox2(10911, 59999);
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].text, *LoadResString(10911) + "\n\n" + *LoadResString(61204));
    EXPECT_EQ(sink.boxes[1].text, *LoadResString(10911) + "\n\n");
    EXPECT_EQ(sink.boxes[0].type, MB_OK | MB_ICONSTOP);
    Wnd.bStartedByOle = 1;
    ErrorBox2(10911, 61204);
    EXPECT_EQ(sink.boxes.size(), 2u);
    const std::string log = Log();
    // The log is read after all the calls, so these checks show that both prefixes are used but
    // not which call wrote which.
    EXPECT_NE(log.find("MessageBox: " + *LoadResString(10911)), std::string::npos);
    EXPECT_NE(log.find("ERROR: " + *LoadResString(10911)), std::string::npos);
}

// A worker waits for the answer unless it holds a screen lock; then the box is shown
// without waiting and a question counts as answered No.
TEST_F(MessageBoxTest, WorkerHoldingALockDoesNotWait)
{
    // From here the sink reports every caller as being off the UI thread.
    sink.uiThread = false;
    ProcessMutex screen;
    int free = 0, held = 0, heldPlain = 0;
    std::thread worker([&] {
        free = MsgBoxFormat(MB_YESNO, 61272, 1);
        // Taken after the first question, so the same call is tried once free and once holding the
        // lock. It is held until the lambda ends and so covers the plain box too.
        MutexLock lock(&screen);
        held = MsgBoxFormat(MB_YESNO, 61272, 2);
        heldPlain = MsgBox(MB_YESNO, 61204);
    });
    // The join must come before the checks, because the worker writes the three answers without a
    // lock.
    worker.join();
    ASSERT_EQ(sink.boxes.size(), 3u);
    EXPECT_TRUE(sink.boxes[0].wait);
    EXPECT_EQ(free, IDYES);
    EXPECT_FALSE(sink.boxes[1].wait);
    EXPECT_EQ(held, IDNO);
    EXPECT_FALSE(sink.boxes[2].wait);
    EXPECT_EQ(heldPlain, 0);
}

TEST_F(MessageBoxTest, ErrorBoxFromThreadNeverWaits)
{
    // uiThread is still true here, so the missing wait comes from the function itself and not from
    // the calling thread.
    ErrorBoxFromThread(10911);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_FALSE(sink.boxes[0].wait);
    EXPECT_EQ(sink.boxes[0].type, MB_OK | MB_ICONSTOP);
    Wnd.bHllapiMode = 1;
    ErrorBoxFromThread(10911);
    EXPECT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(Log().find("MessageBox: " + *LoadResString(10911)), std::string::npos);
}

TEST_F(MessageBoxTest, BeepGoesToTheSink)
{
    BeepAsync();
    BeepAsync();
    EXPECT_EQ(sink.beeps, 2);
}

} // namespace
