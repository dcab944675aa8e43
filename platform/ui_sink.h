// The one road from domain code and worker threads to the user interface. Nothing outside
// the UI layer touches a widget: private messages (WMU_*), timers (IDT_*), message boxes
// and beeps go through this sink, which the UI layer installs at start-up. Without an
// installed sink (tests, early start-up) a null sink drops posts and answers boxes with 0.
#pragma once

#include <cstdint>
#include <string>

// Windows message-box style bits and answers, by their Windows values.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// TransferDialog: the file-transfer progress dialog while it is open.
enum class UiTarget { Frame, View, TransferDialog };

class IUiSink {
public:
    virtual ~IUiSink() = default;
    // Queues a private message for the frame or the view; safe from any thread.
    virtual void Post(UiTarget target, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) = 0;
    // Starts (or restarts) and stops a timer of the target window; safe from any thread.
    virtual void StartTimer(UiTarget target, unsigned id, unsigned milliseconds) = 0;
    virtual void StopTimer(UiTarget target, unsigned id) = 0;
    // Shows a modal box and returns its answer. From a worker thread the box is shown on the
    // UI thread; the worker waits for the answer unless `wait` is false (then the result is 0).
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type, bool wait = true) = 0;
    // Sounds the alarm; calls that arrive while one is pending are merged.
    virtual void Beep() = 0;
    virtual bool IsUiThread() const = 0;
    // On the UI thread: dispatches queued events until none is left. False when the program
    // is quitting; the quit stays pending for the main loop.
    virtual bool PumpMessages() { return true; }
    // Sets the main window's title; safe from any thread.
    virtual void SetWindowTitle(const std::string&) {}
};

IUiSink& UiSink();
// Installs the sink of the UI layer; nullptr restores the null sink.
void SetUiSink(IUiSink* sink);
