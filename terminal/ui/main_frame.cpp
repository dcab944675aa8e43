/*
 * Builds the main window around the terminal view and carries out on the UI thread what other
 * parts of the program post to it. Menus and tool bar come from resources and share one action per
 * command. Posted messages enter through ReceivePrivateMessage and are dispatched in
 * OnPrivateMessage. Frame sizes are derived from the host's rows and columns, the character size
 * and the measured decoration, and may be locked afterwards. The constructor publishes the window
 * handles, session file host, peers and message receiver, and the destructor withdraws them.
 */
#include "terminal/ui/main_frame.h"

#include "automation/macro_player.h"
#include "automation/ui/hllapi_service.h"
#include "core/audit_log.h"
#include "core/ui/qt_ui_sink.h"
#include "core/ui/window_helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "host/session.h"
#include "platform/string_table.h"
#include "printer/ui/printer_tray_icon.h"
#include "terminal/host_state.h"
#include "terminal/key_dispatch.h"
#include "terminal/menu_resource.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/terminal_view.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// Resource bytes are taken as Latin-1, and a string that cannot be loaded gives an empty text.
QString ResQString(unsigned id) { return QString::fromLatin1(LoadResString(id).value_or("").c_str()); }

QStyle::StandardPixmap IconOf(const std::string& name)
{
    static const std::map<std::string, QStyle::StandardPixmap> icons = {
        {"connect", QStyle::SP_DriveNetIcon},       {"open", QStyle::SP_DialogOpenButton},
        {"save", QStyle::SP_DialogSaveButton},      {"cut", QStyle::SP_DialogDiscardButton},
        {"copy", QStyle::SP_FileDialogContentsView}, {"paste", QStyle::SP_FileDialogDetailedView},
        {"print", QStyle::SP_ComputerIcon},         {"play", QStyle::SP_MediaPlay},
        {"record", QStyle::SP_DialogYesButton},     {"about", QStyle::SP_MessageBoxInformation},
        {"cancel", QStyle::SP_DialogCancelButton},  {"formfeed", QStyle::SP_ArrowDown},
    };
    auto it = icons.find(name);
    return it == icons.end() ? QStyle::SP_FileIcon : it->second;
}

// Floating is tested before the area, so a floating bar is reported as such whatever area Qt still
// holds for it.
ToolBarDock DockOf(Qt::ToolBarArea area, bool floating)
{
    if (floating)
        return ToolBarDock::Floating;
    switch (area) {
    case Qt::TopToolBarArea:
        return ToolBarDock::Top;
    case Qt::BottomToolBarArea:
        return ToolBarDock::Bottom;
    case Qt::LeftToolBarArea:
        return ToolBarDock::Left;
    case Qt::RightToolBarArea:
        return ToolBarDock::Right;
    default:
        return ToolBarDock::None;
    }
}

} // namespace


