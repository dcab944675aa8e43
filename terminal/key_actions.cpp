/*
 * Carries out 3270 keys on the shared presentation space PS. Cursor keys work out an address and
 * hand it to one move routine; edit keys change the character and attribute arrays together, mark
 * the field modified and have the view repaint. Keys that address the host pass an AID on or,
 * outside an LU-LU session, send plain text. Refused input sets Wnd.nKeyboardLock, but apart from
 * Kbd_Reset nothing here tests that lock before acting, so the caller has to check it first. The
 * helpers read PS without locking and rely on the entry point holding Wnd.hHostUpdateMutex.
 */
#include "terminal/key_actions.h"

#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/policy.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/inbound_3270.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "platform/mutex.h"
#include "platform/ui_sink.h"
#include "terminal/key_function_codes.h"
#include "terminal/keyboard_view.h"
#include "terminal/messages.h"
#include "terminal/oia.h"
#include "terminal/type_ahead.h"

#include <vector>

namespace {

// Policy codes run on without a gap: PA1 to PA3 are 1000 to 1002 and PF1 to PF24 are 1003 to 1026.
constexpr int kPolicyPA1 = 1000;
constexpr int kPolicyPF1 = 1003;
// Limits the cells looked at, not the characters sent: nulls count towards it too.
constexpr std::uint32_t kSscpInputMax = 256;
constexpr int kConnectionTn3270 = 1;

void Trace(const char* name)
{
    if (Wnd.bTrace)
        WriteAuditLog(name);
}

// The screen is a ring: with 1920 cells, 1919 is followed by 0.
std::uint32_t NextAddress(std::uint32_t a) { return a + 1 < PS.m_nSize ? a + 1 : 0; }
// The test for 0 keeps the unsigned address from underflowing; 0 gives the last cell.
std::uint32_t PreviousAddress(std::uint32_t a) { return a ? a - 1 : PS.m_nSize - 1; }
// With 80 columns, address 85 gives 160. On the last row the result equals m_nSize, which is no
// valid address, so it serves as a loop bound or has to be wrapped.
std::uint32_t RowEnd(std::uint32_t a) { return (a / PS.m_nCols + 1) * PS.m_nCols; } // exclusive

bool InLuLuSession() { return Session && Session->m_nSessionState == SS_LU_LU; }

void SetLock(std::int32_t lock)
{
    Wnd.nKeyboardLock = lock;
    UpdateOIA(OIA_INPUT_INHIBIT);
}

// The lock outlasts the refused key: TypeAheadGate and ProcessChar turn further input away until
// it is kLockFree again, for instance through Kbd_Reset.
void Refuse(std::int32_t lock)
{
    SetLock(lock);
    KeyboardBeep();
}

// Cursor moves: the cursor is removed, moved, followed by the crosshairs, scrolled into
// view and drawn again.
void MoveCursor(std::uint32_t address)
{
    IKeyboardView& view = KeyboardView();
    // DrawCursor takes no address, so the old cursor must be removed before m_nCursor changes.
    view.DrawCursor(false);
    PS.m_nCursor = address % PS.m_nSize;
    view.MoveCrosshairs();
    view.ScrollCursorIntoView();
    view.DrawCursor(true);
}

// A cell's byte is read through its own Graphic Escape flag and character set; a typed
// character is a PC character of the base set, and a moved byte takes its code along.
constexpr std::uint32_t kCharSetBits = 0xFF;

// The masks clear just the bits that select how the byte is read; the other bits of nAttr and nSet
// stay with the cell.
void StoreTypedChar(std::uint32_t a, std::uint8_t ch)
{
    PS.m_pChars[a] = ch;
    PS.m_pAttrs[a].nAttr &= ~ATTR_GE;
    PS.m_pAttrs[a].nSet &= ~kCharSetBits;
}

// Copies one cell and leaves the source as it was. A shift must therefore run in the direction
// that reads each cell before overwriting it: InsertChar goes backwards, Kbd_Delete forwards.
void MoveCellByte(std::uint32_t to, std::uint32_t from)
{
    CellAttr& dst = PS.m_pAttrs[to];
    const CellAttr& src = PS.m_pAttrs[from];
    PS.m_pChars[to] = PS.m_pChars[from];
    dst.nAttr = (dst.nAttr & ~ATTR_GE) | (src.nAttr & ATTR_GE);
    dst.nSet = (dst.nSet & ~kCharSetBits) | (src.nSet & kCharSetBits);
}

// Returns a copy, to be taken before the edit because RedrawCells wants the earlier characters.
// The range does not wrap, so first + count must stay within the buffer.
std::vector<std::uint8_t> CharsOf(std::uint32_t first, std::uint32_t count)
{
    return std::vector<std::uint8_t>(PS.m_pChars.begin() + first, PS.m_pChars.begin() + first + count);
}

// The end of the run that an insert at `cursor` shifts: the first null cell of the field, or
// its last cell when that holds a blank. Nothing when the field is full; the field
// attribute's own byte is never used, so no character is pushed out of sight.
bool FindInsertEnd(std::uint32_t cursor, std::uint32_t& end)
{
    std::uint32_t a = cursor;
    do {
        // The field ends here. Its last cell can be given up when it holds a blank, unless the
        // cursor itself stands on the attribute.
        if (PS.IsFieldAttribute(a)) {
            std::uint32_t last = PreviousAddress(a);
            if (a == cursor || PS.IsFieldAttribute(last) || PS.m_pChars[last] != ' ')
                return false;
            end = last;
            return true;
        }
        // Text behind the first null stays where it is. A null under the cursor makes end equal to
        // cursor, and then nothing has to shift.
        if (PS.m_pChars[a] == 0) {
            end = a;
            return true;
        }
        // The search wraps past the last cell, since a field may continue at address 0.
        a = NextAddress(a);
    } while (a != cursor);
    // Back at the cursor: the screen has neither a null nor a field attribute, so there is no
    // room.
    return false;
}

// With A, B and a blank in cells 10 to 12 and an attribute in 13, inserting X at 10 finds end 12,
// moves B to 12 and A to 11, and stores X in 10. When there is no room it returns false before
// touching any cell.
bool InsertChar(std::uint32_t cursor, std::uint8_t ch)
{
    std::uint32_t end = 0;
    if (!FindInsertEnd(cursor, end))
        return false;
    // Runs from the end back to the cursor, so each byte is moved on before its cell is
    // overwritten.
    for (std::uint32_t a = end; a != cursor;) {
        std::uint32_t prev = PreviousAddress(a);
        MoveCellByte(a, prev);
        a = prev;
    }
    StoreTypedChar(cursor, ch);
    PS.SetMDT(cursor);
    Wnd.bScreenBitmapValid = 0;
    KeyboardView().InvalidateScreen(false);
    return true;
}

void ReplaceChar(std::uint32_t cursor, std::uint8_t ch)
{
    std::vector<std::uint8_t> previous = CharsOf(cursor, 1);
    StoreTypedChar(cursor, ch);
    PS.SetMDT(cursor);
    // In a non-display field the character is stored and the field marked modified, but nothing is
    // drawn.
    if (PS.IsDisplay(cursor)) {
        KeyboardView().RedrawCells(previous, cursor, 1);
        Wnd.bScreenBitmapValid = 0;
    }
}

bool IsNumericCharacter(std::uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.'; }

// After a typed character: an automatic-skip field attribute (protected and numeric) sends
// the cursor to the next unprotected field; other field attributes are stepped over.
std::uint32_t SkipFieldAttributes(std::uint32_t a)
{
    // Protected plus numeric on an attribute means automatic skip, so this test must come before
    // the plain stepping below.
    if (PS.IsFieldAttribute(a) && PS.IsProtected(a) && PS.IsNumeric(a))
        return PS.NextUnprotectedField(a, false);
    // The count ends the loop even when every cell is a field attribute.
    for (std::uint32_t n = 0; n < PS.m_nSize && PS.IsFieldAttribute(a); ++n)
        a = NextAddress(a);
    return a;
}

// One cell per refused character and no lock set: together with the missing attribute skip for
// replayed input, this keeps a replayed string aligned with the screen cells.
void MoveOnAfterRefusal()
{
    PS.m_nCursor = NextAddress(PS.m_nCursor);
    KeyboardView().MoveCrosshairs();
}

// The cells from the cursor that an erase or delete changes: unprotected data cells up to
// the next field attribute or the end of the cursor's row.
std::uint32_t EditRunLength(std::uint32_t cursor)
{
    // With 80 columns, the cursor at 85 and an attribute at 100, the run is 85 to 99, so 15 cells.
    // Once CheckCursorProtected has returned false the count is at least 1, because the cursor's
    // own cell qualifies. A field that goes on in the next row keeps its text there.
    std::uint32_t end = RowEnd(cursor), n = 0;
    for (std::uint32_t a = cursor; a < end && !PS.IsFieldAttribute(a) && !PS.IsProtected(a); ++a)
        ++n;
    return n;
}

// The size of `previous` is also the length of the edited run. The cursor is drawn after the
// cells, so that their repainting does not cover it.
void FinishFieldEdit(std::uint32_t cursor, const std::vector<std::uint8_t>& previous)
{
    KeyboardView().RedrawCells(previous, cursor, static_cast<std::uint32_t>(previous.size()));
    PS.SetMDT(cursor);
    KeyboardView().DrawCursor(true);
    Wnd.bScreenBitmapValid = 0;
}

// Erase EOF and Delete: unless the cursor is protected, `edit` changes the run of the
// cursor's field on its row, which is then redrawn and marked modified.
void EditFieldRun(const char* name, void (*edit)(std::uint32_t cursor, std::uint32_t count))
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace(name);
    // The check has already set the lock and beeped.
    if (CheckCursorProtected())
        return;
    std::uint32_t c = PS.m_nCursor, n = EditRunLength(c);
    // Must be copied before `edit` overwrites the cells.
    std::vector<std::uint8_t> previous = CharsOf(c, n);
    edit(c, n);
    FinishFieldEdit(c, previous);
}

// Used by Enter and the PF keys, whose AID goes with the modified fields. The macro hook is called
// before the read starts.
void SendAidWithReadModified(std::uint8_t aid)
{
    DataStreamHooks().MacroAidKeySent();
    PS.ReadModified(aid, false);
}

// Enter outside an LU-LU session: the SSCP-LU text from the input start, without nulls.
void SendSscpText()
{
    // The lock and read state change before the send, so further keys are held off once the text
    // is on its way.
    SetLock(kLockSystem);
    Session->m_nReadState = RS_DATA_SENT;
    std::vector<std::uint8_t> text;
    std::uint32_t a = Session->m_nSSCPInputStart % PS.m_nSize;
    // Looks at 256 cells at most, or the whole screen if it is smaller, and wraps at its end.
    for (std::uint32_t n = 0; n < kSscpInputMax && n < PS.m_nSize; ++n, a = NextAddress(a))
        if (PS.m_pChars[a] != 0)
            text.push_back(PS.m_pChars[a]);
    // Translates in place, byte for byte, so the size stays valid for Send.
    AsciiToEbcdic(text.data(), static_cast<int>(text.size()));
    Session->Send(text.data(), text.size());
}

// An AID key: unless its policy switch disables it, the AID goes out.
void AidKey(int policy, const char* name, void (*send)(std::uint8_t), std::uint8_t aid)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace(name);
    // KeyDownDispatch makes the same test earlier; this one covers a Kbd_ function that is called
    // directly.
    if (IsPolicyDisabled(policy))
        return;
    send(aid);
}

