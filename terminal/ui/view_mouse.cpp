/*
 * Handles the mouse on the terminal screen, the clipboard commands and the hot-spot buttons. A
 * left press runs the hot spot under it or anchors a selection, moves beyond the drag distance
 * mark cells, and a release without a selection can place the cursor; clicks and drags are also
 * recorded while a macro is being recorded. CellAt turns viewport pixels into cells, allowing for
 * the scroll offsets in Wnd. Buttons are rescanned only when Wnd.bRescanHotSpots is up. Where both
 * locks are needed, the host-update lock is taken before the paint lock.
 */
#include "terminal/ui/view_mouse.h"

#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "automation/macro_ui.h"
#include "core/message_box.h"
#include "core/policy.h"
#include "core/format_text.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/link_target.h"
#include "dialogs/ui/dialog_controls.h"
#include "dialogs/ui/hot_spot_edit_dialogs.h"
#include "host/code_page.h"
#include "host/session.h"
#include "platform/mutex.h"
#include "platform/string_table.h"
#include "terminal/clipboard_actions.h"
#include "terminal/color_scheme.h"
#include "terminal/commands.h"
#include "terminal/hot_spot_run.h"
#include "terminal/hot_spots.h"
#include "terminal/keyboard_view.h"
#include "terminal/oia.h"
#include "terminal/ui/cell_painter.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/screen_painter.h"
#include "terminal/ui/terminal_view.h"
#include "terminal/ui/view_screen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace {

constexpr int kDisplaySession = 2;
constexpr unsigned IDS_OPEN_FAILED = 61442, IDS_DEFINE = 61407, IDS_DEFINE_LONG = 61412,
                   IDS_HOT_SPOT_SAVE_FAILED = 61227;
constexpr int kHotSpotsPolicy = 505;
// A candidate of 10 characters is shown whole in the menu, one of 11 by its first 7.
constexpr std::size_t kLongCandidate = 11, kShownOfLong = 7;
constexpr unsigned kKeysPollMs = 50;
constexpr std::uint8_t kNoPcChar = 0x1A; // a control character: never pasted

QString FromPc(const std::string& text)
{
    QString s;
    s.reserve(static_cast<int>(text.size()));
    for (char c : text)
        s += QChar(PcCharToUnicode(static_cast<std::uint8_t>(c)));
    return s;
}

std::string ToPc(const QString& text)
{
    std::string s;
    s.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        const int pc = UnicodeToPcChar(c.unicode());
        // A character with no PC code still yields one byte, so the result has as many bytes as
        // the text has QChars.
        s += static_cast<char>(pc < 0 ? kNoPcChar : pc);
    }
    return s;
}

QColor SchemeColor(int word) { return ColorFromRef(Wnd.ColorScheme.words[word]); }

// A URL through the desktop's handler, a program started without a shell, else a file.
bool OpenHotSpotTarget(const std::string& target)
{
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) {
        const std::optional<std::string> safe = SafeLinkTarget(target);
        // A target that SafeLinkTarget turns down gives false, which the caller reports like any
        // failed open.
        return safe && QDesktopServices::openUrl(QUrl(QString::fromStdString(*safe)));
    }
    const QString text = QString::fromLocal8Bit(target.c_str());
    // The whole text is tried as a path first, so a program whose path contains spaces is not
    // split into words.
    QFileInfo whole(text);
    if (whole.isFile() && whole.isExecutable())
        return QProcess::startDetached(whole.absoluteFilePath(), {});
    // Otherwise the first word is the program and the rest its arguments: "/usr/bin/less
    // notes.txt" starts less with one argument.
    QStringList words = text.split(' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        QFileInfo program(words.takeFirst());
        if (program.isFile() && program.isExecutable())
            return QProcess::startDetached(program.absoluteFilePath(), words);
    }
    // What is left must exist as a file or folder; it is opened by the desktop's handler for it.
    return whole.exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(whole.absoluteFilePath()));
}

} // namespace

