/*
 * Hosts the terminal screen in a scroll area and passes its work on: posted private messages,
 * timer ticks and Qt events arrive here and go to the screen painter, the mouse helper or the
 * keyboard functions. Each paint draws the screen first and the OIA strip after it. Settings and
 * scroll offsets are shared through the global Wnd, and clearing Wnd.bScreenBitmapValid marks the
 * screen image stale. When the character size changes, the image has to be recreated before it is
 * painted again, and the scroll ranges depend on the same size.
 */
#include "terminal/ui/terminal_view.h"

#include "automation/file_transfer.h"

#include "core/audit_log.h"
#include "core/ui/qt_ui_sink.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "terminal/color_scheme.h"
#include "terminal/host_state.h"
#include "terminal/messages.h"
#include "terminal/oia.h"
#include "terminal/status_bar.h"
#include "terminal/ui/cell_painter.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/oia_painter.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/view_keyboard.h"
#include "terminal/view_peers.h"
#include "terminal/ui/view_mouse.h"
#include "terminal/ui/view_screen.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <tuple>

CTerminalView::CTerminalView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    // A scroll area's viewport is filled with the palette's background before each paint unless
    // this is off; the painting code covers the area itself.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Built before the sink gets its receiver, because the message and timer handlers use
    // m_screenPaint without a null check.
    m_screenPaint = std::make_unique<CViewScreen>(*this);
    m_mouse = std::make_unique<CViewMouse>(*this);
    // With a sink of another type the cast gives null and the view is not registered as a
    // receiver.
    if (auto* sink = dynamic_cast<CQtUiSink*>(&UiSink())) {
        sink->SetReceiver(UiTarget::View, this);
        // Host records post these; while one is pending the next merges into it.
        sink->SetMerge(UiTarget::View, WMU_REPAINT, UiMerge::OncePerFrame);
        for (unsigned msg : {WMU_RESCAN_HOTSPOTS, WMU_OIA_CHANGED, WMU_SHOW_CURSOR, WMU_CLEAR_SELECTION})
            sink->SetMerge(UiTarget::View, msg, UiMerge::KeepLast);
        // The parameter is the recreate flag: merged by OR, a pending request to rebuild the image
        // survives a later one that does not ask for it.
        sink->SetMerge(UiTarget::View, WMU_APPLY_FONT, UiMerge::OrParam);
    }
    InstallViewPeers();
}

CTerminalView::~CTerminalView()
{
    // The sink holds a plain pointer to the view, so it is withdrawn before anything is torn down.
    if (auto* sink = dynamic_cast<CQtUiSink*>(&UiSink()))
        sink->SetReceiver(UiTarget::View, nullptr);
    // The remaining timers stop when m_timers destroys them.
    for (unsigned id : {IDT_CURSOR_BLINK, IDT_TEXT_BLINK, IDT_NO_ACTIVITY})
        StopViewTimer(id);
}

void CTerminalView::StartViewTimer(unsigned id, unsigned milliseconds)
{
    auto& timer = m_timers[id];
    // A timer is made on its first start and then kept, so its timeout is connected once and a
    // restart cannot make OnTimer run twice per tick.
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->setSingleShot(!ViewTimerRepeats(id));
    // Starting a running timer restarts it with the new interval.
    timer->start(static_cast<int>(milliseconds));
}

void CTerminalView::StopViewTimer(unsigned id)
{
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second->stop();
}

bool CTerminalView::IsViewTimerRunning(unsigned id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CTerminalView::OnTimer(unsigned id)
{
    // Stopped ahead of the switch, so that a handler which starts the same timer again is not
    // undone afterwards.
    if (!ViewTimerRepeats(id))
        StopViewTimer(id);
    switch (id) {
    // The tick itself ends the timer once the host is no longer connected. With nBlink other than
    // 0 or 1 the timer runs on but the phase stays as it is.
    case IDT_TEXT_BLINK:
        if (!ReadHostSnapshot().Connected())
            StopViewTimer(id);
        else if (Wnd.nBlink == 0 || Wnd.nBlink == 1)
            BlinkTick();
        break;
    case IDT_NO_ACTIVITY:
        // A printer instance keeps its session however long it is idle.
        if (!Wnd.bPrinterInstance && ReadHostSnapshot().hasSession && ReadHostSnapshot().connectionState != 0) {
            if (Wnd.bTrace)
                WriteAuditLog("No activity timeout");
            DisconnectSession(true);
        }
        break;
    case IDT_CURSOR_BLINK:
        m_screenPaint->CursorBlinkTick();
        break;
    case IDT_FILE_TRANSFER:
        FileTransferTimedOut();
        break;
    case IDT_PLAY_STEP:
        UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
        break;
    case IDT_CONNECT:
        UiSink().Post(UiTarget::Frame, WMU_DELAYED_CONNECT);
        break;
    case IDT_CLOSE:
        UiSink().Post(UiTarget::Frame, WM_CLOSE);
        break;
    case IDT_HLLAPI_WAIT:
        Wnd.bHllapiWaiting = 0;
        break;
    // The playing flag goes up before the status bar is refreshed and the first step posted, so
    // both find the macro running.
    case IDT_AUTOMACRO:
        Wnd.bMacroPlaying = 1;
        CStatusBarTools::StatusBar_Macro();
        UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
        break;
    default:
        break;
    }
}

void CTerminalView::OnPrivateMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam)
{
    switch (msg) {
    // Only the flag is set; the scan itself waits for the next paint of the hot spots or the next
    // click that looks for one.
    case WMU_RESCAN_HOTSPOTS:
        Wnd.bRescanHotSpots = 1;
        break;
    case WMU_REPAINT:
        // The cursor comes after the repaint, which could otherwise cover it.
        m_screenPaint->RepaintNow(lParam != 0);
        m_screenPaint->DrawCursor(true);
        break;
    case WMU_SHOW_CURSOR:
        m_screenPaint->DrawCursor(lParam != 0);
        break;
    case WMU_CLEAR_SELECTION:
        m_screenPaint->ClearSelection();
        break;
    case WMU_APPLY_FONT:
        ApplyFont(lParam != 0);
        break;
    case WMU_OIA_CHANGED:
        viewport()->update(OiaRect());
        break;
    default:
        break;
    }
}

