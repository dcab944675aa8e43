// Whether a context-help popup (QWhatsThis) is on the screen.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

inline bool HelpPopupShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QString(w->metaObject()->className()) == "QWhatsThat")
            return true;
    return false;
}