// For n = 3 the policy code is 1005 and the AID is F3. Callers pass 1 to 24.
void PfKey(int n, const char* name)
{
    AidKey(KeyPolicyCode(static_cast<std::uint8_t>(KFC_PF1 + n - 1)), name, SendAidWithReadModified, PfAid(n));
}

// PA keys go out as a short read, which carries the AID without field data.
void PaKey(std::uint8_t code, std::uint8_t aid, const char* name) { AidKey(KeyPolicyCode(code), name, ShortRead, aid); }

} // namespace

// Counts on KFC_PF1 to KFC_PF24 being consecutive: PF12 gives 1003 + 11 = 1014. The 0 for other
// codes tells KeyDownDispatch that there is no policy to ask about.
int KeyPolicyCode(std::uint8_t code)
{
    if (code >= KFC_PF1 && code <= KFC_PF24)
        return kPolicyPF1 + (code - KFC_PF1);
    if (code == KFC_PA1)
        return kPolicyPA1;
    if (code == KFC_PA2)
        return kPolicyPA1 + 1;
    if (code == KFC_PA3)
        return kPolicyPA1 + 2;
    return 0;
}

void KeyboardBeep()
{
    if (Wnd.bBeepEnable)
        BeepAsync();
}

// The AIDs form four separate runs, each counted from its own first key: PF11 is 7A + 1 = 7B, PF14
// is C1 + 1 = C2. Numbers outside 1 to 24 give 0.
std::uint8_t PfAid(int n)
{
    if (n >= 1 && n <= 9)
        return static_cast<std::uint8_t>(0xF0 + n);
    if (n >= 10 && n <= 12)
        return static_cast<std::uint8_t>(0x7A + n - 10);
    if (n >= 13 && n <= 21)
        return static_cast<std::uint8_t>(0xC1 + n - 13);
    if (n >= 22 && n <= 24)
        return static_cast<std::uint8_t>(0x4A + n - 22);
    return 0;
}

