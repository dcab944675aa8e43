/*
 * Exercises the Qt sink that carries UI requests from any thread to the UI thread. Worker threads
 * reach it through UiSink(), which finds the sink a test has constructed. Requests wait until
 * ProcessUntil runs the UI thread's events and then arrive at the receiver registered for their
 * target. Message boxes are answered by timers, because an open box holds the UI thread in its own
 * event loop. Posts may be merged while they wait, by a rule set for a target and message number.
 */
#include "core/ui/qt_ui_sink.h"

#include "core/wnd_data.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Received {
    unsigned msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool onUiThread;
};

// Records what the sink delivers, and whether it came on the thread that owns the application. The
// lists have no lock, so they rely on delivery taking place on the UI thread, where the tests read
// them.
class RecordingReceiver : public IUiReceiver {
public:
    void ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        messages.push_back({msg, wParam, lParam, QThread::currentThread() == qApp->thread()});
    }
    void StartTimer(unsigned id, unsigned ms) override { timers.push_back({id, ms}); }
    void StopTimer(unsigned id) override { stopped.push_back(id); }

    std::vector<Received> messages;
    std::vector<std::pair<unsigned, unsigned>> timers;
    std::vector<unsigned> stopped;
};

// SoundBeep is replaced by a counter, so a test can tell how many requests led to a sound.
class CountingSink : public CQtUiSink {
public:
    int beeps = 0;

protected:
    void SoundBeep() override { ++beeps; }
};

// Runs the UI events until done() holds, for at most 2000 rounds with a sleep of at least 1 ms
// each. Giving up is not reported, so the caller has to check its condition again afterwards.
void ProcessUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(QtUiSink, PostsReachTheirReceiverOnTheUiThreadInOrder)
{
    CountingSink sink;
    RecordingReceiver frame, view;
    sink.SetReceiver(UiTarget::Frame, &frame);
    sink.SetReceiver(UiTarget::View, &view);
    std::thread worker([] {
        // Even numbers go to the frame and odd ones to the view: i = 2 becomes the frame's second
        // message, 0x402 with wParam 2 and lParam -2. The negative lParam shows that the sign is
        // kept.
        for (unsigned i = 0; i < 50; ++i)
            UiSink().Post(i % 2 ? UiTarget::View : UiTarget::Frame, 0x400 + i, i, -static_cast<std::intptr_t>(i));
        UiSink().StartTimer(UiTarget::View, 7, 200);
        UiSink().StopTimer(UiTarget::View, 6);
    });
    worker.join();
    // StopTimer is the last request made, so once it has arrived the timer request before it
    // should have too.
    ProcessUntil([&] { return frame.messages.size() + view.messages.size() == 50 && !view.stopped.empty(); });
    ASSERT_EQ(frame.messages.size(), 25u);
    ASSERT_EQ(view.messages.size(), 25u);
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(frame.messages[i].msg, 0x400 + 2 * i);
        EXPECT_EQ(frame.messages[i].wParam, 2 * i);
        EXPECT_EQ(frame.messages[i].lParam, -static_cast<std::intptr_t>(2 * i));
        EXPECT_TRUE(frame.messages[i].onUiThread);
        EXPECT_EQ(view.messages[i].msg, 0x400 + 2 * i + 1);
    }
    EXPECT_EQ(view.timers, (std::vector<std::pair<unsigned, unsigned>>{{7, 200}}));
    EXPECT_EQ(view.stopped, std::vector<unsigned>{6});
    EXPECT_TRUE(frame.timers.empty());
}

TEST(QtUiSink, PostWithoutReceiverIsDropped)
{
    CountingSink sink;
    RecordingReceiver frame;
    UiSink().Post(UiTarget::Frame, 0x401);
    // The events are run while no receiver is set, so the first post is dropped and cannot reach
    // the receiver registered next.
    QCoreApplication::processEvents();
    sink.SetReceiver(UiTarget::Frame, &frame);
    UiSink().Post(UiTarget::Frame, 0x402);
    ProcessUntil([&] { return !frame.messages.empty(); });
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0].msg, 0x402u);
}

