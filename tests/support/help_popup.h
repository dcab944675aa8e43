// Whether a context-help popup (QWhatsThis) is on the screen, and the F1 and right-click
// steps that bring one up.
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
#include <set>
#include <vector>

inline bool HelpPopupShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QString(w->metaObject()->className()) == "QWhatsThat")
            return true;
    return false;
}

// F1 on `control`, focused first: whether it showed a popup (hidden again).
inline bool F1ShowsHelp(QWidget& control)
{
    control.setFocus();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&control, &f1);
    const bool shown = HelpPopupShown();
    QWhatsThis::hideText();
    return shown;
}

// A right click on `control`: whether it showed a popup (hidden again).
inline bool RightClickShowsHelp(QWidget& control)
{
    const QPoint at = control.mapToGlobal(QPoint(3, 3));
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), at);
    QApplication::sendEvent(&control, &click);
    const bool shown = HelpPopupShown();
    QWhatsThis::hideText();
    return shown;
}

// The ids of the controls "ctl<id>" below `root` that have no help text, `except` aside.
inline std::vector<unsigned> ControlsWithoutHelp(const QWidget& root, const std::set<unsigned>& except)
{
    std::vector<unsigned> missing;
    for (QWidget* control : root.findChildren<QWidget*>(QRegularExpression("^ctl\\d+$"))) {
        const unsigned id = control->objectName().mid(3).toUInt();
        if (!except.count(id) && !LoadResString(HelpIdOf(id)))
            missing.push_back(id);
    }
    return missing;
}