// More than a query: a true result has already locked the keyboard. It takes no mutex itself, so
// the caller should hold it while PS is read.
bool CheckCursorProtected()
{
    std::uint32_t c = PS.m_nCursor;
    if (!PS.IsFieldAttribute(c) && !PS.IsProtected(c))
        return false;
    Refuse(kLockProtected);
    return true;
}

void Kbd_Right()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Right()");
    MoveCursor(NextAddress(PS.m_nCursor));
}

void Kbd_Left()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Left()");
    MoveCursor(PreviousAddress(PS.m_nCursor));
}

void Kbd_Up()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Up()");
    std::uint32_t c = PS.m_nCursor;
    // From the top row the cursor goes to the same column of the bottom row: on 24 by 80, address
    // 5 gives 5 + 1920 - 80 = 1845. Adding first avoids unsigned underflow.
    MoveCursor(c >= PS.m_nCols ? c - PS.m_nCols : c + PS.m_nSize - PS.m_nCols);
}

void Kbd_Down()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Down()");
    std::uint32_t c = PS.m_nCursor + PS.m_nCols;
    // The reverse wrap: 1845 + 80 = 1925, less 1920, gives 5.
    MoveCursor(c < PS.m_nSize ? c : c - PS.m_nSize);
}

void Kbd_BackSpace()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_BackSpace()");
    // Moves the cursor without erasing a character.
    MoveCursor(PreviousAddress(PS.m_nCursor));
    Wnd.bScreenBitmapValid = 0;
}

