/*
 * Decides what becomes of each key and character before an action runs. KeyDownEntry translates a
 * key press into a function code, and KeyDownDispatch applies policy, type-ahead and the keyboard
 * lock before running it; characters take a separate path from OnChar to ProcessChar with similar
 * checks. While type-ahead is in use, input goes into a ring, and PlayTypeAheadStep feeds it back
 * through KeyDownDispatch one item at a time, marked so that it is not collected again. The
 * session, Wnd and KeyState are shared by these paths.
 */
#include "terminal/key_dispatch.h"

#include "automation/hllapi_intercept.h"
#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "core/audit_log.h"
#include "core/policy.h"
#include "core/wnd_data.h"
#include "host/session.h"
#include "host/nvt_keys.h"
#include "host/presentation_space.h"
#include "platform/ui_sink.h"
#include "terminal/key_actions.h"
#include "terminal/key_function_codes.h"
#include "terminal/key_translation.h"
#include "terminal/keyboard_state.h"
#include "terminal/keyboard_view.h"
#include "terminal/messages.h"
#include "terminal/type_ahead.h"

namespace {

constexpr std::uint32_t kRightCtrlFlags = 0x11D;
constexpr int kConnectionSna = 0;
constexpr int kConnectionTn3270 = 1;
constexpr int kDisplaySession = 2;

// Set when a step is put off and cleared by WaitUnlockDelay, so the unlock delay is applied once
// per wait.
bool g_bResumePending = false;

// The keyboard-marking offset that Shift+arrow keys move.
std::uint32_t g_nMarkOffset = 0;

bool SessionTakesInput()
{
    return Session && Session->m_nConnectionState == CS_CONNECTED && Session->GetCommCheckCode() == 0;
}

// Items from the ring must not be collected again, or they would circle for ever. While a macro
// plays, input bypasses the ring as well.
bool TypeAheadCollects(bool fromRing)
{
    return TypeAheadInUse() && !fromRing && !Wnd.bMacroPlaying;
}

// Appends an item; a stored one asks the frame for a step, a full ring beeps.
void QueueTypeAhead(const TypeAheadItem& item)
{
    if (AddTypeAhead(item) == 0)
        UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
    else
        KeyboardBeep();
}

// These codes skip TypeAheadGate and so work on a locked keyboard; otherwise Reset could not lift
// the lock.
bool IsImmediate(std::uint8_t code) { return code == KFC_RESET || code == KFC_SYSREQ || code == KFC_ATTN; }

bool IsArrow(std::uint8_t code) { return code >= KFC_LEFT && code <= KFC_DOWN; }

using KeyAction = void (*)();

struct CodeAction {
    std::uint8_t code;
    KeyAction action;
};

// The codes with an action of their own, besides the PF keys.
constexpr CodeAction kCodeActions[] = {
    {KFC_TAB, Kbd_Tab},         {KFC_CLEAR, Kbd_Clear},     {KFC_HOME, Kbd_Home},
    {KFC_LEFT, Kbd_Left},       {KFC_UP, Kbd_Up},           {KFC_RIGHT, Kbd_Right},
    {KFC_DOWN, Kbd_Down},       {KFC_INSERT, Kbd_Insert},   {KFC_DELETE, Kbd_Delete},
    {KFC_PA1, Kbd_PA1},         {KFC_PA2, Kbd_PA2},         {KFC_PA3, Kbd_PA3},
    {KFC_RESET, Kbd_Reset},     {KFC_BACKTAB, Kbd_BackTab}, {KFC_NEWLINE, Kbd_NewLine},
    {KFC_SYSREQ, Kbd_SysReq},   {KFC_ATTN, Kbd_Attention},  {KFC_ERASE_EOF, Kbd_EraseEOF},
};

bool IsPfCode(std::uint8_t code) { return code >= KFC_PF1 && code <= KFC_PF24; }

// Null for codes without an entry, which IsKeyActionCode relies on. Enter and Backspace have none,
// as ProcessChar handles them as characters.
KeyAction ActionOf(std::uint8_t code)
{
    for (const CodeAction& e : kCodeActions)
        if (e.code == code)
            return e.action;
    return nullptr;
}

void RunAction(std::uint8_t code)
{
    if (IsPfCode(code))
        Kbd_PF(code - KFC_PF1 + 1);
    else if (KeyAction action = ActionOf(code))
        action();
}

// Moves the marking offset one cell per repeat; it never leaves the screen's edges.
std::uint32_t MoveMarkOffset(std::uint32_t offset, std::uint8_t arrow, std::uint16_t repeat)
{
    // With 80 columns, offset 85 is row 1, column 5; seven steps left stop at column 0 and give
    // 80. Working on row and column keeps a move from spilling into the next row.
    std::uint32_t row = offset / PS.m_nCols, col = offset % PS.m_nCols;
    for (std::uint16_t i = 0; i < repeat; ++i) {
        if (arrow == KFC_LEFT && col > 0)
            --col;
        else if (arrow == KFC_RIGHT && col + 1 < PS.m_nCols)
            ++col;
        else if (arrow == KFC_UP && row > 0)
            --row;
        else if (arrow == KFC_DOWN && row + 1 < PS.m_nRows)
            ++row;
    }
    return row * PS.m_nCols + col;
}

void MarkFromKeyboard(std::uint8_t arrow, std::uint16_t repeat)
{
    IKeyboardView& view = KeyboardView();
    // A selection begun with the mouse is not extended but replaced by one starting at the cursor.
    if (view.SelectionStartedByMouse())
        view.ClearSelection();
    if (!view.IsSelectionMarked())
        g_nMarkOffset = PS.m_nCursor;
    g_nMarkOffset = MoveMarkOffset(g_nMarkOffset, arrow, repeat);
    // The cursor stays the fixed end; just g_nMarkOffset moves.
    view.MarkSelection(PS.m_nCursor, g_nMarkOffset);
}

void RunTableCode(std::uint8_t code, std::uint16_t repeat, std::uint8_t modifier)
{
    if (code == KFC_HOME || code == KFC_DELETE || code == KFC_ERASE_EOF)
        KeyboardView().ClearSelection();
    if (IsArrow(code) && modifier == VK_SHIFT) {
        MarkFromKeyboard(code, repeat);
        return;
    }
    // The repeat count applies to arrows; other keys run once per event.
    std::uint16_t times = IsArrow(code) ? repeat : 1;
    for (std::uint16_t i = 0; i < times; ++i)
        RunAction(code);
}

void DrawCursorUnlessMarked()
{
    IKeyboardView& view = KeyboardView();
    if (!view.IsSelectionMarked())
        view.DrawCursor(true);
}

void RunImmediate(std::uint8_t code)
{
    // Collected keys and a running macro are dropped before the action, so that neither plays on
    // once the keyboard is free.
    if (TypeAheadInUse())
        ResetTypeAhead(Wnd.nTypeAheadSize);
    if (Wnd.bMacroPlaying)
        StopMacro();
    RunAction(code);
    KeyboardView().DrawCursor(true);
    KeyboardView().ClearSelection();
}

} // namespace