CViewMouse::CViewMouse(CTerminalView& view) : m_view(view)
{
    m_keysTimer.setInterval(kKeysPollMs);
    // Runs until ContinueHotSpotKeys has nothing more to do; RunHotSpot starts the timer again for
    // the next key action.
    QObject::connect(&m_keysTimer, &QTimer::timeout, [this] {
        if (!ContinueHotSpotKeys())
            m_keysTimer.stop();
    });
    MacroUi().ClickCell = [this](int column, int row) { ClickCell(column, row); };
    MacroUi().DragCells = [this](int c0, int r0, int c1, int r1) { DragCells(c0, r0, c1, r1); };
}

CViewMouse::~CViewMouse()
{
    // Both hooks captured this object, so they must be gone before it is.
    MacroUi().ClickCell = nullptr;
    MacroUi().DragCells = nullptr;
    CancelHotSpotKeys();
}

bool CViewMouse::DisplayConnected() const
{
    return Wnd.nSessionType == kDisplaySession && Session && Session->m_nConnectionState == CS_CONNECTED;
}

std::optional<CViewMouse::Cell> CViewMouse::CellAt(QPoint at, bool limit) const
{
    if (Wnd.nCharWidth <= 0 || Wnd.nCharHeight <= 0)
        return std::nullopt;
    const int rows = static_cast<int>(PS.m_nRows), cols = static_cast<int>(PS.m_nCols);
    // The cells start one pixel in from the left: with a width of 8 and no scrolling, x 1 to 8 is
    // column 0 and x 9 is column 1.
    int column = (at.x() + Wnd.nScrollX - 1) / Wnd.nCharWidth;
    int row = (at.y() + Wnd.nScrollY) / Wnd.nCharHeight;
    // Integer division rounds toward zero, so x 0 would give -1 / 8 = 0 and pass for column 0.
    if (at.x() + Wnd.nScrollX - 1 < 0)
        column = -1;
    // With the limit, a point outside takes the nearest edge cell, so a drag that leaves the
    // screen still has an end; without it, such a point has no cell.
    if (limit) {
        column = std::clamp(column, 0, cols - 1);
        row = std::clamp(row, 0, rows - 1);
    }
    if (column < 0 || row < 0 || column >= cols || row >= rows)
        return std::nullopt;
    return Cell{column, row};
}

void CViewMouse::Press(QMouseEvent& e)
{
    if (e.button() != Qt::LeftButton || !DisplayConnected())
        return;
    m_downOnScreen = true;
    // A left press drops the earlier selection even when it lands outside the screen or on a hot
    // spot.
    KeyboardView().ClearSelection();
    const QPoint image = e.position().toPoint() + QPoint(Wnd.nScrollX, Wnd.nScrollY);
    const PixelSize screen = ScreenPixelSize(PS.m_nRows, PS.m_nCols, {Wnd.nCharHeight, Wnd.nCharWidth});
    // Release reads m_downOnScreen, so a press beside the screen must take it back or the cursor
    // would be moved.
    if (image.x() < 0 || image.y() < 0 || image.x() >= screen.width || image.y() >= screen.height) {
        m_downOnScreen = false;
        return;
    }
    if (std::optional<CHotSpotButton> hit = CurrentHotSpotAt(image)) {
        // Tells Release that this click has been used, so the cursor stays where it is.
        m_hotSpotClick = true;
        RunHotSpot(*hit);
        return;
    }
    // The leftmost pixel column belongs to no cell and starts no selection.
    if (std::optional<Cell> cell = CellAt(e.position().toPoint(), false)) {
        Wnd.bMouseSelecting = 1;
        m_anchor = *cell;
        m_anchorPixel = image;
    }
}

// The button under a point of the screen image as the screen stands now: a host write
// holds the host-update lock until it has asked for the rescan, so none can slip between.
std::optional<CHotSpotButton> CViewMouse::CurrentHotSpotAt(QPoint image)
{
    if (!Wnd.bUseHotSpots)
        return std::nullopt;
    MutexLock lock(Wnd.hHostUpdateMutex);
    RescanHotSpots();
    const CHotSpotButton* b = HotSpots().HitTest(image.x(), image.y());
    // Answered as a copy, since a later scan may rebuild the button list once the lock is
    // released.
    return b ? std::optional<CHotSpotButton>(*b) : std::nullopt;
}