void Kbd_Tab()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Tab()");
    // An unformatted screen has no fields to tab between, so the cursor goes to address 0.
    MoveCursor(PS.m_bFormatted ? PS.NextUnprotectedField(PS.m_nCursor, false) : 0);
}

void Kbd_BackTab()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_BackTab()");
    MoveCursor(PS.m_bFormatted ? PS.PreviousUnprotectedField(PS.m_nCursor) : 0);
}

void Kbd_Home()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Home()");
    std::uint32_t first = 0;
    MoveCursor(PS.FirstUnprotectedField(first) ? first : 0);
}

void Kbd_NewLine()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_NewLine()");
    // From the last row RowEnd gives m_nSize, which the modulo turns into the top row.
    std::uint32_t a = RowEnd(PS.m_nCursor) % PS.m_nSize;
    // A protected row start is left for the next unprotected field; an unprotected attribute is
    // stepped over to its first data cell.
    if (PS.IsProtected(a))
        a = PS.NextUnprotectedField(a, false);
    else if (PS.IsFieldAttribute(a))
        a = NextAddress(a);
    MoveCursor(a);
}

void Kbd_Insert()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Insert()");
    Wnd.bInsertMode = !Wnd.bInsertMode;
    UpdateOIA(OIA_INSERT_MODE);
}