// Uses Session without a null test, so callers check it first.
bool SessionReadyForInput()
{
    if (Wnd.nKeyboardLock == kLockFree && Session->m_nReadState == RS_NONE)
        return true;
    // On an SNA connection, being outside a bracket or having no bracket protocol is enough,
    // whatever the lock or read state.
    return Wnd.nConnection == kConnectionSna && (!Session->m_bBracketProtocol || !Session->m_bInBracket);
}

void PutOffStep(unsigned milliseconds)
{
    UiSink().StartTimer(UiTarget::View, IDT_PLAY_STEP, milliseconds);
    g_bResumePending = true;
}

bool WaitUnlockDelay(bool somethingToPlay)
{
    if (!g_bResumePending)
        return false;
    // Cleared before the timer starts, so the next call, after the delay, returns false and lets
    // the step run. True tells the caller to stop for now.
    g_bResumePending = false;
    if (Wnd.nConnection != kConnectionTn3270 || Wnd.nUnlockDelay <= 0 || !somethingToPlay)
        return false;
    // on the play-step timer, so that the window keeps painting and taking keys meanwhile
    UiSink().StartTimer(UiTarget::View, IDT_PLAY_STEP, static_cast<unsigned>(Wnd.nUnlockDelay));
    return true;
}

bool IsKeyActionCode(std::uint8_t code)
{
    return IsPfCode(code) || ActionOf(code) != nullptr;
}