void CViewMouse::RunHotSpot(const CHotSpotButton& button)
{
    m_view.setFocus();
    if (button.strAction.empty())
        return;
    if (button.nKind == kHotSpotMacro)
        StartMacroByName(button.strAction);
    else if (button.nKind == kHotSpotOpen)
        OpenHotSpot(button.strAction);
    else if (StartHotSpotKeys(button.strAction))
        m_keysTimer.start();
}

// An "open" hot spot: refused under the run restriction; a failure is reported.
void CViewMouse::OpenHotSpot(const std::string& target)
{
    if (IsExplorerRestricted(0))
        return;
    if (!OpenHotSpotTarget(target))
        MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_OPEN_FAILED, target);
}

void CViewMouse::Move(QMouseEvent& e)
{
    if (!(e.buttons() & Qt::LeftButton) || !Wnd.bMouseSelecting || !DisplayConnected())
        return;
    const QPoint image = e.position().toPoint() + QPoint(Wnd.nScrollX, Wnd.nScrollY);
    // With a drag distance of 10, a move of 9 pixels both ways marks nothing, while 10 in either
    // direction does. Once something is marked the test is skipped, so the selection can shrink
    // back toward its anchor.
    if (!KeyboardView().IsSelectionMarked() &&
        std::abs(image.x() - m_anchorPixel.x()) < QApplication::startDragDistance() &&
        std::abs(image.y() - m_anchorPixel.y()) < QApplication::startDragDistance())
        return;
    if (std::optional<Cell> end = CellAt(e.position().toPoint(), true))
        MarkCells(m_anchor, *end);
}

void CViewMouse::Release(QMouseEvent& e)
{
    if (e.button() != Qt::LeftButton)
        return;
    bool handled = false;
    if (DisplayConnected()) {
        // A press that ran a hot spot, or never reached the screen, must not move the cursor on
        // its release.
        handled = m_hotSpotClick || !m_downOnScreen;
        m_hotSpotClick = false;
    }
    const bool marked = KeyboardView().IsSelectionMarked();
    if (!marked && Session && !Session->IsNVT(false)) {
        const QPoint at = e.position().toPoint();
        const QRect screen = m_view.Screen().ScreenArea();
        // bottom() is the last row inside, so a release on the OIA strip or below does not count
        // as a click on the bottom row.
        if (at.y() < screen.bottom() + 1)
            if (std::optional<Cell> cell = CellAt(at, true)) {
                // Recorded whether or not the click was already handled; only the cursor move
                // depends on that.
                if (Wnd.bMacroRecording)
                    RecordMacroClick(cell->column, cell->row);
                if (!handled)
                    MoveCursorTo(*cell);
            }
    }
    // A drag is recorded from the press's anchor to the cell under the release, limited to the
    // screen as Move limits it.
    if (marked && Wnd.bMouseSelecting && Wnd.bMacroRecording) {
        std::optional<Cell> end = CellAt(e.position().toPoint(), true);
        WriteResetsRecord();
        if (end)
            RecordMacroDrag(m_anchor.column, m_anchor.row, end->column, end->row);
    }
    Wnd.bMouseSelecting = 0;
    m_downOnScreen = false;
}

void CViewMouse::MoveCursorTo(Cell cell)
{
    IKeyboardView& view = KeyboardView();
    // Held until the OIA is updated, so that a host write cannot change the cursor or the screen
    // size halfway.
    MutexLock lock(Wnd.hHostUpdateMutex);
    // Taken off while PS still holds the old address; after the assignment the old place would no
    // longer be known.
    view.DrawCursor(false);
    // Row 2, column 5 on a screen of 80 columns is address 165.
    PS.m_nCursor = static_cast<std::uint32_t>(cell.row) * PS.m_nCols + static_cast<std::uint32_t>(cell.column);
    view.MoveCrosshairs();
    view.DrawCursor(true);
    UpdateOIA(OIA_CURSOR_POSITION);
}

void CViewMouse::MarkCells(Cell from, Cell to)
{
    const std::uint32_t cols = PS.m_nCols;
    KeyboardView().MarkSelection(from.row * cols + from.column, to.row * cols + to.column);
}