void Kbd_EraseEOF()
{
    // Just the characters become null; the cells' attributes and sets stay.
    EditFieldRun("Kbd_EraseEOF()", [](std::uint32_t c, std::uint32_t n) { std::fill_n(PS.m_pChars.begin() + c, n, 0); });
}

void Kbd_Delete()
{
    EditFieldRun("Kbd_Delete()", [](std::uint32_t c, std::uint32_t n) {
        // Moves the rest of the run one cell left, front to back: A, B, C becomes B, C and a null.
        for (std::uint32_t i = 0; i + 1 < n; ++i)
            MoveCellByte(c + i, c + i + 1);
        // EditFieldRun passes a count of at least 1, so this index cannot fall before the cursor.
        StoreTypedChar(c + n - 1, 0);
    });
}

void Kbd_Clear()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Clear()");
    PS.Clear(false);
    PS.UpdateFlags(); // no field is left: the screen is unformatted and open to typing
    Wnd.bInsertMode = 0;
    UpdateOIA(OIA_INSERT_MODE);
    KeyboardView().InvalidateScreen(!TypeAheadInUse());
    // The host is told after the screen has been cleared. Outside an LU-LU session nothing is
    // sent, and the SSCP input starts at the top again; without a session the clear stays local.
    if (InLuLuSession())
        ShortRead(AID_CLEAR);
    else if (Session)
        Session->m_nSSCPInputStart = 0;
}

void Kbd_Reset()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Reset()");
    // A step is posted just when a lock is really lifted, so that waiting playback can go on.
    if (Wnd.nKeyboardLock != kLockFree) {
        Wnd.nKeyboardLock = kLockFree;
        UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
    }
    Wnd.bInsertMode = 0;
    UpdateOIA(OIA_INPUT_INHIBIT | OIA_INSERT_MODE);
}

void Kbd_Enter()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Enter()");
    // SendSscpText uses Session without a test, so a missing session has to end here.
    if (!Session)
        return;
    if (InLuLuSession()) {
        SendAidWithReadModified(AID_ENTER);
        return;
    }
    DataStreamHooks().MacroAidKeySent();
    SendSscpText();
}

void Kbd_SysReq()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_SysReq()");
    if (!Session)
        return;
    if (Wnd.nConnection == kConnectionTn3270)
        Session->SysReq();
    else
        PS.ReadModified(AID_SYSREQ, false);
}

void Kbd_Attention()
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    Trace("Kbd_Attention()");
    // Also false when Session is null, in which case the key sets the no-session lock.
    if (InLuLuSession())
        Session->Attn();
    else
        SetLock(kLockNoSession);
}

void Kbd_PA1() { PaKey(KFC_PA1, AID_PA1, "Kbd_PA1()"); }
void Kbd_PA2() { PaKey(KFC_PA2, AID_PA2, "Kbd_PA2()"); }
void Kbd_PA3() { PaKey(KFC_PA3, AID_PA3, "Kbd_PA3()"); }

