// WinHLLAPI functions on the presentation space, the cursor, the connection and the keyboard.
#include "automation/hllapi_functions.h"
#include "automation/hllapi_keys.h"

#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "platform/mutex.h"
#include "terminal/commands.h"
#include "terminal/key_actions.h"
#include "terminal/keyboard_view.h"

#include <atomic>
#include <cstring>

using namespace hllapi_fn;
using hllapi::Reply;
using hllapi::Request;

namespace {

constexpr std::int32_t kLockSystemWait = 6;
constexpr auto kWaitLimit = std::chrono::milliseconds(60000);
constexpr auto kCommandLimit = std::chrono::milliseconds(30000);
// WaitUntil takes a limit in every case, so a hundred years stands for a wait without one.
constexpr auto kUntilUnlocked = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::hours(24 * 365 * 100));

bool Locked() { return Wnd.nKeyboardLock != kLockFree; }
// 0 when the keyboard is free, 4 for the system wait, 5 for every other lock. Wait returns this
// value when its time runs out.
std::int32_t LockCode() { return !Locked() ? 0 : Wnd.nKeyboardLock == kLockSystemWait ? 4 : 5; }
// A null Session counts as not connected, so callers can ask without testing the pointer first.
std::uint32_t ConnectionState() { return Session ? Session->m_nConnectionState.load() : CS_NOT_CONNECTED; }

std::uint8_t PcColour(std::uint32_t c)
{
    static const std::uint8_t colours[8] = {0, 1, 4, 5, 2, 3, 14, 7};
    return colours[c & 7];
}

// The highlight takes one value even if several attributes are set: blink wins over reverse, and
// reverse over underscore. The colour goes three bits up, so a reverse cell of colour 2 gives 0x80
// | 0x10 = 0x90.
std::uint8_t EabByte(std::uint32_t address, std::uint32_t option)
{
    const CellAttr a = PS.m_pAttrs[address];
    std::uint8_t eab = 0;
    if (!(option & kOptNullAsZero))
        eab = (a.nAttr & ATTR_BLINK) ? 0x40 : (a.nAttr & ATTR_REVERSE) ? 0x80 : (a.nAttr & ATTR_UNDERSCORE) ? 0xC0 : 0;
    std::uint32_t colour = a.nAttr & ATTR_COLOR;
    // A cell marked as default colour has none of its own, so the colour comes from the attribute
    // of its field.
    if (a.nAttr & ATTR_DEFAULT_COLOR)
        colour = PS.GetFieldAttr(address).nAttr & ATTR_COLOR;
    colour &= 7;
    if (colour == 0)
        return eab;
    return (option & kOptPcColour) ? PcColour(colour) : static_cast<std::uint8_t>(eab | colour << 3);
}

std::uint8_t CopiedChar(std::uint32_t address, std::uint32_t option)
{
    std::uint8_t ch = PS.m_pChars[address];
    // Hidden cells leave here as 0, before the step below that turns nulls into blanks, so a
    // caller gets 0 for them even without kOptNullAsZero.
    if (!(option & kOptNonDisplay) && !PS.IsDisplay(address))
        return 0;
    return ch == 0 && !(option & kOptNullAsZero) ? 0x20 : ch;
}

// Appends one byte per cell, or two with kOptEab, the character first. Callers that limit or
// report a length must count bytes, not cells.
void CopyCell(std::vector<std::uint8_t>& out, std::uint32_t address, std::uint32_t option)
{
    out.push_back(CopiedChar(address, option));
    if (option & kOptEab)
        out.push_back(EabByte(address, option));
}

bool MatchesAt(std::uint32_t address, const std::string& s)
{
    // The length test comes first, so memcmp stays inside the screen. A match does not wrap: on
    // 1920 cells, a string of 5 can start at address 1915 at the latest.
    return address + s.size() <= PS.m_nSize && std::memcmp(PS.m_pChars.data() + address, s.data(), s.size()) == 0;
}

// Takes a zero-based address, while requests carry positions that start at 1. The cursor is taken
// off while m_nCursor still names the old cell and drawn again after the change, all under the
// host update mutex.
void MoveCursor(std::uint32_t address)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    KeyboardView().DrawCursor(false);
    PS.m_nCursor = address;
    KeyboardView().DrawCursor(true);
}

