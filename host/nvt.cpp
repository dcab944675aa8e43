/*
 * Turns received NVT bytes into characters, attributes and cursor moves on PS. Outbound_ANSI feeds
 * a buffer byte by byte to Byte, which hands each one to the routine for the parser's current
 * state; completed control sequences end in FinishSequence. The parser, Nvt and the queued answers
 * are file-wide state that outlives a buffer, which is how a split sequence is joined. Cursor and
 * erase helpers work on PS directly under the screen lock, while answers to the host are queued
 * and sent after it is released.
 */
#include "host/nvt.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/session_messages.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "platform/mutex.h"
#include "platform/ui_sink.h"
#include "terminal/messages.h"

#include <algorithm>
#include <string>

NvtState Nvt;

namespace {

// Host colour values of the ANSI colour indexes 0 to 7.
const std::uint8_t kAnsiColors[8] = {0x00, 0xF2, 0xF4, 0xF6, 0xF1, 0xF3, 0xF5, 0xF7};

constexpr std::uint8_t ESC = 0x1B, CSI8 = 0x9B;
// Parameters past the tenth are counted while they arrive, but their digits are dropped.
constexpr int kMaxParams = 10;

// Where the byte stream is: plain text, after ESC, inside a control sequence, or waiting
// for the operand bytes of ESC % and ESC Y.
struct Parser {
    enum class State { Text, Escape, EscapePercent, EscapeY1, EscapeY2, Sequence } state = State::Text;
    int params[kMaxParams] = {};
    // Tells an omitted parameter from an explicit 0: ESC [ A moves up one row, ESC [ 0 A does not
    // move.
    bool given[kMaxParams] = {};
    int count = 0; // parameters started
    bool isPrivate = false;
    std::uint8_t intermediate = 0;
    int yRow = 0;
    bool crPending = false;         // the last byte was CR
    std::uint32_t crFrom = 0;       // where the cursor stood before that CR
};

Parser g_parser;
// Answers to the host, sent once the screen lock is released.
std::string g_answers;

int Row() { return int(PS.m_nCursor / PS.m_nCols); }
int Col() { return int(PS.m_nCursor % PS.m_nCols); }

// The end is exclusive and is also cut off at the screen size. Blanked cells take the current
// attribute, so they follow the last SGR.
void Blank(std::uint32_t from, std::uint32_t to)
{
    for (std::uint32_t a = from; a < to && a < PS.m_nSize; ++a) {
        PS.m_pChars[a] = 0x20;
        PS.m_pAttrs[a] = PS.m_RecordAttr;
    }
}

std::uint32_t LineEnd() { return std::uint32_t(Row() + 1) * PS.m_nCols; }

void Beep()
{
    if (Wnd.bBeepEnable)
        BeepAsync();
}

// Tab stops lie at every eighth column: column 3 goes to 8, column 8 to 16. In the last columns of
// the row the cursor stops at the last one.
void Tab() { ANSI_SetCursor(std::min(int(PS.m_nCols) - 1, (Col() / 8 + 1) * 8), Row()); }

void LineFeed() { ANSI_SetCursor(Col(), Row() + 1 < int(PS.m_nRows) ? Row() + 1 : 0); }

void ControlChar(std::uint8_t b)
{
    switch (b) {
    case 0x07: Beep(); break;
    case 0x08: ANSI_MoveCursor(-1, 0); break;
    case 0x09: Tab(); break;
    case 0x0A: LineFeed(); break;
    case 0x0D: ANSI_SetCursor(0, Row()); break;
    default: break;
    }
}

// Drops the four display attributes and takes the foreground from Nvt.defaultForeground. The mask
// keeps the index inside the eight-entry table whatever number the host sent with CSI = F.
void PlainNormal(CellAttr& a)
{
    a.nAttr &= ~(ATTR_INTENSITY | ATTR_BLINK | ATTR_UNDERSCORE | ATTR_REVERSE);
    CPresentationSpace::SetColor(a, kAnsiColors[Nvt.defaultForeground & 7]);
}

void Sgr(int value)
{
    CellAttr& a = PS.m_RecordAttr;
    switch (value & 0xFF) {
    case 0: PlainNormal(a); break;
    // Intensity is one multi-bit value, so the old one is cleared before 2 or, in the next case, 1
    // is put in at bit 8.
    case 1: a.nAttr = (a.nAttr & ~ATTR_INTENSITY) | (2u << 8); break;
    case 2: a.nAttr = (a.nAttr & ~ATTR_INTENSITY) | (1u << 8); break;
    case 4: a.nAttr |= ATTR_UNDERSCORE; break;
    case 5: a.nAttr |= ATTR_BLINK; break;
    case 7: a.nAttr |= ATTR_REVERSE; break;
    case 24: a.nAttr &= ~ATTR_UNDERSCORE; break;
    case 25: a.nAttr &= ~ATTR_BLINK; break;
    case 27: a.nAttr &= ~ATTR_REVERSE; break;
    default:
        // Foreground colours: 31 gives index 1, which is stored as F2.
        if ((value & 0xFF) >= 30 && (value & 0xFF) <= 37)
            CPresentationSpace::SetColor(a, kAnsiColors[(value & 0xFF) - 30]);
        break;
    }
}

void SetMode(int mode, bool on)
{
    if (g_parser.isPrivate) {
        if (mode == 2)
            Nvt.modePrivate2 = on;
        else if (mode == 6)
            Nvt.modePrivate6 = on;
        else if (mode == 7)
            Nvt.modePrivate7 = on;
    } else if (mode == 4) {
        Nvt.mode4 = on;
    }
}

// The first number of the report is 2 for a request of 0 and 3 for anything else. The text is only
// queued, because the screen lock is held while bytes are interpreted.
void AnswerDeviceAttributes(int n)
{
    g_answers += n == 0 ? "\x1b[2;1;1;128;128;1;0x" : "\x1b[3;1;1;128;128;1;0x";
}

// The queue is emptied by the swap before sending, so answers are dropped, not kept for later,
// when there is no Tn3270 session.
void SendAnswers()
{
    std::string answers;
    answers.swap(g_answers);
    if (Tn3270 && !answers.empty())
        Tn3270->SendNvt(reinterpret_cast<const std::uint8_t*>(answers.data()), answers.size());
}

void EraseInDisplay(int n)
{
    if (n == 0)
        ANSI_EraseToEnd();
    else if (n == 1)
        ANSI_EraseToCursor();
    else if (n == 2) {
        // Form 2 also homes the cursor; forms 0 and 1 leave it where it is.
        ANSI_EraseScreen();
        ANSI_SetCursor(0, 0);
    }
}

void EraseInLine(int n)
{
    if (n == 0)
        ANSI_FillLineEnd();
    else if (n == 1)
        ANSI_EraseLineToEnd();
}

// Runs the command named by the final byte. n is the first parameter, or 1 when it was omitted;
// cases that need another default test none or given themselves. An unknown final byte is ignored,
// and the parser returns to plain text in either case.
void FinishSequence(std::uint8_t final)
{
    Parser& p = g_parser;
    const bool none = p.count == 0;
    const int n = p.given[0] ? p.params[0] : 1;
    const bool equals = p.intermediate == '=';
    switch (final) {
    case 'A': ANSI_MoveCursor(0, -n); break;
    case 'B': case 'e': ANSI_MoveCursor(0, n); break;
    case 'C': case 'a': ANSI_MoveCursor(n, 0); break;
    case 'D': ANSI_MoveCursor(-n, 0); break;
    case 'E': ANSI_SetCursor(0, Row() + n); break;
    case 'F':
        if (equals)
            Nvt.defaultForeground = n;
        else
            ANSI_SetCursor(0, Row() - n);
        break;
    case 'G': case '`':
        if (equals)
            Nvt.defaultBackground = n;
        else
            ANSI_SetCursor(none ? 0 : n - 1, Row());
        break;
    case 'H': case 'f': {
        // The host counts rows and columns from 1: ESC [ 12 ; 5 H arrives as 12 and 5 and sets row
        // 11, column 4. An omitted column gives column 0.
        int m = p.count > 1 && p.given[1] ? p.params[1] : 0;
        ANSI_SetCursor(m >= 1 ? m - 1 : 0, n - 1);
        break;
    }
    case 'J': EraseInDisplay(none ? 0 : p.params[0]); break;
    case 'K': EraseInLine(none ? 0 : p.params[0]); break;
    case 'd': ANSI_SetCursor(Col(), none ? 0 : n - 1); break;
    case 'h': case 'l':
        for (int i = 0; i < std::max(p.count, 1); ++i)
            SetMode(p.given[i] ? p.params[i] : 1, final == 'h');
        break;
    case 'm':
        if (none)
            Sgr(0);
        for (int i = 0; i < p.count; ++i)
            Sgr(p.given[i] ? p.params[i] : 1);
        break;
    case 'x': AnswerDeviceAttributes(p.given[0] ? p.params[0] : 1); break;
    default: break;
    }
    p.state = Parser::State::Text;
}

void StartSequence()
{
    g_parser = Parser{Parser::State::Sequence, {}, {}, 0, false, 0, 0, false, 0};
}

// Collects parameters until a byte above 3F ends the sequence. Control characters met on the way
// take effect at once and do not end it.
void SequenceByte(std::uint8_t b)
{
    Parser& p = g_parser;
    if (b >= '0' && b <= '9') {
        if (p.count == 0)
            p.count = 1;
        int i = p.count - 1;
        if (i < kMaxParams) {
            // The cap keeps a long run of digits from overflowing the int.
            p.params[i] = std::min(p.params[i] * 10 + (b - '0'), 99999);
            p.given[i] = true;
        }
    } else if (b == ';') {
        // A leading semicolon starts the second parameter and leaves the first one not given.
        p.count = std::max(p.count, 1) + 1;
    } else if (b == '?') {
        p.isPrivate = true;
    } else if (b >= 0x20 && b <= 0x3F) {
        p.intermediate = b;
    } else if (b < 0x20) {
        ControlChar(b); // BS here stops at the start of the line
    } else {
        // The count may have passed the array size, and FinishSequence loops up to it.
        p.count = std::min(p.count, kMaxParams);
        FinishSequence(b);
    }
}

void EscapeByte(std::uint8_t b)
{
    Parser& p = g_parser;
    // Plain text is the default after one byte; the cases that need more bytes set their own
    // state.
    p.state = Parser::State::Text;
    switch (b) {
    case '%': p.state = Parser::State::EscapePercent; break;
    case '7':
        Nvt.savedCursor = PS.m_nCursor;
        Nvt.savedAttr = PS.m_RecordAttr;
        break;
    case '8':
        // The screen may have become smaller since the cursor was saved, so a position outside it
        // becomes 0.
        PS.m_nCursor = Nvt.savedCursor < PS.m_nSize ? Nvt.savedCursor : 0;
        PS.m_RecordAttr = Nvt.savedAttr;
        break;
    case 'A': ANSI_MoveCursor(0, -1); break;
    case 'B': ANSI_MoveCursor(0, 1); break;
    case 'C': ANSI_MoveCursor(1, 0); break;
    case 'D': ANSI_MoveCursor(-1, 0); break;
    case 'E':
        ControlChar(0x0D);
        ControlChar(0x0A);
        break;
    case 'H': ANSI_SetCursor(0, 0); break;
    case 'J': ANSI_EraseToEnd(); break;
    case 'K': ANSI_FillLineEnd(); break;
    case 'Y': p.state = Parser::State::EscapeY1; break;
    case '[': StartSequence(); break;
    default: break;
    }
}

// After the last cell the cursor goes on at the first, so it stays a valid index for the next
// character.
void StoreChar(std::uint8_t b)
{
    PS.m_pChars[PS.m_nCursor] = b;
    PS.m_pAttrs[PS.m_nCursor] = PS.m_RecordAttr;
    PS.m_nCursor = PS.m_nCursor + 1 < PS.m_nSize ? PS.m_nCursor + 1 : 0;
}

void TextByte(std::uint8_t b)
{
    Parser& p = g_parser;
    const bool crBefore = p.crPending;
    p.crPending = false;
    switch (b) {
    case 0x00: case 0x11: case 0x13: break;
    case 0x07: Beep(); break;
    // Backspace in plain text steps over row starts, and from cell 0 to the last cell, unlike the
    // one in ControlChar, which stops at column 0.
    case 0x08: PS.m_nCursor = PS.m_nCursor ? PS.m_nCursor - 1 : PS.m_nSize - 1; break;
    case 0x09: Tab(); break;
    case 0x0D:
        p.crPending = true;
        p.crFrom = PS.m_nCursor;
        ControlChar(b);
        break;
    case 0x0A:
        // With 80 columns, a CR at cell 165 moves the cursor to 160; the LF then blanks 165 to 239
        // and moves to 240. Another byte between the two cancels this.
        if (crBefore) // CR LF first clears the rest of the line the CR left
            Blank(p.crFrom, (p.crFrom / PS.m_nCols + 1) * PS.m_nCols);
        ControlChar(b);
        break;
    case ESC: p.state = Parser::State::Escape; break;
    case CSI8: StartSequence(); break;
    default: StoreChar(b); break;
    }
}

void Byte(std::uint8_t b)
{
    Parser& p = g_parser;
    switch (p.state) {
    case Parser::State::Text: TextByte(b); break;
    case Parser::State::Escape: EscapeByte(b); break;
    case Parser::State::EscapePercent: p.state = Parser::State::Text; break;
    case Parser::State::EscapeY1:
        // ESC Y sends row and then column, each with 20 hex added: bytes 25 2A mean row 5, column
        // 10. The row waits in yRow because the column may come in a later buffer.
        p.yRow = b - 0x20;
        p.state = Parser::State::EscapeY2;
        break;
    case Parser::State::EscapeY2:
        p.state = Parser::State::Text;
        ANSI_SetCursor(b - 0x20, p.yRow);
        break;
    case Parser::State::Sequence: SequenceByte(b); break;
    }
}

bool MacroActive() { return Wnd.bMacroRecording || Wnd.bMacroPlaying; }

} // namespace