// Presses the button of `which` on the next message box that opens.
void AnswerNextBox(QMessageBox::StandardButton which, QMessageBox::Icon* icon = nullptr,
                   QMessageBox::StandardButtons* buttons = nullptr, QMessageBox::StandardButton* def = nullptr)
{
    auto* timer = new QTimer;
    // The lambda keeps copies of the pointers and runs after this function has returned, so their
    // targets have to live until the box is answered.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (icon)
            *icon = box->icon();
        if (buttons)
            *buttons = box->standardButtons();
        if (def)
            *def = box->standardButton(box->defaultButton());
        if (which == QMessageBox::NoButton)
            box->close(); // as the window's close button or Escape
        else
            box->button(which)->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(QtUiSink, WorkerWaitsForTheAnswerWhenAskedTo)
{
    CountingSink sink;
    // Atomic, because the UI thread polls it while the worker is still running.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = UiSink().MessageBox("Go on?", "Orvane", MB_YESNO, true); });
    AnswerNextBox(QMessageBox::Yes);
    ProcessUntil([&] { return answer != -1; });
    worker.join();
    EXPECT_EQ(answer, IDYES);
}

TEST(QtUiSink, BoxNotWaitedForReturnsAtOnce)
{
    CountingSink sink;
    int answer = -1;
    std::thread worker([&] { answer = UiSink().MessageBox("Printer failed", "Orvane", MB_ICONSTOP, false); });
    worker.join(); // returns without a running event loop
    EXPECT_EQ(answer, 0);
    bool shown = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text() == "Printer failed";
            box->accept();
            timer->stop();
        }
    });
    timer->start(10);
    ProcessUntil([&] { return shown; });
    EXPECT_TRUE(shown);
    delete timer;
}

TEST(QtUiSink, BoxStylesAndAnswers)
{
    // A closed box gives the answer that declines: with only Yes and No that is IDNO, and with a
    // Cancel button IDCANCEL. The first button is the default unless MB_DEFBUTTON2 picks the
    // second.
    struct Case {
        unsigned type;
        QMessageBox::StandardButton press;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton def;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONSTOP, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Cancel, QMessageBox::Information,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, IDYES},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::NoButton, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, IDNO}, // closed: No
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, QMessageBox::NoButton, QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, IDCANCEL},
    };
    CountingSink sink;
    for (const auto& c : cases) {
        QMessageBox::Icon icon{};
        QMessageBox::StandardButtons buttons{};
        QMessageBox::StandardButton def{};
        AnswerNextBox(c.press, &icon, &buttons, &def);
        EXPECT_EQ(sink.MessageBox("text", "Orvane", c.type, true), c.answer) << c.type;
        EXPECT_EQ(icon, c.icon) << c.type;
        EXPECT_EQ(buttons, c.buttons) << c.type;
        EXPECT_EQ(def, c.def) << c.type;
    }
}

TEST(QtUiSink, BeepsWhilePendingAreMerged)
{
    CountingSink sink;
    std::thread worker([] {
        for (int i = 0; i < 100; ++i)
            UiSink().Beep();
    });
    // The worker ends before the UI thread handles anything, so all 100 beeps are requested while
    // the first is still pending, and one sound results. A beep after that delivery counts anew.
    worker.join();
    ProcessUntil([&] { return sink.beeps > 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.beeps, 1);
    sink.Beep();
    ProcessUntil([&] { return sink.beeps > 1; });
    EXPECT_EQ(sink.beeps, 2);
}

TEST(QtUiSink, QuittingShowsNoBoxAndStopsPumping)
{
    CountingSink sink;
    EXPECT_TRUE(sink.PumpMessages());
    sink.SetQuitting();
    EXPECT_FALSE(sink.PumpMessages());
    // 0 is none of the button answers, so a caller can tell that no box was answered.
    EXPECT_EQ(sink.MessageBox("late", "Orvane", MB_YESNO, true), 0);
    // A worker is not left waiting for a loop that no longer runs.
    int answer = -1;
    std::thread worker([&] { answer = UiSink().MessageBox("late", "Orvane", MB_YESNO, true); });
    worker.join();
    EXPECT_EQ(answer, 0);
}

TEST(QtUiSink, TitleOfTheMainWindowFromAnyThread)
{
    CountingSink sink;
    QMainWindow frame;
    // hWnd holds an untyped pointer, which can only be turned back into the type it was made from,
    // so the frame is stored as a QWidget.
    Wnd.hWnd = static_cast<QWidget*>(&frame);
    std::thread worker([] { UiSink().SetWindowTitle("Orvane - Host A *"); });
    worker.join();
    ProcessUntil([&] { return frame.windowTitle() == "Orvane - Host A *"; });
    EXPECT_EQ(frame.windowTitle(), "Orvane - Host A *");
    sink.SetWindowTitle("Orvane");
    // On the UI thread the title is set during the call, without a round of the event loop.
    EXPECT_EQ(frame.windowTitle(), "Orvane");
    Wnd.hWnd = nullptr;
}

} // namespace

