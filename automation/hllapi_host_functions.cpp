// WinHLLAPI functions on the OIA, host notification, the close and keystroke intercepts,
// window services, file transfer and tracing.
#include "automation/hllapi_functions.h"
#include "automation/hllapi_intercept.h"
#include "automation/hllapi_keys.h"
#include "automation/hllapi_oia.h"
#include "automation/hllapi_transfer_string.h"

#include "core/wnd_data.h"
#include "host/session.h"
#include "terminal/commands.h"

#include <atomic>

using namespace hllapi_fn;
using hllapi::Reply;
using hllapi::Request;

namespace {

// Carries out the requests that concern the host side and the emulator window rather than the
// screen contents. RunHostFunction picks a handler, which answers at once through Now; Get Key
// instead returns a poll that waits for a keystroke. Notification and the two intercepts follow a
// start, query, stop pattern: the start records an owner in the server and sets Wnd flags, queries
// consume what has been signalled, and the stop clears both. The window functions likewise need
// Connect Window Services first.
HllapiOutcome Now(Reply r) { return {std::move(r), nullptr}; }
HllapiOutcome Now(std::int32_t code) { return {Code(code), nullptr}; }

bool Async(const Request& r) { return r.kind == hllapi::RequestKind::Async; }

std::string StartLine(const char* name, const Request& r)
{
    return std::string("WinHLLAPI: ") + name + " (" + (Async(r) ? "Async)" : "Blocking)");
}

// Another client's start is never taken over.
bool HeldByOther(const HllapiOwner& owner, HllapiClient client) { return owner && owner.client != client; }

// The owner of a start: the client and, for the asynchronous form, a new task.
HllapiOwner Start(CHllapiServer& server, HllapiClient client, const Request& r)
{
    // Task 0 marks a blocking start; OnHostEvent relies on this to post only to a client that has
    // a task.
    return {client, Async(r) ? server.NextTask() : 0};
}

HllapiOutcome Started(const HllapiOwner& owner)
{
    Reply reply;
    // An accepted asynchronous start is recognised by its task, as a refused one also carries code
    // 0.
    reply.task = owner.task;
    return Now(reply);
}

HllapiOutcome CopyOia(const Request& r)
{
    Trace("WinHLLAPI: Copy OIA (13)");
    // Without a session the check code passed on is 0.
    const int check = Session ? Session->GetCommCheckCode() : 0;
    const auto bytes = BuildCopyOiaData(ReadOiaInputs(), check, (r.option & 0x2) != 0);
    Reply reply;
    reply.data.assign(bytes.begin(), bytes.end());
    reply.length = r.length;
    return Now(reply);
}

HllapiOutcome StartHostNotification(CHllapiServer& server, HllapiClient client, const Request& r)
{
    Trace(StartLine("Start Host Notification (23)", r));
    const std::vector<std::uint8_t> data = DataOf(r, 7);
    // Byte 1 holds the kind, or 'A', in which case the kind is in byte 6. The padding to 7 bytes
    // makes both reads valid for short data.
    char letter = static_cast<char>(std::toupper(data[1]));
    if (letter == 'A')
        letter = static_cast<char>(std::toupper(data[6]));
    const int kind = letter == 'P' ? 0 : letter == 'O' ? 1 : letter == 'B' ? 2 : -1;
    // Tested before anything is changed, so a refused start leaves the running notification as it
    // was. The same client may start again and replace its own.
    if (kind < 0 || HeldByOther(server.notify, client))
        return Now(Async(r) ? 0 : 2);
    server.notify = Start(server, client, r);
    Wnd.nHllapiNotifyKind = kind;
    Wnd.bHllapiUpdateQueried = 1;
    Wnd.bHllapiNotify = 1;
    Wnd.bHllapiAsyncNotify = Async(r);
    return Async(r) ? Started(server.notify) : Now(0);
}

HllapiOutcome QueryHostUpdate()
{
    Trace("WinHLLAPI: Query Host Update (24)");
    Wnd.bHllapiUpdateQueried = 1;
    if (!Wnd.bHllapiNotify)
        return Now(8);
    // Each flag is read and cleared in one atomic step, so an update that arrives during the query
    // is either reported now or kept for the next one.
    std::atomic_ref<std::int32_t> ps(Wnd.bHllapiPsUpdated), oia(Wnd.bHllapiOiaUpdated);
    switch (Wnd.nHllapiNotifyKind) {
    case 0: return Now(ps.exchange(0) ? 22 : 0);
    case 1: return Now(oia.exchange(0) ? 21 : 0);
    default: {
        // Both exchanges run before the test; placed inside the ||, a set first flag would leave
        // the second uncleared. With both set this query returns 23 and the next one 0, unless
        // something new arrives.
        const bool p = ps.exchange(0), o = oia.exchange(0);
        return Now(p || o ? 23 : 0);
    }
    }
}

HllapiOutcome StopHostNotification(CHllapiServer& server)
{
    Trace("WinHLLAPI: Stop Host Notification (25)");
    if (!Wnd.bHllapiNotify)
        return Now(8);
    Wnd.bHllapiNotify = Wnd.bHllapiAsyncNotify = 0;
    server.notify = {};
    return Now(0);
}

HllapiOutcome StartCloseIntercept(CHllapiServer& server, HllapiClient client, const Request& r)
{
    Trace(StartLine("Start Close Intercept (41)", r));
    if (HeldByOther(server.closeIntercept, client))
        return Now(Async(r) ? 0 : 9);
    server.closeIntercept = Start(server, client, r);
    // A close left over from an earlier intercept must not be reported to the new one.
    Wnd.bHllapiClosePending = 0;
    Wnd.bHllapiCloseIntercept = 1;
    Wnd.bHllapiAsyncClose = Async(r);
    // Called after the start is recorded, because the task is read from closeIntercept.
    server.Host().CloseInterceptHeld(server.PeerPid(client), server.closeIntercept.task);
    Reply reply;
    reply.data = DataOf(r, 5);
    // The reply is exactly 5 bytes: the client's first byte, then four zeros. The task travels
    // separately in reply.task.
    reply.data.resize(5);
    std::fill(reply.data.begin() + 1, reply.data.end(), 0);
    reply.length = 5;
    reply.task = server.closeIntercept.task;
    return Now(reply);
}

HllapiOutcome QueryCloseIntercept()
{
    Trace("WinHLLAPI: Query Close Intercept (42)");
    if (!Wnd.bHllapiCloseIntercept)
        return Now(8);
    // Reading clears the flag, so one pending close is reported as 26 once and the next query
    // gives 0.
    return Now(std::atomic_ref<std::int32_t>(Wnd.bHllapiClosePending).exchange(0) ? 26 : 0);
}

HllapiOutcome StopCloseIntercept(CHllapiServer& server)
{
    Trace("WinHLLAPI: Stop Close Intercept (43)");
    if (!Wnd.bHllapiCloseIntercept)
        return Now(8);
    // Only the asynchronous form has a completion outstanding. It is posted before closeIntercept
    // is emptied, since the post needs the owner.
    if (Wnd.bHllapiAsyncClose) {
        server.PostAsync(server.closeIntercept, 41, 0xF002);
        Trace("Async close intercept cancelled");
    }
    Wnd.bHllapiCloseIntercept = Wnd.bHllapiAsyncClose = 0;
    server.closeIntercept = {};
    return Now(0);
}

HllapiOutcome StartKeystrokeIntercept(CHllapiServer& server, HllapiClient client, const Request& r)
{
    Trace(StartLine("Start Keystroke Intercept (50)", r));
    if (HeldByOther(server.keyIntercept, client))
        return Now(Async(r) ? 0 : 9);
    const std::vector<std::uint8_t> data = DataOf(r, 2);
    server.keyIntercept = Start(server, client, r);
    // 1 takes AID keys only and 2 takes the others too; InterceptKey and InterceptChar compare
    // this value with 1. A missing byte reads as 0 and so gives 2.
    Wnd.nHllapiKeyIntercept = std::toupper(data[1]) == 'D' ? 1 : 2;
    // Empties both queues, so keystrokes from an earlier intercept never reach the new one.
    server.keys = {};
    Wnd.bHllapiAsyncKeys = Async(r);
    return Async(r) ? Started(server.keyIntercept) : Now(0);
}

HllapiOutcome GetKey(CHllapiServer& server, const Request& r)
{
    Trace("WinHLLAPI: Get Key (51)");
    if (!Wnd.nHllapiKeyIntercept)
        return Now(8);
    // The low option byte replaces the escape character and stays in force for later calls; zero
    // keeps the present one.
    if (r.option & 0xFF)
        Wnd.chHllapiEscape = static_cast<char>(r.option & 0xFF);
    // The poll runs after this call has returned, so it holds the server by pointer and the first
    // data byte by value. The request itself is not captured.
    CHllapiServer* s = &server;
    const std::uint8_t first = DataOf(r, 1)[0];
    return {{}, [s, first]() -> std::optional<Reply> {
                // The intercept may be stopped while the client waits; without this test the wait
                // would go on with no key able to end it.
                if (!Wnd.nHllapiKeyIntercept)
                    return Code(8);
                if (s->keys.getKey.empty())
                    return std::nullopt;
                // Copied before pop_front destroys the queued string.
                const std::string text = s->keys.getKey.front();
                s->keys.getKey.pop_front();
                Reply reply;
                reply.data.assign(8, 0);
                reply.data[0] = first;
                // The data has at least 8 bytes, while length counts only the first byte and the
                // text. "M@3" fills bytes 1 to 3, leaves 4 to 7 zero and gives length 4.
                reply.data.resize(std::max<std::size_t>(8, 1 + text.size()), 0);
                std::copy(text.begin(), text.end(), reply.data.begin() + 1);
                reply.length = static_cast<std::uint32_t>(1 + text.size());
                return reply;
            }};
}

HllapiOutcome PostInterceptStatus(CHllapiServer& server, const Request& r)
{
    Trace("WinHLLAPI: Post Intercept Status (52)");
    if (!Wnd.nHllapiKeyIntercept)
        return Now(8);
    // This queue is separate from the one Get Key reads. Interception adds each text to both, so
    // the status applies to the oldest text not yet posted, whether or not Get Key has fetched it.
    if (server.keys.post.empty())
        return Now(9);
    const std::string text = server.keys.post.front();
    // The text is used up whatever the outcome, including a code 9 for a text that cannot be
    // turned into strokes.
    server.keys.post.pop_front();
    if (std::toupper(DataOf(r, 2)[1]) != 'A') {
        Trace("WinHLLAPI: Key rejected: " + text);
        if (Wnd.bBeepEnable)
            server.Host().Beep();
        return Now(0);
    }
    Trace("WinHLLAPI: Key accepted: " + text);
    // Drops the leading type letter: "Aa" leaves "a", typed directly, and "M@3" leaves "@3",
    // looked up as a mnemonic. A typed escape is queued as "A@@", so its two remaining characters
    // also take the mnemonic path and give one escape character. Queued texts are never empty,
    // which makes substr(1) and text[0] valid.
    const std::string_view key = std::string_view(text).substr(1);
    // A typed character is typed as it is; a key runs by its mnemonic.
    std::optional<std::vector<KeyStroke>> strokes =
        text[0] == 'A' && key.size() == 1 ? std::optional(std::vector<KeyStroke>{CharStroke(key[0])})
                                          : HllapiSendKey(key, Wnd.chHllapiEscape);
    if (!strokes)
        return Now(9);
    TypeKeyStrokes(*strokes, false);
    return Now(0);
}

HllapiOutcome StopKeystrokeIntercept(CHllapiServer& server)
{
    Trace("WinHLLAPI: Stop Keystroke Intercept (53)");
    if (!Wnd.nHllapiKeyIntercept)
        return Now(8);
    if (Wnd.bHllapiAsyncKeys) {
        // keyIntercept must still name the client and task here; it is emptied below.
        server.PostAsync(server.keyIntercept, 50, 0xF002);
        Trace("Async keystroke intercept cancelled");
    }
    Wnd.nHllapiKeyIntercept = 0;
    Wnd.bHllapiAsyncKeys = 0;
    server.keyIntercept = {};
    return Now(0);
}

// No transfer engine is installed: the transfer cannot start.
HllapiOutcome TransferFile(const Request& r, bool receive)
{
    Trace(StartLine(receive ? "Receive File (91)" : "Send File (90)", r));
    const HllapiTransferString parsed = ParseHllapiTransferString(StringOf(r), receive);
    // The session letter is stored even though the transfer is then refused.
    Wnd.chHllapiSessionLetter = parsed.sessionLetter;
    if (receive)
        Trace("FT timeout: " + std::to_string(r.option));
    return Now(Async(r) ? 0 : 9);
}

HllapiOutcome WindowServices(CHllapiServer& server, HllapiClient client, bool on)
{
    Trace(on ? "WinHLLAPI: Connect Window Services (101)" : "WinHLLAPI: Disconnect Window Services (102)");
    // Disconnecting without a connection is an error, while connecting again is accepted and
    // records the new client.
    if (!on && !Wnd.bHllapiWindowServices)
        return Now(1);
    Wnd.bHllapiWindowServices = on;
    server.windowServices = on ? HllapiOwner{client, 0} : HllapiOwner{};
    return Now(0);
}

void PutU32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v)
{
    // Lowest byte first: 1280 is stored as 00 05 00 00. The caller must have sized the vector to
    // at least at + 4.
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutU16(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v)
{
    d[at] = static_cast<std::uint8_t>(v);
    d[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The inverse of PutU16: bytes 34 12 give 0x1234.
std::uint32_t GetU16(const std::vector<std::uint8_t>& d, std::size_t at) { return d[at] | d[at + 1] << 8; }

HllapiOutcome QueryWindowCoordinates(CHllapiServer& server, const Request& r)
{
    Trace("WinHLLAPI: Query Window Coordinates (103)");
    Reply reply;
    reply.data = DataOf(r, 17);
    // Trims longer data to 17 bytes: the client's first byte and four 32-bit values. The zeros
    // written next are what a client without window services gets back, with code 1.
    reply.data.resize(17);
    std::fill(reply.data.begin() + 1, reply.data.end(), 0);
    reply.length = 17;
    if (!Wnd.bHllapiWindowServices) {
        reply.code = 1;
        return Now(reply);
    }
    const HllapiWindow w = server.Host().Window();
    // The order is left, bottom, right, top, unlike the left, top, width, height that WindowStatus
    // returns.
    PutU32(reply.data, 1, static_cast<std::uint32_t>(w.left));
    PutU32(reply.data, 5, static_cast<std::uint32_t>(w.bottom));
    PutU32(reply.data, 9, static_cast<std::uint32_t>(w.right));
    PutU32(reply.data, 13, static_cast<std::uint32_t>(w.top));
    return Now(reply);
}

HllapiOutcome WindowStatus(CHllapiServer& server, const Request& r)
{
    Trace("WinHLLAPI: Window Status (104)");
    if (!Wnd.bHllapiWindowServices)
        return Now(1);
    // Padded to 20 bytes, so the fixed offsets below can be read and written whatever the client
    // sent.
    std::vector<std::uint8_t> data = DataOf(r, 20);
    const std::uint8_t type = data[1];
    if (type == 1) {
        // The last byte is widened to unsigned before its shift, because shifting it by 24 as an
        // int could reach the sign bit.
        HllapiWindowChange change{GetU16(data, 2), GetU16(data, 4), GetU16(data, 6), GetU16(data, 8),
                                  GetU16(data, 10), data[12] | data[13] << 8 | data[14] << 16 | std::uint32_t(data[15]) << 24};
        // The comma expression changes the window and then yields 0; an invalid combination gives
        // 2 and the window is not touched.
        return Now(ValidWindowChange(change) ? (server.Host().ChangeWindow(change), 0) : 2);
    }
    // Other types succeed without returning data.
    if (type != 2 && type != 3)
        return Now(0);
    const HllapiWindow w = server.Host().Window();
    // Clears the client's values from byte 2 to 15, so type 3, which fills in only the flags and
    // the handle, returns zeros between them.
    std::fill(data.begin() + 2, data.begin() + 16, 0);
    // One flag of each pair is set, and minimized is tested before maximized. A visible, active,
    // maximized window gives 0x0008 + 0x0080 + 0x0800 = 0x0888.
    std::uint32_t flags = (w.visible ? 0x0008 : 0x0010) | (w.active ? 0x0080 : 0x0100);
    flags |= w.minimized ? 0x0400 : w.maximized ? 0x0800 : 0;
    PutU16(data, 2, flags);
    Reply reply;
    if (type == 2) {
        PutU16(data, 4, static_cast<std::uint32_t>(w.left));
        PutU16(data, 6, static_cast<std::uint32_t>(w.top));
        PutU16(data, 8, static_cast<std::uint32_t>(w.right - w.left));
        PutU16(data, 10, static_cast<std::uint32_t>(w.bottom - w.top));
        reply.length = 16;
    } else {
        PutU32(data, 16, w.handle);
        reply.length = 20;
    }
    // Cuts the buffer to 16 bytes for type 2 or 20 for type 3, dropping whatever else the client
    // sent.
    data.resize(reply.length);
    reply.data = std::move(data);
    return Now(reply);
}

HllapiOutcome ChangeWindowName(CHllapiServer& server, const Request& r)
{
    Trace("WinHLLAPI: Change Presentation Space Window Name (105)");
    if (!Wnd.bHllapiWindowServices)
        return Now(1);
    const std::vector<std::uint8_t> data = DataOf(r, 2);
    const std::string name = StringOf(r);
    // The name starts at byte 2 and ends at the first zero or at the request's length. A string of
    // two bytes or fewer gives an empty name.
    server.Host().SetWindowName(data[1] == 1, name.size() > 2 ? name.substr(2) : std::string());
    return Now(0);
}

HllapiOutcome HllapiTrace(CHllapiServer& server, const Request& r)
{
    Trace("WinHLLAPI: HLLAPI_TRACE (130)");
    // A nonzero length asks for tracing on, zero for off. The command runs only when that differs
    // from the present state, so repeating a request changes nothing.
    if ((r.length != 0) != (Wnd.bTrace != 0))
        server.Host().RunCommand(ID_TRACE);
    return Now(0);
}

} // namespace

bool ValidWindowChange(const HllapiWindowChange& c)
{
    const std::uint32_t f = c.flags;
    const std::uint32_t states = f & (0x0400 | 0x0800 | 0x1000);
    // Flags 0x0001 and 0x0002 exclude each other, and neither goes with a state flag: 0x0401 is
    // refused.
    if ((f & 0x0001) && (f & (0x0002 | states)))
        return false;
    if ((f & 0x0002) && (f & (0x0001 | states)))
        return false;
    // insertBehind is checked only when flag 0x0004 asks for it to be used.
    if ((f & 0x0004) && c.insertBehind != 3 && c.insertBehind != 4)
        return false;
    // At most one state flag may be set: 0x0400 passes, 0x0C00 does not.
    return states == 0 || states == 0x0400 || states == 0x0800 || states == 0x1000;
}

namespace hllapi_fn {

std::optional<HllapiOutcome> RunHostFunction(CHllapiServer& server, HllapiClient client, const Request& r)
{
    // These functions have both forms and must be matched before the asynchronous kind is turned
    // away below.
    switch (r.function) {
    case 23: return StartHostNotification(server, client, r);
    case 41: return StartCloseIntercept(server, client, r);
    case 50: return StartKeystrokeIntercept(server, client, r);
    case 90: return TransferFile(r, false);
    case 91: return TransferFile(r, true);
    default: break;
    }
    // An asynchronous request for a blocking-only function counts as not found here, so
    // RunHllapiRequest answers it with code 0.
    if (Async(r))
        return std::nullopt;
    switch (r.function) {
    case 13: return CopyOia(r);
    case 24: return QueryHostUpdate();
    case 25: return StopHostNotification(server);
    case 42: return QueryCloseIntercept();
    case 43: return StopCloseIntercept(server);
    case 51: return GetKey(server, r);
    case 52: return PostInterceptStatus(server, r);
    case 53: return StopKeystrokeIntercept(server);
    case 101: return WindowServices(server, client, true);
    case 102: return WindowServices(server, client, false);
    case 103: return QueryWindowCoordinates(server, r);
    case 104: return WindowStatus(server, r);
    case 105: return ChangeWindowName(server, r);
    case 130: return HllapiTrace(server, r);
    default: return std::nullopt;
    }
}

} // namespace hllapi_fn
