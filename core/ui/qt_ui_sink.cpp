/*
 * Carries messages, timers, boxes, beeps and window titles from the calling thread to the
 * user-interface thread, by queued calls on the sink object. Post() puts a message straight into
 * Qt's queue unless SetMerge() gave it a rule; then it waits in m_pending, where later posts join
 * it, until FlushMerged() delivers it. m_postLock guards the rules, the pending list and the flush
 * flag, while the receivers are used on the user-interface thread and have no lock. Once quitting
 * is set, boxes answer 0 and PumpMessages() returns false.
 */
#include "core/ui/qt_ui_sink.h"

#include "core/wnd_data.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace {

QMessageBox::Icon IconOf(unsigned type)
{
    // A style packs its parts into hex digits: MB_YESNO | MB_ICONQUESTION is 0x24, of which 0x20
    // picks the icon here and 0x04 the buttons in ButtonsOf().
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    // What Esc or closing the box counts as: a closed Yes/No box answers IDNO.
    QMessageBox::StandardButton escape;
};

ButtonSet ButtonsOf(unsigned type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    default:
        return {QMessageBox::Ok, QMessageBox::Ok};
    }
}

int AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return 0;
    }
}

QMessageBox::StandardButton DefaultButtonOf(unsigned type, QMessageBox::StandardButtons buttons)
{
    QList<QMessageBox::StandardButton> order;
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        if (buttons & b)
            order.push_back(b);
    // The second button is counted in the order above: Yes, No, Cancel with MB_DEFBUTTON2 gives
    // No. A box with one button has no index 1 and falls back to the first.
    const qsizetype index = (type & MB_DEFBUTTON2) ? 1 : 0;
    return index < order.size() ? order[index] : order.front();
}

} // namespace

int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned type)
{
    const ButtonSet set = ButtonsOf(type);
    QMessageBox box(IconOf(type), QString::fromStdString(caption), QString::fromStdString(text), set.buttons, parent);
    box.setDefaultButton(DefaultButtonOf(type, set.buttons));
    box.setEscapeButton(set.escape);
    return AnswerOf(box.exec());
}

CQtUiSink::CQtUiSink()
{
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { FlushMerged(); });
    SetUiSink(this);
}

CQtUiSink::~CQtUiSink() { SetUiSink(nullptr); }

void CQtUiSink::SetReceiver(UiTarget target, IUiReceiver* receiver)
{
    (target == UiTarget::Frame ? m_frame : m_view) = receiver;
}

IUiReceiver* CQtUiSink::Receiver(UiTarget target) const
{
    return target == UiTarget::Frame ? m_frame : m_view;
}

void CQtUiSink::SetMerge(UiTarget target, unsigned msg, UiMerge how)
{
    std::lock_guard lock(m_postLock);
    for (MergeRule& rule : m_rules)
        if (rule.target == target && rule.msg == msg) {
            rule.how = how;
            return;
        }
    m_rules.push_back({target, msg, how});
}

UiMerge CQtUiSink::MergeOf(UiTarget target, unsigned msg) const
{
    for (const MergeRule& rule : m_rules)
        if (rule.target == target && rule.msg == msg)
            return rule.how;
    return UiMerge::None;
}

bool CQtUiSink::Merge(const Pending& post)
{
    for (Pending& p : m_pending)
        if (p.target == post.target && p.msg == post.msg && p.wParam == post.wParam) {
            // With lParams 1 and then 4, KeepLast leaves 4 and the or-ing rules leave 5.
            p.lParam = post.how == UiMerge::KeepLast ? post.lParam : (p.lParam | post.lParam);
            return true;
        }
    m_pending.push_back(post);
    return false;
}

void CQtUiSink::Deliver(UiTarget target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // The receiver is looked up at delivery, so a message queued for one that has since been
    // removed is dropped.
    if (IUiReceiver* r = Receiver(target))
        r->ReceivePrivateMessage(msg, wParam, lParam);
}

void CQtUiSink::Post(UiTarget target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    {
        std::lock_guard lock(m_postLock);
        const UiMerge how = MergeOf(target, msg);
        if (how != UiMerge::None) {
            // A post that merged relies on the flush or frame timer its first post led to, and a
            // new entry joins a flush already queued. A thousand posts before the next flush thus
            // cost one queued call.
            if (Merge({target, msg, wParam, lParam, how}) || m_flushQueued)
                return;
            m_flushQueued = true;
            QMetaObject::invokeMethod(this, [this] { FlushMerged(); }, Qt::QueuedConnection);
            return;
        }
    }
    QMetaObject::invokeMethod(this, [this, target, msg, wParam, lParam] { Deliver(target, msg, wParam, lParam); },
                              Qt::QueuedConnection);
}

