/*
 * Turns connection, keyboard and cursor state into the byte cells of the status line. UpdateOIA
 * gathers the inputs, has the single COiaModel rewrite the masked parts under its lock, and posts
 * a message so that the view paints from a copy of the cells. RefreshOiaParts is the same path
 * without the post; when the model reports a change it also raises the client flag and may call
 * the installed handler.
 */
#include "terminal/oia.h"

#include "core/wnd_data.h"
#include "platform/ui_sink.h"
#include "terminal/host_state.h"
#include "terminal/messages.h"

#include <atomic>
#include <cstdio>

namespace {

// Atomic because the handler may be installed while another thread refreshes; null until then.
std::atomic<OiaHostEventHandler> g_hostEvent{nullptr};

// Takes unsigned codes because symbols such as 0x82 do not fit a signed char.
std::string Bytes(std::initializer_list<std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

char OwnerStateChar(const OiaInputs& in)
{
    if (!in.active)
        return '?';
    switch (in.sessionState) {
    case 0:
    case 1:
        return '?';
    case 2:
    case 3:
        return static_cast<char>(OIA_SYM_OWNER);
    case 4:
        return static_cast<char>(OIA_SYM_LU_LU_OWNER);
    default:
        return ' ';
    }
}

// Locks 5 and 6 share one text, so comparing with that of 5 recognises both.
bool IsSystemLockText(const std::string& text) { return text == InputInhibitText(5); }

} // namespace

OiaInputs ReadOiaInputs()
{
    const HostSnapshot host = ReadHostSnapshot();
    OiaInputs in;
    in.nvt = host.nvt;
    in.connection = Wnd.nConnection;
    in.connected = host.Connected();
    in.active = host.active;
    in.sessionState = host.sessionState;
    in.keyboardLock = host.keyboardLock;
    in.insertMode = Wnd.bInsertMode != 0;
    in.displaySession = host.sessionType == 2;
    in.cursorAddress = host.cursorAddress;
    in.columns = host.columns;
    return in;
}

std::string SessionOwnerText(const OiaInputs& in)
{
    if (in.connected && in.nvt)
        return "NVT";
    // Starts as three blanks, so an unconnected TN3270 session shows "T" and two blanks; connected
    // in state 2 it shows T, N and OIA_SYM_OWNER.
    std::string text(3, ' ');
    const bool tn3270 = in.connection == 1;
    text[0] = tn3270 ? 'T' : static_cast<char>(OIA_SYM_SNA);
    if (in.connected) {
        text[1] = tn3270 ? 'N' : static_cast<char>(OIA_SYM_SNA_CONNECTED);
        text[2] = OwnerStateChar(in);
    }
    return text;
}

std::string InputInhibitText(int keyboardLock)
{
    constexpr std::uint8_t X = OIA_SYM_INHIBIT;
    switch (keyboardLock) {
    case 0:
        // Covers columns 8 to 18, which wipes any seven-character lock text.
        return std::string(11, ' ');
    case 1:
        return Bytes({X, ' ', OIA_SYM_LEFT_ARROW, OIA_SYM_OPERATOR, OIA_SYM_RIGHT_ARROW, ' ', ' '});
    case 2:
        return Bytes({X, ' ', OIA_SYM_OPERATOR, ' ', 'N', 'U', 'M'});
    case 3:
        return Bytes({X, ' ', '-', 'f', ' ', ' ', ' '});
    case 4:
        return Bytes({X, ' ', OIA_SYM_OPERATOR, OIA_SYM_RIGHT_ARROW, ' ', ' ', ' '});
    case 5:
    case 6:
        return Bytes({X, ' ', OIA_SYM_CLOCK, ' ', ' ', ' ', ' '});
    default:
        return {};
    }
}

std::string FormatCursorPosition(int address, int columns)
{
    // Also keeps the division below from dividing by zero.
    if (columns <= 0)
        return {};
    char buf[16];
    const int row = address / columns + 1;
    const int col = address % columns + 1;
    // Address 85 on 80 columns gives row 2, column 6, so " 2/6 "; the trailing blank overwrites
    // the second digit of an earlier, longer column number.
    std::snprintf(buf, sizeof buf, columns >= 100 ? "%2d/%-3d" : "%2d/%-2d", row, col);
    return buf;
}

COiaModel::COiaModel() { m_cells.fill(' '); }

void COiaModel::Put(int column, const std::string& text)
{
    // Text running past the last cell is cut off, and cells beyond a shorter text keep their old
    // content.
    for (std::size_t i = 0; i < text.size() && column + i < m_cells.size(); ++i)
        m_cells[column + i] = static_cast<std::uint8_t>(text[i]);
}

bool COiaModel::Update(unsigned mask, const OiaInputs& in)
{
    std::lock_guard lock(m_lock);
    bool changed = false;
    // Must come first: with kOiaAll the other parts are then drawn onto the cleared line.
    if (mask & OIA_BLANK_LINE)
        m_cells.fill(' ');
    if (mask & OIA_SESSION_OWNER) {
        const std::string owner = SessionOwnerText(in);
        changed |= owner != m_lastOwner;
        m_lastOwner = owner;
        Put(kOiaOwnerColumn, owner);
    }
    if (mask & OIA_INPUT_INHIBIT) {
        const std::string inhibit = InputInhibitText(in.keyboardLock);
        if (!inhibit.empty()) {
            // Only the step from a system lock to no lock counts: 5 then 0 reports a change, while
            // 1 then 0, or a second 0, does not.
            changed |= in.keyboardLock == 0 && IsSystemLockText(m_lastInhibit);
            m_lastInhibit = inhibit;
            Put(kOiaInhibitColumn, inhibit);
        }
    }
    if (mask & OIA_INSERT_MODE)
        Put(kOiaInsertColumn, in.displaySession && in.insertMode ? "^" : " ");
    if (mask & OIA_CURSOR_POSITION)
        Put(kOiaCursorColumn, in.displaySession ? FormatCursorPosition(in.cursorAddress, in.columns)
                                                : std::string(6, ' '));
    return changed;
}

std::array<std::uint8_t, kOiaColumns> COiaModel::Cells() const
{
    std::lock_guard lock(m_lock);
    return m_cells;
}

void COiaModel::Reset()
{
    std::lock_guard lock(m_lock);
    m_cells.fill(' ');
    // An empty remembered owner differs from every owner text, so the next owner update reports a
    // change.
    m_lastOwner.clear();
    m_lastInhibit.clear();
}

COiaModel& Oia()
{
    static COiaModel model;
    return model;
}

void SetOiaHostEventHandler(OiaHostEventHandler handler) { g_hostEvent.store(handler); }

void RefreshOiaParts(unsigned mask)
{
    // Update has released the model's lock by the time it returns, so the handler below may call
    // Cells() without deadlock.
    if (!Oia().Update(mask, ReadOiaInputs()))
        return;
    Wnd.bHllapiOiaUpdated = 1;
    OiaHostEventHandler handler = g_hostEvent.load();
    if (handler && Wnd.bHllapiNotify && Wnd.bHllapiAsyncNotify)
        handler();
}

void UpdateOIA(unsigned mask)
{
    if (!Wnd.bOIAFontCreated || !Wnd.hWnd || !Wnd.hWndView)
        return;
    RefreshOiaParts(mask);
    // Posted whatever Update reported, since its result leaves out cursor and insert-mode changes
    // that still have to be painted.
    UiSink().Post(UiTarget::View, WMU_OIA_CHANGED);
}