void CViewMouse::ClickCell(int column, int row)
{
    // Macros supply these coordinates, so they are checked against the present screen; a cell
    // outside it is ignored.
    if (column >= 0 && row >= 0 && column < static_cast<int>(PS.m_nCols) && row < static_cast<int>(PS.m_nRows))
        MoveCursorTo({column, row});
}

void CViewMouse::DragCells(int startColumn, int startRow, int endColumn, int endRow)
{
    const int cols = static_cast<int>(PS.m_nCols), rows = static_cast<int>(PS.m_nRows);
    auto inside = [&](int c, int r) { return c >= 0 && r >= 0 && c < cols && r < rows; };
    // If either end lies outside, nothing is marked, instead of the drag being cut to the edge.
    if (inside(startColumn, startRow) && inside(endColumn, endRow))
        MarkCells({startColumn, startRow}, {endColumn, endRow});
}

void CViewMouse::Cut()
{
    if (std::optional<CellRange> r = KeyboardView().MarkedRange())
        QApplication::clipboard()->setText(FromPc(TakeSelectionText(*r, true)));
}

void CViewMouse::Copy()
{
    // The range must be read before the selection is cleared below.
    if (std::optional<CellRange> r = KeyboardView().MarkedRange())
        QApplication::clipboard()->setText(FromPc(TakeSelectionText(*r, false)));
    KeyboardView().ClearSelection();
}

void CViewMouse::Paste()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty())
        PasteText(ToPc(text));
}

void CViewMouse::SelectAll()
{
    // With no cells there is no last address. A screen of 24 by 80 marks 0 to 1919.
    if (PS.m_nSize)
        KeyboardView().MarkSelection(0, PS.m_nSize - 1);
}

void CViewMouse::ContextMenu(QContextMenuEvent& e)
{
    auto* frame = qobject_cast<CMainFrame*>(m_view.window());
    if (!frame || !DisplayConnected())
        return;
    // Brings the frame's actions up to date first, because the menu entries copy their enabled
    // state.
    frame->UpdateCommandUI();
    QMenu menu(&m_view);
    auto add = [&](unsigned text, unsigned id) {
        QAction* a = menu.addAction(QString::fromLatin1(LoadResString(text).value_or("").c_str()));
        QAction* command = frame->CommandAction(id);
        a->setEnabled(command && command->isEnabled());
        // An entry has no behaviour of its own: it runs the frame's command, so menu and frame act
        // alike.
        QObject::connect(a, &QAction::triggered, frame, [frame, id] { frame->OnCommand(id); });
        return a;
    };
    add(61408, ID_EDIT_CUT);
    add(61409, ID_EDIT_COPY);
    add(61410, ID_EDIT_PASTE);
    menu.addSeparator();
    add(61411, ID_EDIT_SELECT_ALL);
    // Kept in a member because the chosen command reaches DefineHotSpot through the frame, with no
    // way to pass the candidate along.
    m_candidate = Wnd.bUseHotSpots ? CandidateAt(e.pos()) : std::nullopt;
    // Text that already has a hot spot is not offered again.
    if (m_candidate && !HasHotSpotText(HotSpots().defs, m_candidate->text)) {
        const bool cut = m_candidate->text.size() >= kLongCandidate;
        const std::string shown = cut ? m_candidate->text.substr(0, kShownOfLong) : m_candidate->text;
        const std::string format = LoadResString(cut ? IDS_DEFINE_LONG : IDS_DEFINE).value_or("");
        menu.addSeparator();
        // The label is composed here, so the string id is only a filler and the text is replaced
        // at once.
        add(0, ID_DEFINE_HOT_SPOT)->setText(FromPc(FormatText(format, {FormatArg(shown)})));
    }
    menu.exec(e.globalPos());
}

std::optional<HotSpotCandidate> CViewMouse::CandidateAt(QPoint at) const
{
    const std::optional<Cell> cell = CellAt(at, false);
    if (!cell)
        return std::nullopt;
    // Keeps the cells from changing while the text around the point is read.
    MutexLock lock(Wnd.hPaintMutex);
    return HotSpotCandidateAt(PS, KeyboardView().MarkedRange(), std::uint32_t(cell->row) * PS.m_nCols + cell->column);
}