// Types `text` by data entry at `address`, the cursor put back afterwards; the number of
// characters stored.
int TypeAt(std::uint32_t address, const std::string& text)
{
    // Saved before the first move, because MoveCursor overwrites m_nCursor and the typing in
    // between may move it further.
    const std::uint32_t cursor = PS.m_nCursor;
    MoveCursor(address);
    const int stored = SendKeyString(text, false);
    MoveCursor(cursor);
    return stored;
}

// The field attribute governing a position, when the screen is formatted.
std::optional<std::uint32_t> FieldOf(std::uint32_t address)
{
    std::uint32_t fa = 0;
    if (!PS.m_bFormatted || !PS.FindFieldAttribute(address, fa))
        return std::nullopt;
    return fa;
}

// The screen is a ring: on 1920 cells, the cell after 1919 is 0. A field whose attribute sits in
// the last cell therefore starts at address 0.
std::uint32_t NextCell(std::uint32_t a) { return a + 1 < PS.m_nSize ? a + 1 : 0; }
std::uint32_t FieldStart(std::uint32_t fa) { return NextCell(fa); }

// Several functions return two numbers: the status goes in `code`, and a position, length or
// attribute goes in `length`.
Reply WithLength(std::int32_t code, std::uint32_t length)
{
    Reply r = Code(code);
    r.length = length;
    return r;
}

// A null second member marks the request as finished, and the server sends the reply at once.
// Functions that have to wait return an empty reply with a WaitUntil poll instead, which the
// server calls on its tick.
HllapiOutcome Now(Reply r) { return {std::move(r), nullptr}; }
HllapiOutcome Now(std::int32_t code) { return {Code(code), nullptr}; }

// 1 without a connected session, 7 for a position off the screen; none when both hold.
std::optional<HllapiOutcome> RefusedPosition(const Request& r)
{
    if (!Connected())
        return Now(1);
    if (BadPosition(r.position))
        return Now(7);
    return std::nullopt;
}

HllapiOutcome ConnectPresentationSpace(CHllapiServer& server)
{
    Trace("WinHLLAPI: Connect Presentation Space (1)");
    if (ConnectionState() == CS_CONNECTED)
        return Now(0);
    server.Host().RunCommand(ID_CONNECT);
    return {{}, WaitUntil(kCommandLimit, [] () -> std::optional<std::int32_t> {
                    // A missing Session right after the command still counts as connecting. Any
                    // settled state other than connected ends the wait with 5, the same code as
                    // running out of time.
                    if (ConnectionState() == CS_CONNECTING || !Session)
                        return std::nullopt;
                    return ConnectionState() == CS_CONNECTED ? 0 : 5;
                }, [] { return 5; })};
}

HllapiOutcome DisconnectPresentationSpace(CHllapiServer& server, HllapiClient client)
{
    Trace("WinHLLAPI: Disconnect Presentation Space (2)");
    // Called now or from a later poll, after this function has returned; the server is therefore
    // captured by reference to the object itself and the client by value. Only the holder's own
    // reservation is dropped, so another client keeps its own.
    auto release = [&server, client] {
        if (server.reserve.client == client) {
            server.reserve = {};
            Wnd.bHllapiReserved = 0;
        }
    };
    if (ConnectionState() == CS_NOT_CONNECTED) {
        // With nothing to disconnect the answer is 1, yet the client's reservation is still given
        // up.
        release();
        return Now(1);
    }
    server.Host().RunCommand(ID_DISCONNECT);
    return {{}, WaitUntil(kCommandLimit, [release]() -> std::optional<std::int32_t> {
                    if (ConnectionState() != CS_NOT_CONNECTED)
                        return std::nullopt;
                    release();
                    return 0;
                }, [] { return 9; })};
}

HllapiOutcome SendKey(const Request& r)
{
    Trace("WinHLLAPI: Send Key (3)");
    if (!Connected())
        return Now(1);
    // Only the system wait refuses keys up front; with any other lock the keystrokes still go to
    // TypeKeyStrokes, and the lock is looked at again afterwards.
    if (Wnd.nKeyboardLock == kLockSystemWait)
        return Now(5);
    // The low byte of the option replaces the escape character, and zero keeps the default one.
    const char escape = (r.option & 0xFF) ? static_cast<char>(r.option & 0xFF) : kDefaultHllapiEscape;
    // The length the client states is capped by the bytes that really came with the request.
    const std::size_t n = std::min<std::size_t>(r.length, r.data.size());
    // The whole string is translated before anything is typed, so a string that cannot be
    // translated returns 2 with no key sent.
    auto strokes = HllapiSendKey(std::string_view(reinterpret_cast<const char*>(r.data.data()), n), escape);
    if (!strokes)
        return Now(2);
    TypeKeyStrokes(*strokes, false);
    // Locks 1 to 4 after typing are reported as 5. A system wait that the keys themselves brought
    // on is not, and returns 0.
    return Now(Wnd.nKeyboardLock >= 1 && Wnd.nKeyboardLock <= 4 ? 5 : 0);
}