CMainFrame::CMainFrame(PolicyQuery policy) : m_policy(policy)
{
    setObjectName("CMainFrame");
    setWindowTitle("Orvane");
    m_view = new CTerminalView(this);
    setCentralWidget(m_view);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("ToolBar");
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    connect(m_toolBar, &QToolBar::topLevelChanged, this, [this] { OnToolBarMoved(); });
    CreateStatusBar();
    // Has to come before SetupMenu and LoadSessionToolBar, which look the actions up and leave out
    // a command that has none.
    CreateCommandActions();
    InstallOwnHandlers();
    // Keys go to the view, which has the focus, so the frame has to watch them there to keep the
    // lock panes current.
    m_view->installEventFilter(this);
    // Without a screen the stored depth is passed on, which OnDisplayChange treats as no change.
    connect(qApp, &QGuiApplication::primaryScreenChanged, this,
            [this](QScreen* s) { OnDisplayChange(s ? s->depth() : Wnd.nBitsPixel); });
    SetupMenu();
    LoadSessionToolBar();
    SetFrameIcons();

    // Window handles are QWidget pointers.
    Wnd.hWnd = static_cast<QWidget*>(this);
    Wnd.hWndView = static_cast<QWidget*>(m_view);
    Wnd.hWndToolBar = static_cast<QWidget*>(m_toolBar);
    Wnd.hWndStatusBar = static_cast<QWidget*>(statusBar());
    Wnd.bCanBitBlt = 1;
    Wnd.nBitsPixel = screen() ? screen()->depth() : 24;

    // The login manager sends this signal with true before the machine sleeps and with false after
    // it wakes.
    QDBusConnection::systemBus().connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                         "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                                         SLOT(OnPrepareForSleep(bool)));
    SetSessionFileHost(&m_sessionFileHost);
    InstallFramePeers(*this);
    // Another kind of sink is left as it is; it then has no receiver set from here.
    if (auto* sink = dynamic_cast<CQtUiSink*>(&UiSink())) {
        sink->SetReceiver(UiTarget::Frame, this);
        // These say only "this changed" (a step plays what is due and asks for the next
        // itself): one pending post is enough, however fast the host sends.
        for (unsigned msg : {WMU_STATUS_PANE_CHANGED, WMU_MACRO_STEP, WMU_HLLAPI_HOST_EVENT})
            sink->SetMerge(UiTarget::Frame, msg, UiMerge::KeepLast);
    }

    // Brings the state of the commands up to date four times a second, so code that changes it
    // need not tell the frame.
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
    refresh->start(250);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    // The service was given a reference to this frame, so it goes first, while the frame is still
    // whole.
    m_hllapi.reset();
    if (auto* sink = dynamic_cast<CQtUiSink*>(&UiSink()))
        sink->SetReceiver(UiTarget::Frame, nullptr);
    RemoveFramePeers();
    SetSessionFileHost(nullptr);
    // The handles are cleared only when they are this frame's own, so a frame that has taken them
    // over keeps them.
    if (Wnd.hWnd == static_cast<QWidget*>(this)) {
        Wnd.hWnd = Wnd.hWndView = Wnd.hWndToolBar = Wnd.hWndStatusBar = nullptr;
    }
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 5; ++i) {
        m_panes[i] = new QLabel(bar);
        m_panes[i]->setObjectName(QString("StatusPane%1").arg(i));
        m_panes[i]->setFrameShape(QFrame::Panel);
        m_panes[i]->setFrameShadow(QFrame::Sunken);
    }
    // With the Ignored policy and a minimum of one pixel, a long connection text cannot force the
    // frame wider. The stretch of 1 gives this pane the room that the others leave.
    m_panes[0]->setMinimumWidth(1);
    m_panes[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_panes[0], 1);
    m_panes[1]->setMinimumWidth(fontMetrics().horizontalAdvance("WWWWWWWW") + 8);
    // Sized for the text shown while a macro is both recorded and played.
    m_panes[2]->setMinimumWidth(fontMetrics().horizontalAdvance(ResQString(IDS_MACRO_RECORDING_PLAYING)) + 8);
    m_panes[3]->setText("CAP");
    m_panes[4]->setText("NUM");
    for (int i = 1; i < 5; ++i)
        bar->addPermanentWidget(m_panes[i]);
    // The lock panes start greyed; ShowLockPanes enables them from the first key event that
    // carries the state.
    m_panes[3]->setEnabled(false);
    m_panes[4]->setEnabled(false);
}

QLabel* CMainFrame::StatusPane(int pane) const { return pane >= 0 && pane < 5 ? m_panes[pane] : nullptr; }

// Calls itself for submenus, so they may nest to any depth. An item is the command's shared
// action, so the text set here belongs to the action and not just to this menu.
void CMainFrame::BuildMenu(QMenu* menu, const std::vector<MenuNode>& nodes)
{
    for (const MenuNode& n : nodes) {
        switch (n.kind) {
        case MenuNode::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuNode::Kind::Popup:
            BuildMenu(menu->addMenu(ResQString(n.text)), n.children);
            break;
        case MenuNode::Kind::Item:
            if (QAction* a = CommandAction(n.command)) {
                a->setText(ResQString(n.text));
                menu->addAction(a);
            }
            break;
        }
    }
}