void CQtUiSink::FlushMerged()
{
    const bool frameDue = !m_lastFrame.isValid() || m_lastFrame.elapsed() >= kFrameMs;
    std::vector<Pending> due;
    bool waiting = false;
    {
        std::lock_guard lock(m_postLock);
        // Cleared under the same lock that takes the list, so a new entry made from now on queues
        // a flush of its own and is not left behind.
        m_flushQueued = false;
        std::vector<Pending> later;
        for (const Pending& p : m_pending)
            (p.how == UiMerge::OncePerFrame && !frameDue ? later : due).push_back(p);
        m_pending.swap(later);
        waiting = !m_pending.empty();
    }
    bool framed = false;
    // Delivered without the lock: a receiver may call Post(), which would deadlock on the
    // non-recursive mutex.
    for (const Pending& p : due) {
        framed = framed || p.how == UiMerge::OncePerFrame;
        Deliver(p.target, p.msg, p.wParam, p.lParam);
    }
    if (framed)
        m_lastFrame.restart();
    // If the last frame was 10 ms ago, a once-per-frame post is held back and the timer runs for 6
    // ms. The floor of 1 covers receivers that used up the rest of the frame.
    if (waiting && !m_frameTimer.isActive())
        m_frameTimer.start(static_cast<int>(std::max<qint64>(1, kFrameMs - m_lastFrame.elapsed())));
}

void CQtUiSink::StartTimer(UiTarget target, unsigned id, unsigned milliseconds)
{
    auto start = [this, target, id, milliseconds] {
        if (IUiReceiver* r = Receiver(target))
            r->StartTimer(id, milliseconds);
    };
    if (IsUiThread())
        start();
    else
        QMetaObject::invokeMethod(this, start, Qt::QueuedConnection);
}

void CQtUiSink::StopTimer(UiTarget target, unsigned id)
{
    auto stop = [this, target, id] {
        if (IUiReceiver* r = Receiver(target))
            r->StopTimer(id);
    };
    if (IsUiThread())
        stop();
    else
        QMetaObject::invokeMethod(this, stop, Qt::QueuedConnection);
}

int CQtUiSink::ShowBox(const std::string& text, const std::string& caption, unsigned type)
{
    if (m_quitting)
        return 0;
    return ShowMessageBox(static_cast<QWidget*>(Wnd.hWnd), text, caption, type);
}

int CQtUiSink::MessageBox(const std::string& text, const std::string& caption, unsigned type, bool wait)
{
    // After the message loop has ended nothing would show the box or answer a worker.
    if (m_quitting)
        return 0;
    // Queued even on the user-interface thread, so the caller goes on at once and the 0 is no
    // answer. The texts are copied, as the caller's strings may be gone by then.
    if (!wait) {
        QMetaObject::invokeMethod(this, [this, text, caption, type] { ShowBox(text, caption, type); },
                                  Qt::QueuedConnection);
        return 0;
    }
    // A blocking queued call from the very thread that must serve it would deadlock, so the box is
    // shown directly. A worker is held until its answer is written, which is why the lambda below
    // may capture by reference.
    if (IsUiThread())
        return ShowBox(text, caption, type);
    int answer = 0;
    QMetaObject::invokeMethod(this, [&] { answer = ShowBox(text, caption, type); }, Qt::BlockingQueuedConnection);
    return answer;
}

void CQtUiSink::Beep()
{
    if (m_beepPending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the sound, so a request made meanwhile queues the next beep.
        m_beepPending = false;
        SoundBeep();
    }, Qt::QueuedConnection);
}

void CQtUiSink::SoundBeep() { QApplication::beep(); }

void CQtUiSink::SetWindowTitle(const std::string& title)
{
    auto set = [title] {
        if (auto* window = static_cast<QWidget*>(Wnd.hWnd))
            window->setWindowTitle(QString::fromStdString(title));
    };
    if (IsUiThread())
        set();
    else
        QMetaObject::invokeMethod(this, set, Qt::QueuedConnection);
}

bool CQtUiSink::IsUiThread() const { return QThread::currentThread() == thread(); }

bool CQtUiSink::PumpMessages()
{
    if (!m_quitting)
        QCoreApplication::processEvents();
    // Read again because the events just handled may have started the quit.
    return !m_quitting;
}