// Mode 0 answers at once with the lock state, 60 waits for up to a minute and 999 waits without a
// practical limit. A blocking call is parked as a poll, while an async one gets its task number
// now.
HllapiOutcome Wait(CHllapiServer& server, HllapiClient client, const Request& r)
{
    const bool async = r.kind == hllapi::RequestKind::Async;
    Trace(std::string("WinHLLAPI: Wait (4) (") + (async ? "Async)" : "Blocking)"));
    const int mode = static_cast<int>(r.option);
    if (!Connected())
        return Now(1);
    if (mode == 0)
        return Now(Locked() ? 5 : 0);
    if (mode != 60 && mode != 999)
        return Now(2);
    // An async request with mode 60 does not take this way out even when the keyboard is free: it
    // is entered in asyncWaits like a locked one.
    if (!Locked() && (mode == 999 || !async))
        return Now(0);
    if (async) {
        Reply reply;
        reply.task = server.NextTask();
        // The entry is keyed by the task number that the client gets in this reply, and holds all
        // that a later check needs: owner, mode and deadline.
        server.asyncWaits[reply.task] = {{client, reply.task}, mode,
                                         std::chrono::steady_clock::now() + kWaitLimit};
        Wnd.bHllapiAsyncWait = 1;
        return Now(reply);
    }
    const auto limit = mode == 60 ? kWaitLimit : kUntilUnlocked;
    // The connection is tested on every poll, so a host that goes away ends the wait with 1
    // instead of leaving it until the limit.
    return {{}, WaitUntil(limit, [] () -> std::optional<std::int32_t> {
                    if (!Connected())
                        return 1;
                    if (!Locked())
                        return 0;
                    return std::nullopt;
                }, [] { return LockCode(); })};
}

HllapiOutcome CopyPresentationSpace(const Request& r)
{
    Trace("WinHLLAPI: Copy Presentation Space (5)");
    if (!Connected())
        return Now(1);
    // A locked keyboard does not stop the copy: the client gets 5 together with the data.
    Reply reply = Code(Locked() ? 5 : 0);
    MutexLock lock(Wnd.hPaintMutex);
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a)
        CopyCell(reply.data, a, r.option);
    // The length is taken before the closing zero is added: 1920 cells give length 1920 and 1921
    // bytes, or 3840 and 3841 with kOptEab.
    reply.length = static_cast<std::uint32_t>(reply.data.size());
    reply.data.push_back(0);
    return Now(reply);
}

HllapiOutcome SearchPresentationSpace(const Request& r)
{
    Trace("WinHLLAPI: Search Presentation Space (6)");
    if (!Connected())
        return Now(1);
    const bool all = r.option & kOptSearchAll;
    // A search of the whole screen ignores the position, so a bad one is refused only without
    // kOptSearchAll.
    if (!all && BadPosition(r.position))
        return Now(7);
    if (r.length > r.data.size())
        return Now(2);
    const std::string s(reinterpret_cast<const char*>(r.data.data()), r.length);
    MutexLock lock(Wnd.hPaintMutex);
    // This must stay ahead of `last` below: a string longer than the screen would make that
    // unsigned subtraction wrap to a huge address.
    if (s.empty() || s.size() > PS.m_nSize)
        return Now(24);
    const std::uint32_t from = all ? 0 : r.position - 1;
    const std::uint32_t last = PS.m_nSize - static_cast<std::uint32_t>(s.size());
    std::optional<std::uint32_t> found;
    if (all || (r.option & kOptSearchForward)) {
        for (std::uint32_t a = from; a <= last && !found; ++a)
            if (MatchesAt(a, s))
                found = a;
    } else {
        // The test sees the value before the decrement, so the addresses run from `last` down to
        // `from`, both included, and the unsigned counter does not pass below zero. A backward
        // search thus finds the last match at or after the position.
        for (std::uint32_t a = last + 1; a-- > from && !found;)
            if (MatchesAt(a, s))
                found = a;
    }
    return found ? Now(WithLength(0, *found + 1)) : Now(24);
}

