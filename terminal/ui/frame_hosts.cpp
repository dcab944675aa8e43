/*
 * Connects the session side of the program to the main window. CFrameSessionFileHost passes the
 * session file's requests to the frame, its view and the Wnd record, while InstallFramePeers fills
 * the host peers with lambdas that reach the frame, the status functions and the dialogs.
 * Installing and removing go in pairs around the frame's lifetime.
 */
#include "terminal/ui/frame_hosts.h"

#include "terminal/hot_spots.h"

#include "core/helpers.h"

#include "core/policy.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/session_shortcuts.h"
#include "dialogs/ui/connection_settings_dialogs.h"
#include "dialogs/ui/new_session_wizard.h"
#include "dialogs/ui/shortcut_options_dialog.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"
#include "host/session_peers.h"
#include "terminal/host_state.h"
#include "terminal/messages.h"
#include "terminal/oia.h"
#include "terminal/status_bar.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/terminal_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

// The three calls choose their resources by Wnd.nSessionType, so the type has to be set before
// this runs.
void CFrameSessionFileHost::SetupFrameForSessionType()
{
    m_frame.SetupMenu();
    m_frame.LoadSessionToolBar();
    m_frame.SetFrameIcons();
}

// The origin can be negative, for instance with a monitor to the left of the primary one. Without
// a screen it is 0, 0.
void CFrameSessionFileHost::VirtualScreenOrigin(int& left, int& top)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->virtualGeometry().topLeft() : QPoint();
    left = origin.x();
    top = origin.y();
}

void CFrameSessionFileHost::ApplyPlacement(const WindowPlacement& wp) { m_frame.SetPlacement(wp); }

void CFrameSessionFileHost::UseDefaultFrameSize() { m_frame.SetDefaultFrameSize(); }

// With `fit` the top-left corner stays and the size becomes what the host's rows and columns need
// at the present character size. Right and bottom are exclusive: left 100 and a width of 800 give
// right 900.
bool CFrameSessionFileHost::CurrentPlacement(WindowPlacement& wp, bool fit)
{
    wp = m_frame.GetPlacement();
    if (fit) {
        const HostSnapshot host = ReadHostSnapshot();
        const PixelSize frame = m_frame.CalcFrameSize(
            ScreenPixelSize(host.rows, host.columns, {Wnd.nCharHeight, Wnd.nCharWidth}));
        wp.right = wp.left + frame.width;
        wp.bottom = wp.top + frame.height;
    }
    return true;
}

void CFrameSessionFileHost::RestartCursorBlink()
{
    // A phase of 0 means that the cursor does not blink, so the timer is stopped instead of being
    // started with no interval.
    if (const int phase = CursorBlinkPhase(QApplication::cursorFlashTime()))
        m_frame.View()->StartViewTimer(IDT_CURSOR_BLINK, static_cast<unsigned>(phase));
    else
        m_frame.View()->StopViewTimer(IDT_CURSOR_BLINK);
}

// The font fitted to the window, the screen image made anew for it.
void CFrameSessionFileHost::FitFontToWindow() { m_frame.View()->ApplyFont(true); }

void CFrameSessionFileHost::FitFrameToScreen() { m_frame.FitFrameToScreen(); }

void CFrameSessionFileHost::RefreshView()
{
    // The image is marked invalid first because repaint() paints before it returns.
    Wnd.bScreenBitmapValid = 0;
    m_frame.View()->viewport()->repaint();
}

void CFrameSessionFileHost::UpdateWindowTitle() { ::UpdateWindowTitle(); }

void CFrameSessionFileHost::ShowMainWindow()
{
    m_frame.showNormal();
    m_frame.raise();
    m_frame.activateWindow();
}

bool CFrameSessionFileHost::LoadHotSpotSet(const std::string& name)
{
    // The hits belong to the set being replaced, so they go even when the new one fails to load.
    HotSpots().ClearHits();
    return HotSpots().Load(name);
}

std::string CFrameSessionFileHost::DescribeShortcutLocations()
{
    return ::DescribeShortcutLocations(LoadShortcutLocations(), [](unsigned id) { return LoadResString(id).value_or(""); });
}

void CFrameSessionFileHost::ShowShortcutOptions(void* owner)
{
    // The pointer must have been a QWidget pointer, or null, when it became void*; the cast cannot
    // check it.
    RunShortcutOptionsDialog(static_cast<QWidget*>(owner));
}

void CFrameSessionFileHost::CreateSessionShortcuts(const std::string& path)
{
    ::CreateSessionShortcuts(path, Wnd.nSessionType != 2);
}

// Several lambdas hold a reference to `frame`, so they must be removed before it is destroyed; the
// frame's destructor calls RemoveFramePeers.
void InstallFramePeers(CMainFrame& frame)
{
    HostPeers& p = Peers();
    p.RefreshConnectionStatus = [] { RefreshConnectionStatus(); };
    p.UpdateOIA = [](unsigned parts) { UpdateOIA(parts); };
    p.SetFrameStatusText = [](const std::string& text) { SetFrameStatusText(text); };
    p.StopViewTimers = [] {
        UiSink().StopTimer(UiTarget::View, IDT_TEXT_BLINK);
        UiSink().StopTimer(UiTarget::View, IDT_NO_ACTIVITY);
    };
    p.StorePlacementInSessionFile = [&frame] {
        if (!IsExplorerRestricted(1))
            frame.StorePlacement();
    };
    p.ApplyConfigurationToWindow = [&frame] { frame.ApplyConfiguration(); };
    p.OpenTn3270Settings = [&frame] { RunTnSettingsDialog(&frame, TnInitialFocus::HostName); };
    // No created session is reported as an empty string.
    p.CreateNewSession = [&frame] { return CreateNewSession(&frame).value_or(""); };
}

// Must empty the same entries that InstallFramePeers fills; an entry added there needs its line
// here, or it would keep a reference to a destroyed frame.
void RemoveFramePeers()
{
    HostPeers& p = Peers();
    p.RefreshConnectionStatus = nullptr;
    p.UpdateOIA = nullptr;
    p.SetFrameStatusText = nullptr;
    p.StopViewTimers = nullptr;
    p.StorePlacementInSessionFile = nullptr;
    p.ApplyConfigurationToWindow = nullptr;
    p.OpenTn3270Settings = nullptr;
    p.CreateNewSession = nullptr;
}