namespace {

TEST(QtUiSink, PostsWhilePendingMergeByTheirRule)
{
    CountingSink sink;
    RecordingReceiver view;
    sink.SetReceiver(UiTarget::View, &view);
    sink.SetMerge(UiTarget::View, 0x500, UiMerge::OrParam);
    sink.SetMerge(UiTarget::View, 0x501, UiMerge::KeepLast);
    std::thread worker([] {
        // Only round 500 posts a 1 for 0x500, so its merged value is 1 only if the parameters are
        // combined. For 0x501 with wParam 7 the last round, 99999, is odd and leaves 1. The posts
        // with wParam 8 stay apart, as this rule merges only posts of equal wParam.
        for (int i = 0; i < 100000; ++i) {
            UiSink().Post(UiTarget::View, 0x500, 0, i == 500 ? 1 : 0);
            UiSink().Post(UiTarget::View, 0x501, 7, i % 2);
            UiSink().Post(UiTarget::View, 0x501, 8, 5);
        }
        UiSink().Post(UiTarget::View, 0x502, 0, 1); // not merged
        UiSink().Post(UiTarget::View, 0x502, 0, 2);
    });
    worker.join();
    ProcessUntil([&] { return view.messages.size() >= 5; });
    QCoreApplication::processEvents();
    ASSERT_EQ(view.messages.size(), 5u); // a flood leaves one of each behind
    EXPECT_EQ(view.messages[0].msg, 0x500u);
    EXPECT_EQ(view.messages[0].lParam, 1);
    EXPECT_EQ(view.messages[1].msg, 0x501u);
    EXPECT_EQ(view.messages[1].wParam, 7u);
    EXPECT_EQ(view.messages[1].lParam, 1); // the last one posted
    EXPECT_EQ(view.messages[2].wParam, 8u);
    EXPECT_EQ(view.messages[3].lParam, 1);
    EXPECT_EQ(view.messages[4].lParam, 2);
    for (const Received& r : view.messages)
        EXPECT_TRUE(r.onUiThread);
}

TEST(QtUiSink, OncePerFramePostsAreDeliveredAtMostOncePerFrameAndNeverLost)
{
    CountingSink sink;
    RecordingReceiver view;
    sink.SetReceiver(UiTarget::View, &view);
    sink.SetMerge(UiTarget::View, 0x510, UiMerge::OncePerFrame);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The worker posts without pause for 200 ms, and the closing 1 tells the final post from
        // the rest.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end)
            UiSink().Post(UiTarget::View, 0x510, 0, 0);
        UiSink().Post(UiTarget::View, 0x510, 0, 1); // the last one must arrive
        done = true;
    });
    ProcessUntil([&] { return done && !view.messages.empty() && view.messages.back().lParam == 1; });
    worker.join();
    ASSERT_FALSE(view.messages.empty());
    EXPECT_EQ(view.messages.back().lParam, 1);
    // The bound is the number of frames that fit in 200 ms plus two, so delivering the posts one
    // by one would exceed it.
    EXPECT_LE(view.messages.size(), 200u / CQtUiSink::kFrameMs + 2);
}

} // namespace