HllapiOutcome QueryCursorLocation()
{
    Trace("WinHLLAPI: Query Cursor Location (7)");
    if (!Connected())
        return Now(1);
    return Now(WithLength(0, PS.m_nCursor + 1));
}

HllapiOutcome CopyPresentationSpaceToString(const Request& r)
{
    Trace("WinHLLAPI: Copy Presentation Space To String (8)");
    if (auto refused = RefusedPosition(r))
        return *refused;
    Reply reply = Code(Locked() ? 5 : 0);
    MutexLock lock(Wnd.hPaintMutex);
    // The limit counts bytes. With kOptEab each cell adds two, so an odd length overshoots by one
    // byte, which the resize below cuts off.
    for (std::uint32_t a = r.position - 1; a < PS.m_nSize && reply.data.size() < r.length; ++a)
        CopyCell(reply.data, a, r.option);
    reply.data.resize(std::min<std::size_t>(reply.data.size(), r.length));
    // The zero is added only when the screen ended first: position 1911 of 1920 with length 20
    // gives ten characters and a zero.
    if (reply.data.size() < r.length)
        reply.data.push_back(0);
    reply.length = r.length;
    return Now(reply);
}

// The position field is used as a selector here: 0 asks for the session file, 1 for the screen
// size, 2 for the connection. The last two answer in the return code itself.
HllapiOutcome QuerySessions(const Request& r)
{
    Trace("WinHLLAPI: Query Sessions (10)");
    switch (r.position) {
    case 0: {
        // strnlen stops at the end of the array, so a name that fills it without a terminator is
        // still read within bounds.
        const std::string file(Wnd.szSessionFile, strnlen(Wnd.szSessionFile, sizeof Wnd.szSessionFile));
        // The length is that of the full name even when the data is cut to r.length, which lets
        // the client see that its buffer was too small.
        Reply reply = WithLength(0, static_cast<std::uint32_t>(file.size()));
        reply.data.assign(file.begin(), file.begin() + std::min<std::size_t>(file.size(), r.length));
        return Now(reply);
    }
    case 1: return Now(static_cast<std::int32_t>(PS.m_nSize));
    case 2: return Now(Connected() ? 1 : 0);
    default: return Now(2);
    }
}

HllapiOutcome Reserve(CHllapiServer& server, HllapiClient client, bool on)
{
    Trace(on ? "WinHLLAPI: Reserve (11)" : "WinHLLAPI: Release (12)");
    if (!Connected())
        return Now(1);
    // server.reserve says who holds the session and Wnd.bHllapiReserved repeats it as a flag;
    // change both together, as the release paths do.
    server.reserve = on ? HllapiOwner{client, 0} : HllapiOwner{};
    Wnd.bHllapiReserved = on;
    return Now(0);
}

HllapiOutcome QueryFieldAttribute(const Request& r)
{
    Trace("WinHLLAPI: Query Field Attribute (14)");
    if (auto refused = RefusedPosition(r))
        return *refused;
    auto fa = FieldOf(r.position - 1);
    if (!fa)
        return Now(WithLength(24, 0));
    // The attribute travels in the length with its top two bits forced on, so 0x20 comes back as
    // 0xE0.
    return Now(WithLength(0, CPresentationSpace::AttrToFieldAttribute(PS.m_pAttrs[*fa]) | 0xC0u));
}

HllapiOutcome CopyStringToPresentationSpace(const Request& r)
{
    Trace("WinHLLAPI: Copy String To Presentation Space (15)");
    if (!Connected())
        return Now(1);
    if (Locked())
        return Now(5);
    if (BadPosition(r.position))
        return Now(7);
    if (r.option & kOptEab)
        Trace("WinHLLAPI: EAB is not supported for Copy String To Presentation Space function");
    std::string text = StringOf(r);
    // Text is cut at the end of the screen rather than wrapped: from position 1911 of 1920 there
    // is room for 10 characters, so 12 are cut to 10 and the result is 6.
    const std::uint32_t room = PS.m_nSize - (r.position - 1);
    const bool cut = text.size() > room;
    if (cut)
        text.resize(room);
    // Nothing stored means that data entry refused the text, which is reported like a locked
    // keyboard.
    if (TypeAt(r.position - 1, text) == 0)
        return Now(5);
    return Now(cut ? 6 : 0);
}

