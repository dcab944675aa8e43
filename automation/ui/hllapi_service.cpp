/*
 * Carries socket readiness and timer ticks from the event loop into the server, and the server's
 * requests back out to the frame window and the UI sink. The constructor wires the timer, creates
 * the server, publishes it and then starts listening; the destructor withdraws what was published
 * before it destroys the server. In between, the server decides through Watch and Tick which
 * descriptors and ticks it hears of.
 */
#include "automation/ui/hllapi_service.h"

#include "core/window_title.h"
#include "core/wnd_data.h"
#include "host/session_peers.h"
#include "platform/ui_sink.h"
#include "terminal/messages.h"
#include "terminal/ui/main_frame.h"

#include <QSocketNotifier>

namespace {

constexpr int kTickMs = 100;
constexpr std::uint32_t kSize = 0x0001, kMove = 0x0002, kZOrder = 0x0004, kShow = 0x0008, kHide = 0x0010,
                        kActivate = 0x0080, kDeactivate = 0x0100, kMinimize = 0x0400, kMaximize = 0x0800,
                        kRestore = 0x1000;

} // namespace

CHllapiService::CHllapiService(CMainFrame& frame) : m_frame(frame)
{
    m_tick.setInterval(kTickMs);
    // The lambda looks up m_server when a tick fires, so it may be connected before the server
    // exists; the timer stays stopped until Tick(true).
    connect(&m_tick, &QTimer::timeout, this, [this] { m_server->OnTick(); });
    m_server = std::make_unique<CHllapiServer>(*this);
    SetHllapiServer(m_server.get());
    Peers().ClearHllapiIntercepts = [this] { m_server->keys = {}; };
    m_server->Listen();
}

CHllapiService::~CHllapiService()
{
    // This hook captures `this`, so it has to be cleared before the object goes away.
    Peers().ClearHllapiIntercepts = nullptr;
    SetHllapiServer(nullptr);
    m_server.reset();
}

void CHllapiService::Watch(int fd, bool on)
{
    if (!on) {
        auto it = m_notifiers.find(fd);
        if (it != m_notifiers.end()) {
            // Disabled at once but deleted later, since the stop may come from inside OnReadable
            // while this notifier is still emitting its signal.
            it->second->setEnabled(false);
            it->second->deleteLater();
            m_notifiers.erase(it);
        }
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, fd] { m_server->OnReadable(fd); });
    m_notifiers[fd] = notifier;
}

void CHllapiService::Tick(bool on)
{
    // A running timer is left alone: starting it again would begin a new interval, and frequent
    // requests could keep putting off the tick.
    if (on && !m_tick.isActive())
        m_tick.start();
    else if (!on)
        m_tick.stop();
}

void CHllapiService::RunCommand(unsigned id) { UiSink().Post(UiTarget::Frame, WM_COMMAND, id); }

void CHllapiService::CloseMainWindow() { UiSink().Post(UiTarget::Frame, WM_CLOSE); }

void CHllapiService::Beep() { UiSink().Beep(); }

void CHllapiService::CloseInterceptHeld(pid_t pid, std::uint32_t task) { m_frame.SetCloseInterceptClient({pid, task}); }

HllapiWindow CHllapiService::Window()
{
    const WindowPlacement wp = m_frame.GetPlacement();
    HllapiWindow w;
    w.left = wp.left;
    w.top = wp.top;
    w.right = wp.right;
    w.bottom = wp.bottom;
    w.visible = m_frame.isVisible();
    w.active = m_frame.isActiveWindow();
    w.minimized = m_frame.isMinimized();
    w.maximized = m_frame.isMaximized();
    w.handle = static_cast<std::uint32_t>(m_frame.winId());
    return w;
}

// Within a pair or group of opposite flags the first one tested wins: 0x0018 (kShow with kHide)
// shows the window, and kMinimize beats kMaximize and kRestore.
void CHllapiService::ChangeWindow(const HllapiWindowChange& c)
{
    if (c.flags & kSize)
        m_frame.setGeometry(int(c.x), int(c.y), std::max(1, int(c.cx)), std::max(1, int(c.cy)));
    if (c.flags & kMove)
        m_frame.move(int(c.x), int(c.y));
    if (c.flags & kZOrder) {
        if (c.insertBehind == 3)
            m_frame.raise();
        else
            m_frame.lower();
    }
    if (c.flags & kShow)
        m_frame.show();
    else if (c.flags & kHide)
        m_frame.hide();
    if (c.flags & kActivate) {
        m_frame.show();
        m_frame.activateWindow();
    } else if (c.flags & kDeactivate) {
        m_frame.show();
    }
    if (c.flags & kMinimize)
        m_frame.showMinimized();
    else if (c.flags & kMaximize)
        m_frame.showMaximized();
    else if (c.flags & kRestore)
        m_frame.showNormal();
}

void CHllapiService::SetWindowName(bool custom, const std::string& name)
{
    if (custom)
        SetCustomTitle(name);
    else
        ClearCustomTitle();
    UpdateWindowTitle();
}