bool CTerminalView::event(QEvent* e)
{
    // Qt sends this event before it tries shortcuts; accepting it makes the key arrive as an
    // ordinary key press instead.
    if (e->type() == QEvent::ShortcutOverride && ViewOwnsKey(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QAbstractScrollArea::event(e);
}

// Blinking cells change phase: the screen is rendered anew and shown at once.
void CTerminalView::BlinkTick()
{
    PS.m_bBlinkPhase = !PS.m_bBlinkPhase;
    Wnd.bScreenBitmapValid = 0;
    // repaint() paints before it returns, so the flag is up for this paint alone; with update()
    // the paint would come after the flag had dropped.
    m_blinkRepaint = true;
    viewport()->repaint();
    m_blinkRepaint = false;
}

void CTerminalView::ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    OnPrivateMessage(msg, wParam, lParam);
}

void CTerminalView::RefitFont()
{
    if (FitFontToWindow()) {
        RecreateScreenImage();
        viewport()->update();
    }
}

void CTerminalView::HoldFontSize(bool hold)
{
    m_holdFont = hold;
    // Resizes that came while the size was held were skipped, so one fit on release catches up
    // with them.
    if (!hold && Wnd.bAutoFontSize)
        RefitFont();
}

void CTerminalView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // With automatic font size the font follows the client, with automatic window size nothing is
    // done here because ApplyFont fits the frame to the screen, and otherwise the scroll ranges
    // follow.
    if (Wnd.bAutoFontSize) {
        if (!m_holdFont)
            RefitFont();
    } else if (!Wnd.bAutoWindowSize) {
        UpdateScrollRanges();
    }
}

void CTerminalView::ApplyFont(bool recreate)
{
    // The order matters: the font settles the cell size, the frame is fitted to it, and only then
    // are the image and scroll ranges computed.
    if (Wnd.bAutoFontSize)
        FitFontToWindow();
    if (Wnd.bAutoWindowSize)
        if (auto* frame = qobject_cast<CMainFrame*>(window()))
            frame->FitFrameToScreen();
    if (recreate) {
        RecreateScreenImage();
        UpdateScrollRanges();
    }
    Wnd.bScreenBitmapValid = 0;
    viewport()->repaint();
}

void CTerminalView::ApplyColorScheme(const ColorScheme& scheme)
{
    Wnd.ColorScheme = scheme;
    // The shades are worked out on the live copy, so this must follow the assignment and precede
    // the repaint.
    ComputeButtonShades(Wnd.ColorScheme, Wnd.bHotSpotOwnColors, Wnd.bHotSpotBlackText);
    UpdateOIA(OIA_BLANK_LINE);
    Wnd.bScreenBitmapValid = 0;
    viewport()->repaint();
}

void CTerminalView::RecreateScreenImage()
{
    // One snapshot gives both rows and columns, so the two belong together.
    const HostSnapshot host = ReadHostSnapshot();
    const PixelSize size = ScreenPixelSize(host.rows, host.columns, {Wnd.nCharHeight, Wnd.nCharWidth});
    m_renderer.Recreate(size.width, size.height, ViewBackground());
    Wnd.bScreenBitmapValid = 0;
}

void CTerminalView::ResetScrollBars()
{
    Wnd.nScrollX = Wnd.nScrollY = 0;
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setRange(0, 0);
        bar->setPageStep(0);
        bar->setValue(0);
    }
}