HllapiOutcome Pause(const Request& r)
{
    Trace("WinHLLAPI: Pause (18)");
    if (r.length == 0)
        return Now(0);
    // The length counts half seconds, so 10 means five seconds.
    const auto limit = std::chrono::milliseconds(500) * r.length;
    // Without notification no host event can end the pause; the probe has no result to give, and
    // the wait runs its full time and returns 0.
    if ((r.option & kOptPauseIgnoresHost) || !Wnd.bHllapiNotify)
        return {{}, WaitUntil(limit, [] { return std::optional<std::int32_t>(); }, [] { return 0; })};
    // The flag is cleared below when a change is reported. Until it is set again, another Pause
    // returns 26 at once instead of waiting for news.
    if (!Wnd.bHllapiUpdateQueried)
        return Now(26);
    // Changes from before the pause are thrown away, so only what happens from now on can end it.
    std::atomic_ref<std::int32_t>(Wnd.bHllapiPsUpdated).exchange(0);
    std::atomic_ref<std::int32_t>(Wnd.bHllapiOiaUpdated).exchange(0);
    return {{}, WaitUntil(limit, [] () -> std::optional<std::int32_t> {
                    std::atomic_ref<std::int32_t> ps(Wnd.bHllapiPsUpdated), oia(Wnd.bHllapiOiaUpdated);
                    const int kind = Wnd.nHllapiNotifyKind;
                    // Kind 0 listens to the presentation space only, kind 1 to the OIA only, and
                    // any other value to both.
                    const bool psHit = ps.load() && kind != 1, oiaHit = oia.load() && kind != 0;
                    if (psHit || oiaHit) {
                        Wnd.bHllapiUpdateQueried = 0;
                        return 26;
                    }
                    ps.store(0); // the other kind's change
                    oia.store(0);
                    return std::nullopt;
                }, [] { return 0; })};
}

// Disconnects first and clears the holdings only once the connection is gone. If that does not
// happen within the limit, the answer is 9 and the holdings, flags and window stay as they were.
HllapiOutcome ResetSystem(CHllapiServer& server)
{
    Trace("WinHLLAPI: Reset System (21)");
    server.Host().RunCommand(ID_DISCONNECT);
    CHllapiServer* s = &server;
    return {{}, WaitUntil(kCommandLimit, [s]() -> std::optional<std::int32_t> {
                    if (ConnectionState() != CS_NOT_CONNECTED)
                        return std::nullopt;
                    const std::int32_t keyMode = Wnd.nHllapiKeyIntercept;
                    // The owners kept by the server and the flags in Wnd describe the same
                    // holdings, so they are emptied in one step, for all clients and not just the
                    // caller.
                    s->reserve = s->notify = s->closeIntercept = s->windowServices = {};
                    s->sendFile = s->receiveFile = {};
                    s->asyncWaits.clear();
                    Wnd.bHllapiReserved = Wnd.bHllapiCloseIntercept = Wnd.bHllapiAsyncWait = 0;
                    Wnd.bHllapiAsyncKeys = Wnd.bHllapiAsyncClose = Wnd.bHllapiAsyncNotify = 0;
                    Wnd.bHllapiAsyncSend = Wnd.bHllapiAsyncReceive = 0;
                    Wnd.bHllapiNotify = Wnd.bHllapiWindowServices = 0;
                    Wnd.nHllapiKeyIntercept = keyMode;
                    Wnd.nHllapiTask = 1;
                    s->Host().CloseMainWindow();
                    return 0;
                }, [] { return 9; })};
}

// The characters of the field behind attribute `fa`, as addresses.
std::vector<std::uint32_t> FieldAddresses(std::uint32_t fa)
{
    std::vector<std::uint32_t> out;
    // The walk goes by length, not by end address, because a field may wrap: an attribute at 1918
    // of 1920 with length 3 gives 1919, 0 and 1.
    std::uint32_t a = FieldStart(fa);
    for (std::uint32_t n = PS.GetFieldLength(fa, true); n > 0; --n, a = NextCell(a))
        out.push_back(a);
    return out;
}

