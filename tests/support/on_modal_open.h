// Runs a step on the modal dialog of a test once it is open (once a dialog of type D is the
// modal window); finds a dialog's control by its id.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

template <class D = QDialog>
void OnOpen(std::type_identity_t<std::function<void(D&)>> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start(10);
}

template <class W>
W& Ctl(QWidget& dialog, unsigned id)
{
    W* w = dialog.findChild<W*>(QStringLiteral("ctl%1").arg(id));
    if (!w)
        throw std::runtime_error("no control " + std::to_string(id));
    return *w;
}