void CTerminalView::UpdateScrollRanges()
{
    if (Wnd.bAutoFontSize) {
        ResetScrollBars();
        return;
    }
    const HostSnapshot host = ReadHostSnapshot();
    PixelSize content = ScreenPixelSize(host.rows, host.columns, {Wnd.nCharHeight, Wnd.nCharWidth});
    // Only session type 2 is measured in cells; others scroll over a fixed printer page.
    if (Wnd.nSessionType != 2)
        content = kPrinterPageSize;
    // Without scroll bars the whole client may hold the content; then it needs none.
    const QSize whole = contentsRect().size();
    // If the client is 800 wide and a visible bar leaves the viewport 784, content 790 wide still
    // fits here and the bars go.
    if (content.width <= whole.width() && content.height <= whole.height()) {
        ResetScrollBars();
        return;
    }
    const ScrollAxis x = ComputeScrollAxis(content.width, viewport()->width(), Wnd.nScrollX);
    const ScrollAxis y = ComputeScrollAxis(content.height, viewport()->height(), Wnd.nScrollY);
    Wnd.nScrollX = x.offset;
    Wnd.nScrollY = y.offset;
    // Qt's range is of the offset: 0 to maximum - page. A line is one cell.
    const std::tuple<QScrollBar*, ScrollAxis, int> bars[] = {{horizontalScrollBar(), x, Wnd.nCharWidth},
                                                            {verticalScrollBar(), y, Wnd.nCharHeight}};
    for (const auto& [bar, axis, line] : bars) {
        // A maximum of 1000 with a page of 600 gives offsets 0 to 400; a page larger than the
        // content gives 0.
        bar->setRange(0, std::max(0, axis.maximum - axis.page));
        bar->setPageStep(axis.page);
        bar->setSingleStep(std::max(1, line));
        // A changed value calls scrollContentsBy, which copies both bars back into Wnd. The axes
        // were copied beforehand, so the second bar still gets its own offset.
        bar->setValue(axis.offset);
    }
}

void CTerminalView::scrollContentsBy(int, int)
{
    // The deltas are not needed: the viewport is redrawn rather than shifted, which keeps the OIA
    // strip at the bottom.
    Wnd.nScrollX = horizontalScrollBar()->value();
    Wnd.nScrollY = verticalScrollBar()->value();
    viewport()->update();
}

QRect CTerminalView::OiaRect() const
{
    return OiaStrip(viewport()->rect(), {Wnd.nCharHeight, Wnd.nCharWidth});
}

void CTerminalView::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    m_screenPaint->Paint(p, e->rect());
    PaintOia(p);
}

void CTerminalView::PaintOia(QPainter& p)
{
    if (!Wnd.bOIAFontCreated)
        return;
    const OiaColours colours = CurrentOiaColours();
    const QRect client = viewport()->rect();
    const int lineY = OiaTopLine(client.height(), {Wnd.nCharHeight, Wnd.nCharWidth});
    // With lineY 583 in a client 600 high, the fill covers rows 584 to 599, leaving the separator
    // line its own row.
    p.fillRect(QRect(0, lineY + 1, client.width(), client.height() - lineY - 1), colours.background);
    p.setPen(colours.foreground);
    p.drawLine(0, lineY, client.width() - 1, lineY);
    // QRect::bottom() is the last row inside, hence the + 1: 599 + 1 - 16 puts 16-pixel cells at
    // row 584. Horizontally the OIA scrolls with the screen.
    const QPoint origin(-Wnd.nScrollX, client.bottom() + 1 - Wnd.nCharHeight);
    RefreshOiaParts(kOiaAll); // every paint shows the whole OIA as it stands
    PaintOiaCells(p, origin, Oia().Cells(), ScreenFonts().oia, {Wnd.nCharHeight, Wnd.nCharWidth}, colours);
}

void CTerminalView::keyPressEvent(QKeyEvent* e)
{
    if (!HandleViewKeyPress(*e))
        QAbstractScrollArea::keyPressEvent(e);
}

void CTerminalView::keyReleaseEvent(QKeyEvent* e)
{
    HandleViewKeyRelease(*e);
}

void CTerminalView::mousePressEvent(QMouseEvent* e) { m_mouse->Press(*e); }

void CTerminalView::mouseMoveEvent(QMouseEvent* e) { m_mouse->Move(*e); }

void CTerminalView::mouseReleaseEvent(QMouseEvent* e) { m_mouse->Release(*e); }

// Qt sends this in place of the second press, so on a connected display the second release finds
// no press on the screen and leaves the cursor alone.
void CTerminalView::mouseDoubleClickEvent(QMouseEvent*) {}

void CTerminalView::contextMenuEvent(QContextMenuEvent* e) { m_mouse->ContextMenu(*e); }

void CTerminalView::OnDefineHotSpot() { m_mouse->DefineHotSpot(); }

void CTerminalView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    m_screenPaint->OnFocus(true);
}

void CTerminalView::focusOutEvent(QFocusEvent* e)
{
    m_screenPaint->OnFocus(false);
    QAbstractScrollArea::focusOutEvent(e);
}

// Qt asks this before it delivers Tab; false lets the key go on to keyPressEvent.
bool CTerminalView::focusNextPrevChild(bool) { return false; }