HllapiOutcome SearchField(const Request& r)
{
    Trace("WinHLLAPI: Search Field (30)");
    if (!Connected())
        return Now(1);
    if (r.length > PS.m_nSize || r.length > r.data.size())
        return Now(2);
    if (BadPosition(r.position))
        return Now(7);
    auto fa = FieldOf(r.position - 1);
    if (!fa)
        return Now(WithLength(24, 0));
    const std::vector<std::uint32_t> cells = FieldAddresses(*fa);
    const std::size_t n = r.length;
    // Compares through the address list, so a match may run across the wrap at the end of the
    // screen but cannot leave the field. An empty string matches nowhere.
    auto matches = [&](std::size_t i) {
        if (n == 0 || i + n > cells.size())
            return false;
        for (std::size_t k = 0; k < n; ++k)
            if (PS.m_pChars[cells[i + k]] != r.data[k])
                return false;
        return true;
    };
    std::size_t at = 0; // the position's index in the field, or 0 when it is not in it
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == r.position - 1)
            at = i;
    std::optional<std::size_t> found;
    if (r.option & (kOptSearchAll | kOptSearchForward)) {
        for (std::size_t i = (r.option & kOptSearchAll) ? 0 : at; i < cells.size() && !found; ++i)
            if (matches(i))
                found = i;
    } else {
        // Runs from the last cell of the field down to `at`; the start indexes too near the end
        // for a full match are turned down by the length test in `matches`.
        for (std::size_t i = cells.size(); i-- > at && !found;)
            if (matches(i))
                found = i;
    }
    return found ? Now(WithLength(0, cells[*found] + 1)) : Now(WithLength(24, 0));
}

// The field that a two-character code of Find Field Position or Length names; the code
// to return when there is none.
struct FieldChoice {
    std::optional<std::uint32_t> fa;
    std::int32_t code = 0;
};

// The first letter picks the field: 'N' the next one, 'P' the previous one, a blank or 'T' the
// current one. The second letter states a condition on that neighbour: 'P' wants it protected, 'U'
// unprotected, a blank takes either. Lower case is accepted, and other letters give 2.
FieldChoice ChooseField(const Request& r, std::int32_t notQualified)
{
    std::vector<std::uint8_t> data = DataOf(r, 2);
    const char a = static_cast<char>(std::toupper(data[0])), b = static_cast<char>(std::toupper(data[1]));
    auto fa = FieldOf(r.position - 1);
    if (!fa)
        return {std::nullopt, 24};
    const std::string code{a, b};
    if (code == "  " || code == "T ")
        return {fa, 0};
    const bool next = a == 'N';
    if (a != 'N' && a != 'P')
        return {std::nullopt, 2};
    const std::uint32_t adjacent = next ? PS.NextField(*fa) : PS.PreviousField(*fa);
    if (b == ' ')
        return {adjacent, 0};
    if (b != 'P' && b != 'U')
        return {std::nullopt, 2};
    const bool isProtected = (PS.m_pAttrs[adjacent].nAttr & ATTR_PROTECTED) != 0;
    if (isProtected != (b == 'P'))
        return {std::nullopt, notQualified};
    return {adjacent, 0};
}

HllapiOutcome FindField(const Request& r, bool length)
{
    Trace(length ? "WinHLLAPI: Find Field Length (32)" : "WinHLLAPI: Find Field Position (31)");
    if (auto refused = RefusedPosition(r))
        return *refused;
    // The two functions differ in the code for a neighbour of the wrong kind: 28 for the length,
    // 24 for the position.
    FieldChoice choice = ChooseField(r, length ? 28 : 24);
    if (!choice.fa)
        return Now(WithLength(choice.code, 0));
    const std::uint32_t fieldLength = PS.GetFieldLength(*choice.fa, true);
    if (fieldLength == 0)
        return Now(WithLength(28, 0));
    // FieldStart is a zero-based address, hence the + 1: an attribute at address 79 gives position
    // 81.
    return Now(WithLength(0, length ? fieldLength : FieldStart(*choice.fa) + 1));
}

HllapiOutcome CopyStringToField(const Request& r)
{
    Trace("WinHLLAPI: Copy String To Field (33)");
    if (auto refused = RefusedPosition(r))
        return *refused;
    auto fa = FieldOf(r.position - 1);
    if (!fa)
        return Now(24);
    if ((PS.m_pAttrs[*fa].nAttr & ATTR_PROTECTED) || Locked())
        return Now(5);
    if (r.option & kOptEab)
        Trace("WinHLLAPI: EAB is not supported for Copy String To Field function");
    std::string text = StringOf(r);
    // Cutting to the field length keeps the typing from running on past the end of this field.
    const std::uint32_t fieldLength = PS.GetFieldLength(*fa, true);
    const bool cut = text.size() > fieldLength;
    if (cut)
        text.resize(fieldLength);
    // Empty text skips the typing, since zero stored characters would otherwise read as a refusal.
    // Typing begins at the start of the field, wherever in it the position lies.
    if (!text.empty() && TypeAt(FieldStart(*fa), text) == 0)
        return Now(5);
    return Now(cut ? 6 : 0);
}