bool KeyDownEntry(std::uint8_t virtualKey, bool fromUser, std::uint16_t repeat, std::uint32_t keyFlags)
{
    // False leaves the key unhandled here. The lock keys are passed over, as is input while the
    // session is not connected or reports a communication check.
    if (Wnd.nSessionType != kDisplaySession || !fromUser || virtualKey == VK_CAPITAL ||
        virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL || !SessionTakesInput())
        return false;
    const bool shift = KeyState.bShiftDown, ctrl = KeyState.bCtrlDown;
    if (shift && ctrl)
        return false;
    // The mask drops the higher flag bits, so 411D also counts as right Ctrl.
    const bool isRightCtrl = (keyFlags & 0x1FF) == kRightCtrlFlags;
    // Right Ctrl pressed as a key of its own must not count as its own modifier.
    const bool modifierDown = (shift || ctrl) && !isRightCtrl;
    int translated = TranslateKey(virtualKey, keyFlags, modifierDown, shift ? VK_SHIFT : VK_CONTROL);
    if (translated < 0)
        return false;
    const auto code = static_cast<std::uint8_t>(translated);
    // The same key press also brings a character; the flag makes OnChar drop it, so that New Line
    // is not followed by Enter.
    if (virtualKey == VK_RETURN && code == KFC_NEWLINE)
        Wnd.bIgnoreNextReturn = 1;
    std::uint8_t modifier = 0;
    bool rightCtrl = false;
    if (shift) {
        modifier = VK_SHIFT;
    } else if (isRightCtrl && code != VK_CONTROL) {
        // Right Ctrl has been mapped to another function, so Ctrl is no longer treated as held for
        // the keys that follow.
        KeyState.bCtrlDown = false;
        KeyState.bRightCtrlTranslated = true;
        rightCtrl = true;
    } else if (ctrl) {
        modifier = VK_CONTROL;
    }
    if (Wnd.nHllapiKeyIntercept && InterceptKey(code))
        return true;
    // In NVT mode the key goes straight out, without the policy, type-ahead and lock checks below.
    if (Session->IsNVT(false)) {
        SendANSIKey(code, modifier);
        return true;
    }
    if (IsImmediate(code)) {
        RunImmediate(code);
        return true;
    }
    return KeyDownDispatch(code, repeat, keyFlags, modifier, kSourceUser, false, rightCtrl);
}

bool KeyDownDispatch(std::uint8_t code, std::uint16_t repeat, std::uint32_t keyFlags, std::uint8_t modifier,
                     KeySource source, bool isKey, bool rightCtrl)
{
    const bool replayed = source != kSourceUser;
    // A replayed character may have the same value as a function code; isKey tells them apart, and
    // characters go on to ProcessChar.
    if (IsKeyActionCode(code) && !(replayed && !isKey)) {
        // Asked before the gate, so a disabled key is neither queued nor recorded.
        if (int policy = KeyPolicyCode(code); policy && IsPolicyDisabled(policy))
            return true;
        if (TypeAheadGate(code, modifier, repeat, keyFlags, source == kSourceTypeAhead))
            return true;
        RunTableCode(code, repeat, modifier);
        DrawCursorUnlessMarked();
        // Shift with an arrow has just extended the selection, so it must survive.
        if (!(IsArrow(code) && modifier == VK_SHIFT))
            KeyboardView().ClearSelection();
        return true;
    }
    // A user's ordinary key gets its character through OnChar. Replayed characters and a mapped
    // right Ctrl are delivered here instead.
    if ((replayed && !isKey) || rightCtrl)
        ProcessChar(code, source);
    DrawCursorUnlessMarked();
    return false;
}

