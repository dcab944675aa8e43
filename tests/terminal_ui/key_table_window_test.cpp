/*
 * Opens the default keyboard table and checks its text, its scrolling and that it opens only once.
 * The tests hold no owner of the window but find it among the top-level widgets. Message boxes go
 * to a recording sink, which has to stay installed until the window is closed.
 */
#include "frame_fixture.h"

#include "terminal/key_table_text.h"
#include "terminal/ui/key_table_window.h"

#include "../support/answering_sink.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {

class KeyTableWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadResourceFile());
        SetUiSink(&sink);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its window open, and the next test would
        // then find it.
        if (QPlainTextEdit* w = Window())
            w->close();
        QApplication::processEvents();
        SetUiSink(nullptr);
    }
    static QPlainTextEdit* Window()
    {
        // Hidden widgets are skipped, because a closed window can stay in this list until it is
        // deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "keyboardTable" && w->isVisible())
                return qobject_cast<QPlainTextEdit*>(w);
        return nullptr;
    }
    // The number of the text line shown at a height of the window's text area.
    static int LineAt(QPlainTextEdit* w, int y) { return w->cursorForPosition(QPoint(1, y)).blockNumber(); }

    AnsweringSink sink;
};

TEST_F(KeyTableWindowTest, ShowsTheTableOnceAndRefusesASecondWindow)
{
    OnDefaultKeyboardTable();
    QPlainTextEdit* w = Window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(IsKeyboardTableOpen());
    EXPECT_EQ(w->windowTitle().toStdString(), LoadResString(11006).value_or("?"));
    const std::vector<std::string> lines = KeyTableLines(LoadResString(61223, 2000).value_or(""));
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(w->toPlainText().split('\n').size(), static_cast<int>(lines.size()));
    EXPECT_EQ(w->document()->lastBlock().text().toStdString(), lines.back());
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose)); // never keeps the program running

    OnDefaultKeyboardTable();
    // The second call reports through exactly one message box and opens nothing.
    EXPECT_EQ(sink.boxes, std::vector<std::string>{LoadResString(61416).value_or("?")});
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += top->objectName() == "keyboardTable" && top->isVisible();
    EXPECT_EQ(windows, 1);

    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(IsKeyboardTableOpen());
}

TEST_F(KeyTableWindowTest, ScrollingReachesTheFirstAndTheLastLine)
{
    OnDefaultKeyboardTable();
    QPlainTextEdit* w = Window();
    ASSERT_NE(w, nullptr);
    // Four lines of height force a scroll range.
    w->resize(w->width(), w->fontMetrics().lineSpacing() * 4);
    QApplication::processEvents();
    QScrollBar* bar = w->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the text should not fit four lines";
    EXPECT_EQ(bar->value(), 0); // the text starts at its first line
    EXPECT_EQ(LineAt(w, 1), 0);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // Two pixels above the lower edge is still inside the last visible line. Block numbers start
    // at 0, so the last is blockCount() - 1.
    EXPECT_EQ(LineAt(w, w->viewport()->height() - 2), w->document()->blockCount() - 1);
    bar->setValue(bar->minimum());
    QApplication::processEvents();
    EXPECT_EQ(LineAt(w, 1), 0);
}

} // namespace