HllapiOutcome CopyFieldToString(const Request& r)
{
    Trace("WinHLLAPI: Copy Field To String (34)");
    if (auto refused = RefusedPosition(r))
        return *refused;
    auto fa = FieldOf(r.position - 1);
    if (!fa)
        return Now(24);
    Reply reply;
    MutexLock lock(Wnd.hPaintMutex);
    const std::vector<std::uint32_t> cells = FieldAddresses(*fa);
    for (std::uint32_t a : cells) {
        if (reply.data.size() >= r.length)
            break;
        CopyCell(reply.data, a, r.option);
    }
    // One call does two jobs: it fills a short field up with blanks and trims the extra byte that
    // an odd length leaves with kOptEab.
    reply.data.resize(r.length, 0x20);
    const std::size_t full = cells.size() * ((r.option & kOptEab) ? 2 : 1);
    // Any difference counts, shorter or longer: a field of 8 cells with kOptEab has 16 bytes, so a
    // length of 8 or 20 returns 6 along with the data.
    reply.code = r.length != full ? 6 : 0;
    reply.length = r.length;
    return Now(reply);
}

HllapiOutcome SetCursor(const Request& r)
{
    Trace("WinHLLAPI: Set Cursor (40)");
    if (auto refused = RefusedPosition(r))
        return *refused;
    if (Locked())
        return Now(4);
    MoveCursor(r.position - 1);
    return Now(0);
}

HllapiOutcome ConvertPosition(const Request& r)
{
    Trace("WinHLLAPI: Convert Position/RowCol (99)");
    const std::vector<std::uint8_t> data = DataOf(r, 2);
    const std::uint32_t cols = PS.m_nCols, rows = PS.m_nRows;
    if (data[1] == 'P') {
        if (BadPosition(r.position))
            return Now(0);
        // The column is the return code and the row is the length: position 81 on 80 columns gives
        // column 1, row 2.
        return Now(WithLength(static_cast<std::int32_t>((r.position - 1) % cols + 1), (r.position - 1) / cols + 1));
    }
    if (data[1] == 'R') {
        // In this direction the length carries the row and the position carries the column, so row
        // 2, column 1 on 80 columns gives 81.
        if (r.length < 1 || r.length > rows)
            return Now(WithLength(0, 0));
        if (r.position < 1 || r.position > cols)
            return Now(0);
        return Now(static_cast<std::int32_t>((r.length - 1) * cols + r.position));
    }
    return Now(9999);
}

} // namespace

namespace hllapi_fn {

std::optional<HllapiOutcome> RunScreenFunction(CHllapiServer& server, HllapiClient client, const Request& r)
{
    // An empty result hands the request back to the caller as not handled here. Wait is the one
    // function of this set that has an async form.
    if (r.kind == hllapi::RequestKind::Async && r.function != 4)
        return std::nullopt;
    switch (r.function) {
    case 1: return ConnectPresentationSpace(server);
    case 2: return DisconnectPresentationSpace(server, client);
    case 3: return SendKey(r);
    case 4: return Wait(server, client, r);
    case 5: return CopyPresentationSpace(r);
    case 6: return SearchPresentationSpace(r);
    case 7: return QueryCursorLocation();
    case 8: return CopyPresentationSpaceToString(r);
    case 10: return QuerySessions(r);
    case 11: return Reserve(server, client, true);
    case 12: return Reserve(server, client, false);
    case 14: return QueryFieldAttribute(r);
    case 15: return CopyStringToPresentationSpace(r);
    case 18: return Pause(r);
    case 21: return ResetSystem(server);
    case 30: return SearchField(r);
    case 31: return FindField(r, false);
    case 32: return FindField(r, true);
    case 33: return CopyStringToField(r);
    case 34: return CopyFieldToString(r);
    case 40: return SetCursor(r);
    case 99: return ConvertPosition(r);
    default: return std::nullopt;
    }
}

} // namespace hllapi_fn