void CMainFrame::SetupMenu()
{
    const unsigned id = Wnd.nSessionType == 2 ? IDR_DISPLAY_MENU : IDR_PRINTER_MENU;
    const auto nodes = ParseMenuResource(ResourceFileText(QString(":/OrvaneRes/menus/%1.menu").arg(id)));
    // Cleared before the check, so a menu resource that cannot be parsed leaves an empty bar and
    // not the menu of the former session type.
    menuBar()->clear();
    if (!nodes)
        return;
    for (const MenuNode& popup : *nodes) {
        QMenu* menu = menuBar()->addMenu(ResQString(popup.text));
        // Runs each time a menu is about to open, so its items show the state of that moment and
        // need not wait for the timer.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (QAction* print = CommandAction(ID_PRINT_SCREEN))
                print->setText(ResQString(61415));
            // The bars' items keep their visibility in the record, however they were changed.
            Wnd.bShowToolBar = !m_toolBar->isHidden();
            Wnd.bShowStatusBar = !statusBar()->isHidden();
            UpdateCommandUI();
        });
        BuildMenu(menu, popup.children);
    }
}

void CMainFrame::LoadSessionToolBar()
{
    const unsigned id = Wnd.nSessionType == 2 ? IDR_DISPLAY_TOOLBAR : IDR_PRINTER_TOOLBAR;
    const auto buttons = ParseToolBarResource(ResourceFileText(QString(":/OrvaneRes/toolbars/%1.bar").arg(id)));
    m_toolBar->clear();
    if (!buttons)
        return;
    for (const ToolBarButton& b : *buttons) {
        // Command 0 marks a separator.
        if (b.command == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        if (QAction* a = CommandAction(b.command)) {
            a->setIcon(style()->standardIcon(IconOf(b.icon)));
            m_toolBar->addAction(a);
        }
    }
}

void CMainFrame::SetFrameIcons()
{
    // A printer instance has the printer icon even when its session type is 2.
    const unsigned id = Wnd.nSessionType != 2 || Wnd.bPrinterInstance ? IDI_PRINTER : IDI_DISPLAY;
    setWindowIcon(QIcon(QString(":/OrvaneRes/icons/%1.png").arg(id)));
}

void CMainFrame::ShowToolBar(bool show)
{
    Wnd.bShowToolBar = show;
    m_toolBar->setVisible(show);
}

void CMainFrame::ShowStatusBar(bool show)
{
    Wnd.bShowStatusBar = show;
    statusBar()->setVisible(show);
}

void CMainFrame::ApplyConfiguration()
{
    UpdateWindowTitle();
    ShowToolBar(Wnd.bShowToolBar);
    ShowStatusBar(Wnd.bShowStatusBar);
    CreateScreenFont();
    CreateAPLFont();
    CreateSmallFont();
    CreateOIAFont();
    EnumScreenFontSizes();
    // The image drawn with the old fonts is marked invalid before the update is requested. Since
    // update() only schedules the painting, it happens after this method's remaining work.
    Wnd.bScreenBitmapValid = 0;
    m_view->viewport()->update();
    // showNormal also makes a hidden window visible, which a printer instance is spared.
    if (!Wnd.bPrinterInstance)
        showNormal();
}

// Picks the text for pane 0: the stored frame status for kIdleMessage, the given text for 0,
// otherwise the prompt part of a string resource, so "Open a file\nOpen" shows "Open a file". It
// is shortened for display only; the stored status stays whole and can be fitted again to another
// width.
void CMainFrame::OnSetMessageString(unsigned id, const std::string& text)
{
    std::string shown;
    if (id == kIdleMessage)
        shown = FrameStatusText();
    else if (id == 0)
        shown = text;
    else
        shown = PromptOfCommandString(LoadResString(id).value_or(""));
    const QFontMetrics fm(m_panes[0]->font());
    const int paneWidth = m_panes[0]->contentsRect().width();
    shown = FitStatusText(shown, paneWidth, [&](const std::string& s) {
        return fm.horizontalAdvance(QString::fromLatin1(s.c_str()));
    });
    m_panes[0]->setText(QString::fromLatin1(shown.c_str()));
}

// X11 key states: Lock is Caps Lock, Mod2 is Num Lock. A lock key's own press shows the
// state before it toggles, so its pane turns over.
void CMainFrame::ShowLockPanes(const QKeyEvent& key)
{
    constexpr quint32 kLockMask = 1u << 1, kNumLockMask = 1u << 4;
    const quint32 state = key.nativeModifiers();
    bool caps = state & kLockMask, num = state & kNumLockMask;
    // Pressing Caps Lock while it is off arrives with the Lock bit clear; the exclusive or turns
    // false into true and the pane lights up. Other keys leave both values as reported.
    if (key.type() == QEvent::KeyPress) {
        caps ^= key.key() == Qt::Key_CapsLock;
        num ^= key.key() == Qt::Key_NumLock;
    } else if (key.key() == Qt::Key_CapsLock || key.key() == Qt::Key_NumLock) {
        // The press has already set the pane, so the release of a lock key changes nothing.
        return;
    }
    m_panes[3]->setEnabled(caps);
    m_panes[4]->setEnabled(num);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e)
{
    // The masks in ShowLockPanes are X11's, so other platforms skip it. The event is only looked
    // at and still goes on to the view.
    if (watched == m_view && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
        QGuiApplication::platformName() == "xcb")
        ShowLockPanes(*static_cast<QKeyEvent*>(e));
    return QMainWindow::eventFilter(watched, e);
}

void CMainFrame::SetStatusText(const std::string& text) { SetFrameStatusText(text); }

std::string CMainFrame::StatusText() const { return FrameStatusText(); }

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

// The first dropped file opens in a new instance of the program.
void CMainFrame::dropEvent(QDropEvent* e)
{
    for (const QUrl& url : e->mimeData()->urls()) {
        // Addresses that are not local files are passed over, so the first local file is opened
        // even when it is not first in the list.
        if (!url.isLocalFile())
            continue;
        StartInstance(url.toLocalFile().toStdString(), false);
        break;
    }
    e->acceptProposedAction();
}

void CMainFrame::ShowStatusPanes()
{
    for (int pane : {kPaneDevice, kPaneMacro})
        m_panes[pane]->setText(QString::fromLatin1(StatusPaneText(pane).c_str()));
}

// Measures what surrounds the screen cells: the view's border on both sides, the menu bar, the
// status bar and the tool bar with its place. Hidden bars add nothing. FrameSizeForClient turns
// this into a frame size.
FrameDecor CMainFrame::Decor() const
{
    FrameDecor d;
    const int edge = 2 * m_view->frameWidth();
    d.chromeWidth = edge;
    d.chromeHeight = edge + (menuBar()->isVisible() ? menuBar()->sizeHint().height() : 0);
    d.statusBarHeight = statusBar()->isHidden() ? 0 : statusBar()->sizeHint().height();
    if (!m_toolBar->isHidden()) {
        d.toolBar = DockOf(toolBarArea(m_toolBar), m_toolBar->isFloating());
        d.toolBarWidth = m_toolBar->width();
        d.toolBarHeight = m_toolBar->height();
    }
    return d;
}

PixelSize CMainFrame::CalcFrameSize(PixelSize client) const { return FrameSizeForClient(client, Decor()); }

void CMainFrame::FitFrameToScreen()
{
    const HostSnapshot host = ReadHostSnapshot();
    const PixelSize screenSize = ScreenPixelSize(host.rows, host.columns, {Wnd.nCharHeight, Wnd.nCharWidth});
    // A maximized frame keeps its size, and its lock is not touched either.
    if (isMaximized())
        return;
    // The viewport is compared, not the frame, because it is the part that has to hold the cells
    // exactly. When it fits already, the frame is not resized.
    if (m_view->viewport()->size() != QSize(screenSize.width, screenSize.height)) {
        ResizeFrame(CalcFrameSize(screenSize));
        m_view->ResetScrollBars();
    }
    // Comes last because ResizeFrame lifts the lock, and locking fixes whatever size the frame has
    // at that moment.
    LockFrameSize(Wnd.bAutoWindowSize != 0);
}

void CMainFrame::SetDefaultFrameSize() { ResizeFrame(CalcFrameSize(kDefaultClientSize)); }

void CMainFrame::ResizeFrame(PixelSize size)
{
    // With a fixed size still in force, resize would be held to the old size.
    LockFrameSize(false);
    resize(size.width, size.height);
}

// A frame whose size follows the font cannot be dragged to another size; it still moves.
void CMainFrame::LockFrameSize(bool locked)
{
    if (locked) {
        // Sets minimum and maximum to the present size; the other branch opens both limits again.
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

// The handle was stored as a QWidget pointer and has to be cast back to that type before Qt checks
// the class. Null, or a widget of another class, gives null, which callers must test for.
CMainFrame* MainFrame() { return qobject_cast<CMainFrame*>(static_cast<QWidget*>(Wnd.hWnd)); }

CTerminalView* TerminalView() { return qobject_cast<CTerminalView*>(static_cast<QWidget*>(Wnd.hWndView)); }

void FitFrameToScreen()
{
    if (CMainFrame* frame = MainFrame())
        frame->FitFrameToScreen();
}

void SetDefaultFrameSize()
{
    if (CMainFrame* frame = MainFrame())
        frame->SetDefaultFrameSize();
}

WindowPlacement CMainFrame::GetPlacement() const
{
    WindowPlacement wp;
    // A maximized or minimized frame reports the geometry it will return to, so that a stored
    // placement keeps the normal size.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    wp.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    wp.left = normal.left();
    wp.top = normal.top();
    // Right and bottom are exclusive: left 100 and width 800 give 900, where QRect::right() would
    // give 899. SetPlacement subtracts them again to get the size.
    wp.right = normal.left() + normal.width();
    wp.bottom = normal.top() + normal.height();
    return wp;
}

void CMainFrame::StorePlacement() const
{
    // Without a session file name there is nowhere to store the placement.
    if (Wnd.szSessionFile[0])
        WritePlacement(GetPlacement(), Wnd.szSessionFile);
}

void CMainFrame::SetPlacement(const WindowPlacement& wp)
{
    // Reversed or empty edges give a size of one pixel. The geometry is set before the state, so
    // it is the one the frame returns to from maximized or minimized.
    setGeometry(wp.left, wp.top, std::max(1, wp.right - wp.left), std::max(1, wp.bottom - wp.top));
    if (wp.showCmd == SW_SHOWMAXIMIZED)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (wp.showCmd == SW_SHOWMINIMIZED)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void CMainFrame::StartHllapiServer()
{
    // A second call keeps the running service.
    if (!m_hllapi)
        m_hllapi = std::make_unique<CHllapiService>(*this);
}

// Carries out one posted message; an unknown number is ignored. What wParam and lParam hold
// depends on the message: a command id, a pane index, a lookup result or a mouse message.
void CMainFrame::OnPrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (msg) {
    case WM_CLOSE:
        close();
        break;
    case WM_COMMAND:
        OnCommand(static_cast<unsigned>(wParam));
        break;
    case WMU_TRAYICONNOTIFY:
        if (lParam == WM_LBUTTONDBLCLK) {
            showNormal();
            raise();
            activateWindow();
        }
        break;
    case WMU_DELAYED_CONNECT:
        ConnectSession();
        FlushMouseMessages();
        break;
    case WMU_HOST_LOOKUP_DONE:
        // The result of a lookup can arrive when there is no session any more.
        if (Session)
            Session->OnHostLookupComplete(lParam);
        break;
    case WMU_ASSOCPRINTERCLOSE:
        DoClose();
        break;
    case WMU_MACRO_STEP:
        // A step message that arrives while a step is still running is dropped, so that steps do
        // not nest.
        if (!Wnd.bMacroStepRunning)
            PlayMacroStep();
        break;
    case WMU_START_AUTOMACRO:
        StartAutoMacro();
        break;
    case WMU_MACRO_SESSION_LOST:
        StopMacrosOnSessionLoss();
        break;
    case WMU_ASSOCPRINTERCONNECT:
        RunCommandHandler(ID_CONNECT);
        break;
    case WMU_ASSOCPRINTERDISCONNECT:
        RunCommandHandler(ID_DISCONNECT);
        break;
    case WMU_HLLAPI_HOST_EVENT:
        // Host events are dropped until StartHllapiServer has created the service.
        if (m_hllapi)
            m_hllapi->Server().OnHostEvent();
        break;
    case WMU_STATUS_PANE_CHANGED:
        if (wParam == kPaneConnection) {
            const std::string text = StatusPaneText(kPaneConnection);
            // stored whether or not the frame is active, so that it never shows a stale state
            SetFrameStatusText(text);
            // Id 0 shows the text at once, in place of a menu prompt that may be up.
            OnSetMessageString(0, text);
        } else {
            // Device and macro are read and shown together, whichever of the two the message
            // names.
            ShowStatusPanes();
        }
        break;
    default:
        break;
    }
}

void CMainFrame::OnDisplayChange(int bitsPerPixel)
{
    // An unchanged depth costs nothing. Otherwise the view makes a new image, and its content
    // counts as invalid until it is drawn again.
    if (bitsPerPixel == Wnd.nBitsPixel)
        return;
    m_view->RecreateScreenImage();
    Wnd.bScreenBitmapValid = 0;
    Wnd.nBitsPixel = bitsPerPixel;
}

bool CMainFrame::OnPowerBroadcast(int event)
{
    if (const char* text = PowerEventText(event); text && Wnd.bTrace)
        WriteAuditLog(text);
    // The session is disconnected on the query event, which OnPrepareForSleep sends ahead of the
    // suspend event.
    if (event == PBT_APMQUERYSUSPEND && ReadHostSnapshot().Connected())
        DisconnectSession(true);
    return true;
}

// One sleep signal stands for two power events, query and then suspend; waking gives the resume
// event. The connection is not restored here.
void CMainFrame::OnPrepareForSleep(bool sleeping)
{
    if (sleeping) {
        OnPowerBroadcast(PBT_APMQUERYSUSPEND);
        OnPowerBroadcast(PBT_APMSUSPEND);
    } else {
        OnPowerBroadcast(PBT_APMRESUMESUSPEND);
    }
}

void CMainFrame::ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    OnPrivateMessage(msg, wParam, lParam);
}

// The frame has no timers of its own for these requests; they run on the view under the same ids.
void CMainFrame::StartTimer(unsigned id, unsigned milliseconds) { m_view->StartViewTimer(id, milliseconds); }

void CMainFrame::StopTimer(unsigned id) { m_view->StopViewTimer(id); }

// Sizes the frame for the host's screen even when it fits already and, unlike FitFrameToScreen,
// leaves it unlocked.
void CMainFrame::PlaceForStart()
{
    const HostSnapshot host = ReadHostSnapshot();
    const PixelSize frame = CalcFrameSize(ScreenPixelSize(host.rows, host.columns, {Wnd.nCharHeight, Wnd.nCharWidth}));
    ResizeFrame(frame);
    move(100, 100);
    m_view->ResetScrollBars();
}

void CMainFrame::ApplyFont(bool recreate) { m_view->ApplyFont(recreate); }

bool CMainFrame::event(QEvent* e)
{
    // Handled here and not passed on, since QMainWindow would show the tip as a temporary message
    // that covers the panes. An empty tip means the pointer has left the item, and the stored
    // status returns.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (tip.isEmpty())
            OnSetMessageString(kIdleMessage);
        else
            OnSetMessageString(0, tip.toStdString());
        return true;
    }
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
        // An activated frame that is still minimized does not count as active and gets no focus.
        // Otherwise the focus goes to the view, so that typing reaches the terminal.
        m_activated = e->type() == QEvent::WindowActivate && !isMinimized();
        if (m_activated)
            m_view->setFocus();
    }
    // topLevelChanged reports only floating and docking; a move from one edge to another shows up
    // as a new layout.
    if (e->type() == QEvent::LayoutRequest)
        OnToolBarMoved();
    return QMainWindow::event(e);
}

