// The UI sink of the Qt user interface: private messages and timers go to the frame's and
// the view's receivers on the user-interface thread, message boxes are shown there (a
// worker waits for the answer only when asked to), and beeps are merged while one is
// pending. Messages that only say "this changed" are merged while one is pending, so that a
// host sending fast never grows the queue. Created on the user-interface thread.
#pragma once

#include "core/ui/ui_receiver.h"
#include "platform/ui_sink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <vector>

class QWidget;

// How posts of one message (same target, message and wParam) merge while one is pending.
enum class UiMerge : std::uint8_t {
    None,         // every post is delivered
    KeepLast,     // one delivery, with the last lParam
    OrParam,      // one delivery, with the lParams or-ed
    OncePerFrame, // as OrParam, and delivered at most once per display frame
};

class CQtUiSink : public QObject, public IUiSink {
    Q_OBJECT
public:
    CQtUiSink();
    ~CQtUiSink() override;

    // Only the user-interface thread changes the receivers.
    void SetReceiver(UiTarget target, IUiReceiver* receiver);

    // A quitting program shows no more boxes: they answer 0 at once.
    void SetQuitting() { m_quitting = true; }

    // Sets how posts of `msg` to `target` merge; safe from any thread.
    void SetMerge(UiTarget target, unsigned msg, UiMerge how);
    static constexpr int kFrameMs = 16;

    void Post(UiTarget target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void StartTimer(UiTarget target, unsigned id, unsigned milliseconds) override;
    void StopTimer(UiTarget target, unsigned id) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type, bool wait) override;
    void Beep() override;
    bool IsUiThread() const override;
    bool PumpMessages() override;
    void SetWindowTitle(const std::string& title) override;

protected:
    virtual void SoundBeep();

private:
    IUiReceiver* Receiver(UiTarget target) const;
    struct Pending {
        UiTarget target;
        unsigned msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        UiMerge how;
    };
    struct MergeRule {
        UiTarget target;
        unsigned msg;
        UiMerge how;
    };
    UiMerge MergeOf(UiTarget target, unsigned msg) const; // under m_postLock
    bool Merge(const Pending& post);                      // under m_postLock
    void Deliver(UiTarget target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
    // On the UI thread: delivers the merged posts that are due.
    void FlushMerged();
    int ShowBox(const std::string& text, const std::string& caption, unsigned type);

    IUiReceiver* m_frame = nullptr;
    IUiReceiver* m_view = nullptr;
    std::atomic<bool> m_beepPending{false};
    std::atomic<bool> m_quitting{false};

    std::mutex m_postLock; // innermost: held only to change the two lists below
    std::vector<MergeRule> m_rules;
    std::vector<Pending> m_pending; // merged posts not delivered yet, in the order of their first post
    bool m_flushQueued = false;
    QTimer m_frameTimer;        // the next display frame, while a once-per-frame post waits
    QElapsedTimer m_lastFrame;  // since the last once-per-frame delivery
};

// The box of a style: icon and buttons by their Windows bits; the answer by its Windows
// number. Parent: the main window in Wnd.hWnd, when there is one.
int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned type);