// Clamps both values, so callers may pass positions off the screen, such as a move by a large
// count.
void ANSI_SetCursor(int column, int row)
{
    column = std::clamp(column, 0, int(PS.m_nCols) - 1);
    row = std::clamp(row, 0, int(PS.m_nRows) - 1);
    PS.m_nCursor = std::uint32_t(row) * PS.m_nCols + std::uint32_t(column);
}

void ANSI_MoveCursor(int columnOffset, int rowOffset) { ANSI_SetCursor(Col() + columnOffset, Row() + rowOffset); }

void ANSI_EraseScreen() { Blank(0, PS.m_nSize); }

void ANSI_EraseToCursor() { Blank(0, PS.m_nCursor); }

void ANSI_EraseToEnd() { Blank(PS.m_nCursor, PS.m_nSize); }

void ANSI_EraseLineToEnd() { Blank(PS.m_nCursor, LineEnd()); }

void ANSI_FillLineEnd()
{
    if (Col() == 0)
        return;
    Blank(PS.m_nCursor, LineEnd());
    Wnd.bScreenBitmapValid = 0;
}

void ResetANSI()
{
    MutexLock screen(Wnd.hPaintMutex);
    Nvt = NvtState{};
    g_parser = Parser{};
    g_answers.clear();
    PS.m_RecordAttr = CellAttr{};
    PlainNormal(PS.m_RecordAttr);
    ANSI_EraseScreen();
    PS.m_nCursor = 0;
    // Restoring the cursor before any save then gives the home position and the normal attribute.
    Nvt.savedCursor = 0;
    Nvt.savedAttr = PS.m_RecordAttr;
}

void Outbound_ANSI(const std::uint8_t* data, std::size_t length)
{
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.m_RecordAttr = CellAttr{7, 0}; // each received buffer starts in plain white
        for (std::size_t i = 0; i < length; ++i)
            Byte(data[i]);
        if (IHostSession* session = HostSession())
            session->m_nSSCPInputStart = PS.m_nCursor;
        ++Wnd.nKeyboardResetsOccurred;
        Wnd.nKeyboardLock = 0;
        if (MacroActive())
            HostLog("Wnd.nKeyboardResetsOccurred = %d (Outbound_ANSI)", Wnd.nKeyboardResetsOccurred);
        Wnd.bScreenBitmapValid = 0;
        CallPeer(Peers().RedrawCursor);
    }
    SendAnswers(); // a send may wait on the network: not under the screen lock
    UiSink().Post(UiTarget::View, WMU_REPAINT, 0, 1);
    DataStreamHooks().HostUpdated();
}
