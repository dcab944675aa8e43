// Runs a step on the modal dialog of a test once it is open (once a dialog of type D is the
// modal window); chooses an item of a popup menu; finds a dialog's control by its id.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

// Polls every 10 ms until `find` gives a widget, then stops and runs `act` on it once.
template <class W>
void OnFound(std::function<W*()> find, std::function<void(W&)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
        W* found = find();
        if (!found)
            return;
        timer->stop();
        timer->deleteLater();
        act(*found);
    });
    timer->start(10);
}

template <class D = QDialog>
void OnOpen(std::type_identity_t<std::function<void(D&)>> act)
{
    OnFound<D>([] { return qobject_cast<D*>(QApplication::activeModalWidget()); }, std::move(act));
}

// Once a popup menu is open, chooses the action that `pick` returns with the Return key, as a
// user would; a null action closes the menu without a choice.
inline void OnPopup(std::function<QAction*(QMenu&)> pick)
{
    OnFound<QMenu>([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                   [pick](QMenu& menu) {
                       QAction* chosen = pick(menu);
                       if (!chosen) {
                           menu.close();
                           return;
                       }
                       menu.setActiveAction(chosen);
                       QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                       QApplication::sendEvent(&menu, &enter);
                   });
}

// The menu's action whose data is `command`, or nullptr.
inline QAction* ActionOf(QMenu& menu, unsigned command)
{
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->data().toUInt() == command)
            return a;
    return nullptr;
}

template <class W>
W& Ctl(QWidget& dialog, unsigned id)
{
    W* w = dialog.findChild<W*>(QStringLiteral("ctl%1").arg(id));
    if (!w)
        throw std::runtime_error("no control " + std::to_string(id));
    return *w;
}
