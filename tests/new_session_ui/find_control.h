// The control of a dialog or page by its id (object name "ctl<id>"); a missing one fails
// the test.
#pragma once

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

template <class W>
W& Ctl(QWidget& d, unsigned id)
{
    W* w = d.findChild<W*>(QStringLiteral("ctl%1").arg(id));
    if (!w)
        ADD_FAILURE() << "no control " << id, throw std::runtime_error("no control");
    return *w;
}
