/*
 * Carries a message number and two parameters to a target object through Qt's event queue.
 */
#include "terminal/ui/private_message.h"

#include <QCoreApplication>

PrivateMessageEvent::PrivateMessageEvent(unsigned m, std::uintptr_t w, std::intptr_t l)
    : QEvent(EventType()), msg(m), wParam(w), lParam(l)
{
}

QEvent::Type PrivateMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostPrivateMessage(QObject* target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // The queue owns the event and deletes it after delivery; without a target none is created.
    if (target)
        QCoreApplication::postEvent(target, new PrivateMessageEvent(msg, wParam, lParam));
}
