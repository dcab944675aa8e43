/*
 * Connects Qt's input, timer and paint events to the keyboard model. Loading waits for the first
 * paint, and until then input does not reach the model. Afterwards an event changes the model,
 * RedrawUpdateRegion repaints the rectangles gathered in m_region, and paintEvent clears that
 * region and draws the model's steps through the painter. Two timers help: one notices the pointer
 * leaving the window, the other advances the animation.
 */
#include "keymaps/keyatlas/keyboard_view_wnd.h"

#include "keymaps/programs/map_program.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace {

constexpr int kTrackingMs = 50;
constexpr int kAnimationMs = 250;
constexpr int kLabelHeight = 17;
constexpr unsigned kNormalStateName = 1, kViewerTitle = 40;
constexpr char kVersion[] = "v1.1";

} // namespace

CKeyboardViewWnd::CKeyboardViewWnd(const MapCommandLine& args, QWidget* parent) : QWidget(parent), m_args(args)
{
    m_font = QFont("Arial");
    m_font.setPixelSize(14);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
}

void CKeyboardViewWnd::ShowArrowCursor() { setCursor(Qt::ArrowCursor); }

// Starts and stops are counted: the timer starts with the first request and ends when the last one
// is withdrawn. A surplus stop is ignored.
void CKeyboardViewWnd::StartAnimation()
{
    if (m_nAnimationCount++ == 0)
        m_animation.start(kAnimationMs, this);
}

void CKeyboardViewWnd::StopAnimation()
{
    if (m_nAnimationCount > 0 && --m_nAnimationCount == 0)
        m_animation.stop();
}

void CKeyboardViewWnd::SetUp()
{
    // Set before the loading, so a paint that arrives meanwhile cannot start the setup again.
    m_bSetUp = true;
    window()->setWindowTitle(MapString(kViewerTitle).replace("%s", kVersion));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_painter.Load();
    m_model.Load(m_args.strFolder + m_args.strFileName);
    const KeyRect& box = m_model.BoundingBox();
    m_pStateLabel = new QLabel(MapString(kNormalStateName), this);
    // The width stays 0 until UpdateStateLabel measures a name; the label's lower edge touches the
    // top of the keyboard.
    m_pStateLabel->setGeometry(box.left + 140, box.top - kLabelHeight, 0, kLabelHeight);
    m_pStateLabel->setAutoFillBackground(true);
    QPalette pal = m_pStateLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    m_pStateLabel->setPalette(pal);
    // Must follow the label's creation. UpdateStateLabel measures with m_font, so the label has to
    // use that same font for its text to fit.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFont(m_font);
    QApplication::restoreOverrideCursor();
    update();
}

void CKeyboardViewWnd::UpdateStateLabel()
{
    const std::string& name = m_model.GetStateName();
    QString text = QString::fromStdString(name);
    m_pStateLabel->resize(QFontMetrics(m_font).horizontalAdvance(text), kLabelHeight);
    m_pStateLabel->setText(text);
    // Remembered so that paintEvent updates the label only when the state's name changes.
    m_strLastStateName = name;
    // The normal state is shown by having no label at all.
    m_pStateLabel->setVisible(text != MapString(kNormalStateName));
}

void CKeyboardViewWnd::paintEvent(QPaintEvent* event)
{
    m_region.Reset();
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    if (!m_bSetUp)
        SetUp();
    std::vector<DrawStep> steps = m_model.Draw();
    m_painter.Paint(p, m_model.BoundingBox(), steps, m_model.AnimationFrame());
    if (m_model.GetStateName() != m_strLastStateName)
        UpdateStateLabel();
}

// repaint() paints before it returns, so a visible window shows each change before the next event
// is handled. With no rectangles gathered, nothing is painted.
void CKeyboardViewWnd::RedrawUpdateRegion()
{
    QRegion region;
    for (const KeyRect& r : m_region.Rects())
        region += QRect(r.left, r.top, Width(r), Height(r));
    if (!region.isEmpty())
        repaint(region);
}

void CKeyboardViewWnd::ShowState(std::uint32_t state)
{
    if (!m_bSetUp)
        return;
    m_model.SetShiftState(state);
    RedrawUpdateRegion();
}

void CKeyboardViewWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control)
        return;
    // Only the first key held counts: Shift and then Control stays in state 1, and auto-repeat
    // changes nothing.
    if (!m_bKeyHeld)
        ShowState(event->key() == Qt::Key_Shift ? 1 : 2);
    m_bKeyHeld = true;
}

void CKeyboardViewWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends releases while the key is still down; acting on them would make the state
    // flicker.
    if (event->isAutoRepeat())
        return;
    ShowState(0);
    m_bKeyHeld = false;
}

// Both real mouse moves and the tracking timer end up here. Entering or leaving the window forgets
// the held buttons, as a button may change while the pointer is elsewhere.
void CKeyboardViewWnd::PointerMove(const QPoint& pos)
{
    if (rect().contains(pos)) {
        if (!m_bInside) {
            m_bInside = true;
            m_bLeft = m_bRight = false;
        }
        // Move events can stop once the pointer is outside, so the timer checks the cursor's
        // position every 50 ms while it is inside.
        if (!m_tracking.isActive())
            m_tracking.start(kTrackingMs, this);
    } else {
        m_bInside = false;
        m_bLeft = m_bRight = false;
        m_tracking.stop();
        ShowArrowCursor();
    }
    if (!m_bSetUp)
        return;
    m_model.OnMouseMove(pos.x(), pos.y());
    RedrawUpdateRegion();
}

void CKeyboardViewWnd::mouseMoveEvent(QMouseEvent* event) { PointerMove(event->position().toPoint()); }

void CKeyboardViewWnd::mousePressEvent(QMouseEvent* event)
{
    if (!m_bSetUp)
        return;
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !m_bLeft) {
        m_bLeft = true;
        // The model's result decides whether a left press needs a redraw; a right press is handled
        // as a plain move and tries one regardless.
        if (m_model.OnButtonDown(pos.x(), pos.y()) != 0)
            RedrawUpdateRegion();
    } else if (event->button() == Qt::RightButton && !m_bRight) {
        m_bRight = true;
        m_model.OnMouseMove(pos.x(), pos.y());
        RedrawUpdateRegion();
    }
}

void CKeyboardViewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bSetUp)
        return;
    // Any button other than the left one selects m_bRight here, so the next test must reject other
    // buttons before the flag is cleared. A release without a remembered press is ignored as well.
    bool& flag = event->button() == Qt::LeftButton ? m_bLeft : m_bRight;
    if ((event->button() != Qt::LeftButton && event->button() != Qt::RightButton) || !flag)
        return;
    flag = false;
    const QPoint pos = event->position().toPoint();
    m_model.OnMouseMove(pos.x(), pos.y());
    RedrawUpdateRegion();
}

void CKeyboardViewWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tracking.timerId()) {
        QPoint pos = mapFromGlobal(QCursor::pos());
        // Only a position outside is passed on, which makes PointerMove stop this timer; moves
        // inside arrive through mouseMoveEvent.
        if (!rect().contains(pos))
            PointerMove(pos);
    } else if (event->timerId() == m_animation.timerId()) {
        m_model.AdvanceAnimation();
        RedrawUpdateRegion();
    }
}
