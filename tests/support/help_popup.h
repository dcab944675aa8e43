// Whether a context-help popup (QWhatsThis) is on the screen; F1 and a right click on a
// control, and the controls of a dialog that have no help text.
#pragma once

#include "core/ui/window_helpers.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QString>
#include <QWhatsThis>
#include <QWidget>
#include <algorithm>
#include <initializer_list>
#include <vector>

inline bool HelpPopupShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QString(w->metaObject()->className()) == "QWhatsThat")
            return true;
    return false;
}

// Whether F1 on `control`, focused, brings up a popup; the popup is closed again.
inline bool F1ShowsHelp(QWidget& control)
{
    control.setFocus();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&control, &f1);
    const bool shown = HelpPopupShown();
    QWhatsThis::hideText();
    return shown;
}

// Whether a right click on `control` brings up a popup; the popup is closed again.
inline bool RightClickShowsHelp(QWidget& control)
{
    const QPoint at(3, 3);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, control.mapToGlobal(at));
    QApplication::sendEvent(&control, &click);
    const bool shown = HelpPopupShown();
    QWhatsThis::hideText();
    return shown;
}

// The ids of the "ctl<id>" controls of `dialog` whose help text is missing, `skip` left out.
inline std::vector<unsigned> ControlsWithoutHelp(const QWidget& dialog, std::initializer_list<unsigned> skip)
{
    std::vector<unsigned> missing;
    for (QWidget* control : dialog.findChildren<QWidget*>(QRegularExpression("^ctl\\d+$"))) {
        const unsigned id = control->objectName().mid(3).toUInt();
        if (std::find(skip.begin(), skip.end(), id) == skip.end() && !LoadResString(HelpIdOf(id)))
            missing.push_back(id);
    }
    return missing;
}
