// A private window message (WMU_*, WM_CLOSE, WM_COMMAND) delivered to the frame or the view
// as a posted Qt event, so that it is handled on the user-interface thread in posting order.
#pragma once

#include <QEvent>
#include <cstdint>

class PrivateMessageEvent : public QEvent {
public:
    PrivateMessageEvent(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

    static QEvent::Type EventType();

    unsigned msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Posts a private message to a frame or view object; safe from any thread.
void PostPrivateMessage(QObject* target, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
