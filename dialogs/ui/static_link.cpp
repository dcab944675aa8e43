/*
 * Mouse and keyboard input both end in OnClicked, which passes the target through SafeLinkTarget
 * and starts xdg-open with the result. Only when that process starts does the link turn visited,
 * change colour and emit opened. The double-click handler opens nothing itself; it sets a flag
 * that the next release consumes.
 */
#include "dialogs/ui/static_link.h"

#include "dialogs/link_target.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <utility>

CStaticLink::CStaticLink(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    ShowColour();
}

void CStaticLink::ShowColour()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_bVisited ? m_clrVisited : m_clrUnvisited);
    setPalette(p);
}

void CStaticLink::OnClicked()
{
    // The label text is copied once, so a later setText on the label no longer changes the target.
    if (m_strLink.isEmpty())
        m_strLink = text();
    const auto target = SafeLinkTarget(m_strLink.toStdString());
    if (!target || !QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(*target)})) {
        QApplication::beep();
        return;
    }
    m_bVisited = true;
    ShowColour();
    update();
    Q_EMIT opened(QString::fromStdString(*target));
}

void CStaticLink::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_inDoubleClick = e->button() == Qt::LeftButton;
    QLabel::mouseDoubleClickEvent(e);
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* e)
{
    // Cleared on every release. In a double click the first release opens the target and the
    // second finds the flag set and is skipped.
    const bool doubleClick = std::exchange(m_inDoubleClick, false);
    if (e->button() == Qt::LeftButton && !doubleClick && rect().contains(e->position().toPoint()))
        OnClicked();
    QLabel::mouseReleaseEvent(e);
}

void CStaticLink::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        OnClicked();
        return;
    }
    QLabel::keyPressEvent(e);
}