void CViewMouse::DefineHotSpot()
{
    // Taken out of the member, so one right click can define at most one hot spot, even if the
    // dialog is cancelled.
    const std::optional<HotSpotCandidate> candidate = std::exchange(m_candidate, std::nullopt);
    if (!candidate || !Wnd.bUseHotSpots || IsPolicyDisabled(kHotSpotsPolicy))
        return;
    CHotSpotDef def = HotSpotFromCandidate(*candidate);
    CDlgEditHotSpot edit(m_view.window());
    edit.SetHotSpot(def, CDlgEditHotSpot::kNew);
    if (RunSettingsDialog(edit) != QDialog::Accepted || !edit.Accepted())
        return;
    edit.GetHotSpot(def);
    CHotSpotList& list = HotSpots();
    list.defs.push_back(def);
    list.SortByLength();
    if (!list.Save()) {
        MsgBox(MB_OK | MB_ICONSTOP, IDS_HOT_SPOT_SAVE_FAILED);
        return;
    }
    Wnd.bModified = 1;
    UpdateWindowTitle();
    // The old buttons no longer match the definitions; with the flag up, the next paint scans the
    // screen with the new one included.
    list.ClearHits();
    Wnd.bRescanHotSpots = 1;
    m_view.Screen().InvalidateScreen(false);
}

// The flag is taken under the screen lock, where a host record sets it with the screen.
void CViewMouse::RescanHotSpots()
{
    if (!Wnd.bUseHotSpots)
        return;
    {
        MutexLock lock(Wnd.hPaintMutex);
        if (!Wnd.bRescanHotSpots)
            return;
        // Lowered before the scan: a host record that arrives meanwhile raises it again and so
        // gets a scan of its own.
        Wnd.bRescanHotSpots = 0;
    }
    // Collects the old buttons as well as the new, so that places where a button has vanished are
    // redrawn too.
    QRect damaged;
    // The button's right and bottom lie just outside it, while QRect takes the last pixel inside:
    // left 8 and right 24 cover pixels 8 to 23.
    for (const CHotSpotButton& b : HotSpots().buttons)
        damaged |= QRect(QPoint(b.rect.left, b.rect.top), QPoint(b.rect.right - 1, b.rect.bottom - 1));
    HotSpots().Scan(Wnd.nCharWidth, Wnd.nCharHeight);
    for (const CHotSpotButton& b : HotSpots().buttons)
        damaged |= QRect(QPoint(b.rect.left, b.rect.top), QPoint(b.rect.right - 1, b.rect.bottom - 1));
    // Buttons are kept in image coordinates, so the scroll offset comes off. Called during a
    // paint, this asks for one more, which finds the flag down unless the host has raised it
    // again.
    if (!damaged.isEmpty())
        m_view.viewport()->update(damaged.translated(-Wnd.nScrollX, -Wnd.nScrollY));
}

void CViewMouse::PaintHotSpots(QPainter& p)
{
    if (!Wnd.bUseHotSpots || Wnd.nSessionType != kDisplaySession)
        return;
    // A blink repaint uses the buttons of the last scan.
    if (!m_view.BlinkRepaint())
        RescanHotSpots();
    const QRect clip = m_view.Screen().ScreenArea();
    // Restored at the end, so the clip and font do not carry over into what is drawn next with the
    // same painter.
    p.save();
    p.setClipRect(clip);
    p.setFont(ScreenFonts().small);
    for (const CHotSpotButton& b : HotSpots().buttons) {
        const QRect r = QRect(QPoint(b.rect.left, b.rect.top), QPoint(b.rect.right - 1, b.rect.bottom - 1))
                            .translated(-Wnd.nScrollX, -Wnd.nScrollY);
        p.fillRect(r, SchemeColor(kButtonFace));
        p.setPen(SchemeColor(kButtonHighlight));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn after the highlight, so the shared corners at top right and bottom left end up
        // black; the shadow then runs one pixel inside, which makes the button look raised.
        p.setPen(SchemeColor(kButtonBlack));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(SchemeColor(kButtonShadow));
        p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
        p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
        p.setPen(SchemeColor(kButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, FromPc(b.strText));
    }
    p.restore();
}