bool TypeAheadGate(std::uint8_t code, std::uint8_t modifier, std::uint16_t repeat, std::uint32_t keyFlags,
                   bool fromRing)
{
    // Collecting comes before the lock test, so keys pressed while the keyboard is locked are kept
    // rather than refused. True means the key has been dealt with.
    if (TypeAheadCollects(fromRing)) {
        QueueTypeAhead({code, modifier, repeat, static_cast<std::uint16_t>(keyFlags), true});
        return true;
    }
    if (Wnd.nKeyboardLock != kLockFree) {
        KeyboardBeep();
        return true;
    }
    // Reached just by keys about to run, so a queued key is recorded when it is played, not when
    // it is typed.
    if (Wnd.bMacroRecording)
        RecordMacroKey(code, modifier, repeat, keyFlags, true);
    return false;
}

void OnChar(std::uint8_t ch, std::uint16_t, bool fromUser)
{
    // The character of an Enter key that ran New Line: a carriage return, or a line feed
    // when Ctrl was down.
    if ((ch == '\r' || ch == '\n') && Wnd.bIgnoreNextReturn) {
        // The flag works once; the next Enter counts again.
        Wnd.bIgnoreNextReturn = 0;
        if (Wnd.bTrace)
            WriteAuditLog("Ignoring VK_RETURN from OnChar()");
        return;
    }
    // After the check above, so that an Enter that ran New Line is intercepted once.
    if (fromUser && Wnd.nHllapiKeyIntercept && InterceptChar(ch))
        return;
    ProcessChar(ch, kSourceUser);
}

void ProcessChar(std::uint8_t ch, KeySource source)
{
    KeyboardView().ClearSelection();
    if (!SessionTakesInput())
        return;
    if (Session->IsNVT(false)) {
        SendANSIChar(static_cast<char>(ch));
        return;
    }
    if (TypeAheadCollects(source == kSourceTypeAhead)) {
        // The final false marks the item as a character, which KeyDownDispatch sees as isKey on
        // replay.
        QueueTypeAhead({ch, 0, 0, 0, false});
        return;
    }
    if (Wnd.nKeyboardLock != kLockFree) {
        KeyboardBeep();
        return;
    }
    if (Wnd.bMacroRecording)
        RecordMacroKey(ch, 0, 0, 0, false);
    switch (ch) {
    case '\b': Kbd_BackSpace(); break;
    case '\n': Kbd_NewLine(); break;
    case '\r': Kbd_Enter(); break;
    // Ring characters are also passed as typed, so insert mode and field checks apply to them.
    default: EnterDataChar(ch, false); break;
    }
    KeyboardView().DrawCursor(true);
}

void PlayTypeAheadStep()
{
    if (!Session || Wnd.bMacroPlaying || !TypeAheadInUse())
        return;
    if (!SessionReadyForInput()) {
        PutOffStep(kPlayStepLockedMs);
        return;
    }
    // After a wait the first ready step may just start the delay timer; the item stays in the ring
    // until the following step.
    if (WaitUnlockDelay(Wnd.TypeAhead.nCount > 0))
        return;
    TypeAheadItem item;
    int remaining = 0;
    if (!TakeTypeAhead(item, remaining))
        return;
    KeyDownDispatch(item.nCode, item.nRepeat, item.nFlags, item.nModifier, kSourceTypeAhead, item.bIsKey, false);
    // One item per message, so the window can handle other events between items.
    if (remaining > 0)
        UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
}