void Kbd_PF1() { PfKey(1, "Kbd_PF1"); }
void Kbd_PF2() { PfKey(2, "Kbd_PF2"); }
void Kbd_PF3() { PfKey(3, "Kbd_PF3"); }
void Kbd_PF4() { PfKey(4, "Kbd_PF4"); }
void Kbd_PF5() { PfKey(5, "Kbd_PF5"); }
void Kbd_PF6() { PfKey(6, "Kbd_PF6"); }
void Kbd_PF7() { PfKey(7, "Kbd_PF7"); }
void Kbd_PF8() { PfKey(8, "Kbd_PF8"); }
void Kbd_PF9() { PfKey(9, "Kbd_PF9"); }
void Kbd_PF10() { PfKey(10, "Kbd_PF10"); }
void Kbd_PF11() { PfKey(11, "Kbd_PF11"); }
void Kbd_PF12() { PfKey(12, "Kbd_PF12"); }
void Kbd_PF13() { PfKey(13, "Kbd_PF13()"); }
void Kbd_PF14() { PfKey(14, "Kbd_PF14()"); }
void Kbd_PF15() { PfKey(15, "Kbd_PF15()"); }
void Kbd_PF16() { PfKey(16, "Kbd_PF16()"); }
void Kbd_PF17() { PfKey(17, "Kbd_PF17()"); }
void Kbd_PF18() { PfKey(18, "Kbd_PF18()"); }
void Kbd_PF19() { PfKey(19, "Kbd_PF19()"); }
void Kbd_PF20() { PfKey(20, "Kbd_PF20()"); }
void Kbd_PF21() { PfKey(21, "Kbd_PF21()"); }
void Kbd_PF22() { PfKey(22, "Kbd_PF22()"); }
void Kbd_PF23() { PfKey(23, "Kbd_PF23()"); }
void Kbd_PF24() { PfKey(24, "Kbd_PF24()"); }

void Kbd_PF(int n)
{
    // Indexed by n - 1, so the order must follow the PF numbers.
    static void (*const keys[24])() = {Kbd_PF1,  Kbd_PF2,  Kbd_PF3,  Kbd_PF4,  Kbd_PF5,  Kbd_PF6,
                                       Kbd_PF7,  Kbd_PF8,  Kbd_PF9,  Kbd_PF10, Kbd_PF11, Kbd_PF12,
                                       Kbd_PF13, Kbd_PF14, Kbd_PF15, Kbd_PF16, Kbd_PF17, Kbd_PF18,
                                       Kbd_PF19, Kbd_PF20, Kbd_PF21, Kbd_PF22, Kbd_PF23, Kbd_PF24};
    if (n >= 1 && n <= 24)
        keys[n - 1]();
}

bool EnterDataChar(std::uint8_t ch, bool replay)
{
    // Control codes are dropped silently, without lock or beep, even before the mutex is taken.
    if (ch < 0x20)
        return false;
    MutexLock lock(Wnd.hHostUpdateMutex);
    std::uint32_t c = PS.m_nCursor;
    bool refused = PS.IsFieldAttribute(c) || PS.IsProtected(c);
    std::int32_t refusal = kLockProtected;
    // Protection is tested first, so a cell that is both protected and numeric reports
    // kLockProtected.
    if (!refused && PS.IsNumeric(c) && !IsNumericCharacter(ch)) {
        refused = true;
        refusal = kLockNumeric;
    }
    if (refused) {
        if (replay)
            MoveOnAfterRefusal();
        else
            Refuse(refusal);
        return false;
    }
    if (replay)
        Wnd.bHllapiPsUpdated = 1;
    IKeyboardView& view = KeyboardView();
    view.DrawCursor(false);
    // Replayed characters overwrite even while insert mode is on.
    if (Wnd.bInsertMode && !replay) {
        if (!InsertChar(c, ch)) {
            // A full field is left unchanged. The cursor was removed above and has to be drawn
            // again before returning.
            Refuse(kLockOverflow);
            view.DrawCursor(true);
            return false;
        }
    } else {
        ReplaceChar(c, ch);
    }
    std::uint32_t next = NextAddress(c);
    // Typed input passes over attributes; replayed input goes on to exactly the next cell.
    if (!replay)
        next = SkipFieldAttributes(next);
    PS.m_nCursor = next;
    view.MoveCrosshairs();
    view.ScrollCursorIntoView();
    view.DrawCursor(true);
    return true;
}