// Fits the frame again when the tool bar has really changed its place, as a bar moved from the top
// to the left takes width and not height. The first call only records the place. While the bar
// floats its area is ignored, so the many layout requests that change nothing end here.
void CMainFrame::OnToolBarMoved()
{
    if (m_toolBar->isHidden() || !Wnd.bAutoWindowSize)
        return;
    const int area = static_cast<int>(toolBarArea(m_toolBar));
    const bool floating = m_toolBar->isFloating();
    const bool first = m_lastToolBarArea < 0;
    const bool changed = floating != m_lastToolBarFloating || (!floating && area != m_lastToolBarArea);
    // Recorded before the fit, because resizing can ask for a new layout and bring control back
    // here; the place then counts as unchanged.
    m_lastToolBarArea = area;
    m_lastToolBarFloating = floating;
    if (!first && changed)
        FitFrameToScreen();
}

void CMainFrame::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // The pane's width may have changed, so the stored status is fitted again, after the base
    // class has handled the resize.
    OnSetMessageString(kIdleMessage);
}

void CMainFrame::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // A minimized printer instance disappears into its tray icon. Without a tray it stays an
    // ordinary minimized window, as there would be no icon to bring it back with.
    if (e->type() == QEvent::WindowStateChange && Wnd.bPrinterInstance && isMinimized() &&
        CPrinterTrayIcon::Available())
        hide();
}
