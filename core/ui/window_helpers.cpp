/*
 * Gives dialogs their centring, mouse-flush and context-help behaviour. Help rests on two dynamic
 * properties that SetControlHelp puts on a control; F1 and right clicks both end in ShowHelpOf,
 * which turns them into a popup. A DialogHelp event filter feeds that path, F1 by way of the
 * focused widget and right clicks by way of the widget under the pointer. Controls must be tagged
 * before they can show anything, but the filter may be installed earlier because the properties
 * are read at each request.
 */
#include "core/ui/window_helpers.h"

#include "core/helpers.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QWhatsThis>
#include <QWidget>

namespace {

// QRect::right() is left + width - 1, so the edges are computed from the size to be exclusive:
// left 10 and width 100 give right 110, not 109.
WindowRect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class MouseEater : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }
};

// The deepest child of `parent` whose area holds `global`, hidden and disabled ones too.
QWidget* DeepestChildAt(QWidget* parent, const QPoint& global)
{
    for (QObject* obj : parent->children()) {
        auto* child = qobject_cast<QWidget*>(obj);
        // A child dialog or popup is in the children list too, but it is a window of its own and
        // not part of this one's surface.
        if (!child || child->isWindow())
            continue;
        // Plain geometry is tested because QWidget::childAt would pass over hidden children. Where
        // siblings overlap, the first in child order wins.
        if (QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(global))
            return DeepestChildAt(child, global);
    }
    return parent;
}

} // namespace

std::string ResourceFileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

void CenterWindowInWorkArea(QWidget* window, QWidget* reference)
{
    QScreen* screen = reference ? reference->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    // Without a reference the work area stands in for it, which centres the window on the screen.
    const QRect ref = reference ? reference->frameGeometry() : work;
    // The frame is included on purpose: move() also places the frame's corner, so size and
    // position refer to the same rectangle.
    const QRect own = window->frameGeometry();
    int x = 0, y = 0;
    CenterInWorkArea(own.width(), own.height(), ToRect(ref), ToRect(work), x, y);
    window->move(x, y);
}

void FlushMouseMessages()
{
    MouseEater eater;
    qApp->installEventFilter(&eater);
    // Events other than the four mouse kinds are delivered normally here, so paint, timer and
    // posted-event handlers may run before this call returns.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&eater);
}

namespace {

bool ShowHelpOf(QWidget* owner, QWidget* control, const QPoint& globalPoint)
{
    // A property that was never set reads as 0, so an untagged control ends here without a popup.
    const unsigned controlId = control->property("controlId").toUInt();
    const unsigned helpId = control->property("helpId").toUInt();
    if (controlId == 0 || helpId == 0)
        return false;
    auto text = LoadResString(helpId);
    if (!text)
        return false;
    QWhatsThis::showText(globalPoint, QString::fromStdString(*text), owner);
    return true;
}

} // namespace

bool ShowControlHelp(QWidget* owner, QWidget* dialog, const QPoint& globalPoint)
{
    // The part of a control under the point (a list's viewport, a combo box's edit) stands
    // for the control.
    QWidget* control = DeepestChildAt(dialog, globalPoint);
    // Clicking a list hits its viewport, which has no id, so the walk goes up to the tagged list.
    // Reaching the dialog means that nothing on the way was tagged.
    while (control != dialog && control->property("controlId").toUInt() == 0)
        control = control->parentWidget();
    return control != dialog && ShowHelpOf(owner, control, globalPoint);
}

bool ShowContextHelp(QWidget* owner, QWidget* control)
{
    // F1 carries no mouse position, so the control's centre serves as the point. Parents are not
    // searched here: the control needs its own ids.
    return ShowHelpOf(owner, control, control->mapToGlobal(control->rect().center()));
}

void SetControlHelp(QWidget* control, unsigned controlId)
{
    control->setProperty("controlId", controlId);
    // Control 1001 gets help string 0x50000 + 1001 = 328681.
    control->setProperty("helpId", HelpIdOf(controlId));
}

namespace {

class DialogHelp : public QObject {
public:
    // The owner is also the QObject parent, so the filter is destroyed with it and m_owner does
    // not outlive its widget.
    DialogHelp(QWidget* owner, bool withF1, bool withRightClick)
        : QObject(owner), m_owner(owner), m_withF1(withF1), m_withRightClick(withRightClick)
    {
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // This test precedes the owner check because the watched object is the disabled control
        // itself. Enabled controls are left to handle the click first.
        if (m_withRightClick && e->type() == QEvent::ContextMenu && DisabledControl(watched)) {
            ShowControlHelp(m_owner, m_owner, static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        if (watched != m_owner)
            return false;
        // An F1 that arrives at the owner was not accepted by the focused control. It is consumed
        // even when no help can be shown.
        if (m_withF1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
            if (QWidget* focus = m_owner->focusWidget())
                ShowContextHelp(m_owner, focus);
            return true;
        }
        if (m_withRightClick && e->type() == QEvent::ContextMenu) {
            ShowControlHelp(m_owner, m_owner, static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        return false;
    }

private:
    // A disabled control of the owner: it does not pass its right click on.
    bool DisabledControl(QObject* watched) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && !widget->isEnabled() && m_owner->isAncestorOf(widget);
    }

    QWidget* m_owner;
    bool m_withF1;
    bool m_withRightClick;
};

} // namespace

void InstallDialogHelp(QDialog* dialog, bool withF1)
{
    // On the application, so that the right clicks of disabled controls are seen too.
    qApp->installEventFilter(new DialogHelp(dialog, withF1, true));
}

void InstallPageF1Help(QWidget* page)
{
    page->installEventFilter(new DialogHelp(page, true, false));
}
