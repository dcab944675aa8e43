// The UI sink of the Qt user interface: private messages and timers go to the frame's and
// the view's receivers on the user-interface thread, message boxes are shown there (a
// worker waits for the answer only when asked to), and beeps are merged while one is
// pending. Created on the user-interface thread.
#pragma once

#include "core/ui/ui_receiver.h"
#include "platform/ui_sink.h"

#include <QObject>
#include <atomic>
#include <cstddef>

class QWidget;

class CQtUiSink : public QObject, public IUiSink {
    Q_OBJECT
public:
    CQtUiSink();
    ~CQtUiSink() override;

    // Only the user-interface thread changes the receivers.
    void SetReceiver(UiTarget target, IUiReceiver* receiver);

    // A quitting program shows no more boxes: they answer 0 at once.
    void SetQuitting() { m_quitting = true; }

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
    int ShowBox(const std::string& text, const std::string& caption, unsigned type);

    IUiReceiver* m_receivers[3] = {}; // by UiTarget
    std::atomic<bool> m_beepPending{false};
    std::atomic<bool> m_quitting{false};
};

// The box of a style: icon and buttons by their Windows bits; the answer by its Windows
// number. Parent: the main window in Wnd.hWnd, when there is one.
int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned type);
