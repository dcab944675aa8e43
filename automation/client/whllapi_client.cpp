// libwhlapi32.so: forwards each WinHLLAPI call as one request frame to the emulator and
// waits for its answer, keeping completions that arrive meanwhile.
#include "whllapi.h"

#include "automation/hllapi_wire.h"
#include "platform/runtime_socket.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#define WHLLAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Upper limit of the completion queue. Once 1024 are kept, further arrivals are dropped and the
// oldest stay, so a program that does not collect them cannot make the queue grow without end.
constexpr std::size_t kMaxKept = 1024;
constexpr int kNotConnected = 1;
constexpr int kSystemError = 9;

// Connection and session options together. The options are not part of the connection: Disconnect
// leaves flags, escape, waitMode and timeout alone, so they hold across a reconnect and even
// across WinHLLAPICleanup.
struct Client {
    int fd = -1;
    hllapi::FrameReader reader;
    std::deque<hllapi::Reply> completions;
    // Starts as 0xA800, that is 0x0800, 0x2000 and 0x8000 together. The defaults whose bit is
    // clear (BLANKS, NOEAB, NOXLATE, HIDE) need no entry here.
    std::uint32_t flags = WHLLAPI_OPT_SRCHALL | WHLLAPI_OPT_SRCHFRWD | WHLLAPI_OPT_FPAUSE;
    char escape = '@';
    std::uint32_t waitMode = 60;
    std::uint32_t timeout = 0;
};

// The state behind every exported function. It has no lock, which is why the library serves one
// thread.
Client g_client;

// The emulators of this user that answer.
std::vector<int> ConnectAll()
{
    std::vector<int> fds;
    const std::string folder = RuntimeSocketDir();
    if (folder.empty())
        return fds;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return fds;
    // The name is appended to the folder without a separator, so the folder has to end in a slash.
    // A socket that cannot be connected is passed over, so an emulator that has gone does not
    // count as an instance.
    while (dirent* e = readdir(dir))
        if (std::strncmp(e->d_name, "hllapi-", 7) == 0)
            if (int fd = ConnectPrivateSocket(folder + e->d_name); fd >= 0)
                fds.push_back(fd);
    closedir(dir);
    return fds;
}

// Gives the next whole frame. Frames already buffered are handed out before recv is called,
// because one recv may have brought several and waiting for more bytes could then block for
// nothing. False means the peer closed, an error occurred or the reader refused the bytes; the
// caller then has to disconnect.
bool ReadFrame(Client& c, std::vector<std::uint8_t>& payload)
{
    for (;;) {
        if (auto p = c.reader.Next()) {
            payload = std::move(*p);
            return true;
        }
        std::uint8_t buffer[16384];
        ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !c.reader.Feed(buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

void Disconnect(Client& c)
{
    if (c.fd >= 0)
        close(c.fd);
    c.fd = -1;
    // A half-received frame must not be joined to the first bytes of the next connection.
    // Completions already decoded stay queued and can still be collected.
    c.reader = {};
}

// Sends a request and reads up to its answer; completions on the way are kept.
bool Exchange(Client& c, const hllapi::Request& request, hllapi::Reply& answer)
{
    const std::vector<std::uint8_t> frame = hllapi::EncodeRequest(request);
    if (!hllapi::WriteAll(c.fd, frame.data(), frame.size())) {
        Disconnect(c);
        return false;
    }
    std::vector<std::uint8_t> payload;
    while (ReadFrame(c, payload)) {
        auto reply = hllapi::DecodeReply(payload);
        if (!reply)
            break;
        if (reply->kind == hllapi::ReplyKind::Answer) {
            answer = std::move(*reply);
            return true;
        }
        if (c.completions.size() < kMaxKept)
            c.completions.push_back(std::move(*reply));
    }
    Disconnect(c);
    return false;
}

// With several emulators, the one whose short name is `letter`.
int ChooseByShortName(std::vector<int>& fds, char letter)
{
    int chosen = -1;
    for (int fd : fds) {
        // A throwaway client, so the Hello exchange touches neither the options nor the queue of
        // the real one.
        Client probe;
        probe.fd = fd;
        hllapi::Request hello;
        hello.kind = hllapi::RequestKind::Hello;
        hllapi::Reply answer;
        // After a match the other descriptors are no longer asked, only closed. Letter 0 matches
        // nothing, so then every descriptor is closed and -1 returned. The comparison ignores
        // case: 'a' finds the instance that answers 'A'.
        const bool match = chosen < 0 && Exchange(probe, hello, answer) && !answer.data.empty() && letter &&
                           std::toupper(answer.data[0]) == std::toupper(static_cast<unsigned char>(letter));
        if (match)
            chosen = fd;
        else if (probe.fd >= 0)
            close(fd);
    }
    return chosen;
}

// An open connection is kept whatever the function, so the choice by letter happens only while
// unconnected. A single instance is taken without asking its name. With several, only function 1
// with a data byte can connect; other functions pass letter 0 and fail.
bool EnsureConnected(Client& c, std::uint16_t function, const std::uint8_t* data, std::uint16_t length)
{
    if (c.fd >= 0)
        return true;
    std::vector<int> fds = ConnectAll();
    if (fds.size() == 1)
        c.fd = fds[0];
    else if (fds.size() > 1)
        c.fd = ChooseByShortName(fds, function == 1 && data && length ? static_cast<char>(data[0]) : 0);
    return c.fd >= 0;
}

// Bytes of the client's data string that a function reads.
std::size_t DataIn(std::uint16_t function, std::uint16_t length)
{
    switch (function) {
    case 3: case 6: case 15: case 30: case 33: case 90: case 91: case 105: return length;
    case 23: return std::min<std::size_t>(length, 7);
    case 41: return std::min<std::size_t>(length, 5);
    case 31: case 32: case 52: case 99: return 2; // their length is a result or a row
    case 50: return std::min<std::size_t>(length, 2);
    case 51: case 103: return std::min<std::size_t>(length, 1);
    case 104: return std::min<std::size_t>(length, 16);
    default: return 0;
    }
}

// Functions whose length parameter is a result.
bool LengthOut(std::uint16_t function)
{
    switch (function) {
    case 5: case 6: case 7: case 10: case 14: case 30: case 31: case 32: case 41: case 51: case 99: case 103: case 104:
        return true;
    default:
        return false;
    }
}

// Functions that fill at most the client's length.
bool BoundedByLength(std::uint16_t function) { return function == 8 || function == 10 || function == 34; }

std::uint32_t OptionWord(const Client& c, std::uint16_t function)
{
    switch (function) {
    // The cast to an unsigned byte keeps an escape character above 0x7F from being sign-extended:
    // 0x80 goes out as 0x00000080, not 0xFFFFFF80.
    case 3: case 51: return static_cast<std::uint8_t>(c.escape);
    case 4: return c.waitMode;
    case 90: case 91: return c.timeout;
    default: return c.flags;
    }
}

// Changes only the options that are named; the rest keep their values from earlier calls.
// "EAB,ESC=%,TIMEOUT=45" on the defaults turns flags from 0xA800 into 0xA880, escape into '%' and
// timeout into 45, and gives 0. A null data pointer or zero length changes nothing and also gives
// 0.
int SetSessionParameters(Client& c, const std::uint8_t* data, std::uint16_t length)
{
    static const struct {
        const char* word;
        std::uint32_t bit;
        bool set;
    } kFlags[] = {
        {"BLANKS", WHLLAPI_OPT_NULLS, false},     {"NULLS", WHLLAPI_OPT_NULLS, true},
        {"NOEAB", WHLLAPI_OPT_EAB, false},        {"EAB", WHLLAPI_OPT_EAB, true},
        {"SRCHALL", WHLLAPI_OPT_SRCHALL, true},   {"SRCHFROM", WHLLAPI_OPT_SRCHALL, false},
        {"SRCHFRWD", WHLLAPI_OPT_SRCHFRWD, true}, {"SRCHBKWD", WHLLAPI_OPT_SRCHFRWD, false},
        {"FPAUSE", WHLLAPI_OPT_FPAUSE, true},     {"IPAUSE", WHLLAPI_OPT_FPAUSE, false},
        {"NOXLATE", WHLLAPI_OPT_XLATE, false},    {"XLATE", WHLLAPI_OPT_XLATE, true},
        {"HIDE", WHLLAPI_OPT_SHOW, false},        {"SHOW", WHLLAPI_OPT_SHOW, true},
    };
    std::string text(reinterpret_cast<const char*>(data), data ? length : 0);
    std::replace(text.begin(), text.end(), ',', ' ');
    int code = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // For the last word find returns npos, which min cuts to the text size; i then lies past
        // the end and the loop stops. Neighbouring separators give empty words, which are skipped.
        const std::size_t end = std::min(text.find(' ', i), text.size());
        std::string word = text.substr(i, end - i);
        i = end + 1;
        if (word.empty())
            continue;
        std::string upper = word;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
        bool known = false;
        for (const auto& f : kFlags)
            if (upper == f.word) {
                c.flags = f.set ? (c.flags | f.bit) : (c.flags & ~f.bit);
                known = true;
            }
        if (upper.rfind("ESC=", 0) == 0 && word.size() == 5) {
            // Taken from the word as written, not from its upper-case copy, so ESC=a sets 'a'. A
            // blank or comma cannot be set this way, as both separate words before this point.
            c.escape = word[4];
            known = true;
        } else if (upper == "NWAIT" || upper == "TWAIT" || upper == "LWAIT") {
            c.waitMode = upper == "NWAIT" ? 0 : upper == "TWAIT" ? 60 : 999;
            known = true;
        } else if (upper.rfind("TIMEOUT=", 0) == 0 && upper.size() > 8 && upper.size() <= 13 &&
                   std::all_of(upper.begin() + 8, upper.end(), [](unsigned char ch) { return std::isdigit(ch); })) {
            c.timeout = static_cast<std::uint32_t>(std::stoul(upper.substr(8)));
            known = true;
        }
        if (!known)
            code = 2;
    }
    return code;
}

// One request; the answer's data and length go back into the client's parameters.
bool Call(hllapi::RequestKind kind, std::uint16_t function, std::uint8_t* data, std::uint16_t* length,
          std::uint16_t* position, hllapi::Reply& answer)
{
    Client& c = g_client;
    const std::uint16_t len = length ? *length : 0;
    if (!EnsureConnected(c, function, data, len))
        return false;
    hllapi::Request request;
    request.kind = kind;
    request.function = function;
    request.option = OptionWord(c, function);
    request.length = len;
    request.position = position ? *position : 0;
    if (data)
        request.data.assign(data, data + DataIn(function, len));
    if (!Exchange(c, request, answer))
        return false;
    // Functions 8, 10 and 34 are cut to the length the caller passed: with length 80 and an answer
    // of 1920 bytes, 80 are copied. For the others the size of the answer decides, so the caller's
    // buffer must have the size whllapi.h lists.
    std::size_t out = answer.data.size();
    if (BoundedByLength(function))
        out = std::min<std::size_t>(out, len);
    if (data && out)
        std::memcpy(data, answer.data.data(), out);
    if (length && LengthOut(function))
        *length = static_cast<std::uint16_t>(answer.length);
    return true;
}

} // namespace

WHLLAPI_EXPORT int WinHLLAPI(uint16_t* function, uint8_t* data, uint16_t* length, uint16_t* position_rc)
{
    if (!function)
        return kSystemError;
    int code = kSystemError;
    // Handled without a connection, so the options can be set before an emulator runs.
    if (*function == 9) {
        code = SetSessionParameters(g_client, data, length ? *length : 0);
    } else {
        hllapi::Reply answer;
        // Without an answer, function 1 reports 1 (not connected) and the others 9 (system error).
        code = Call(hllapi::RequestKind::Sync, *function, data, length, position_rc, answer)
                   ? answer.code
                   : (*function == 1 ? kNotConnected : kSystemError);
    }
    if (position_rc)
        *position_rc = static_cast<uint16_t>(code);
    return code;
}

WHLLAPI_EXPORT uint32_t WinHLLAPIAsync(uint16_t* function, uint8_t* data, uint16_t* length, uint16_t* position_rc)
{
    hllapi::Reply answer;
    const bool ok = function && Call(hllapi::RequestKind::Async, *function, data, length, position_rc, answer);
    if (position_rc)
        *position_rc = static_cast<uint16_t>(ok ? answer.code : kSystemError);
    return ok ? answer.task : 0;
}

// Does not connect: without a connection this client has no request running, so the answer is
// 0xF000 at once. The function to cancel travels in the option field. A failed exchange gives
// 0xF000 too.
WHLLAPI_EXPORT int WinHLLAPICancelAsyncRequest(uint16_t function)
{
    Client& c = g_client;
    if (c.fd < 0)
        return 0xF000;
    hllapi::Request request;
    request.kind = hllapi::RequestKind::Cancel;
    request.option = function;
    hllapi::Reply answer;
    return Exchange(c, request, answer) ? answer.code : 0xF000;
}

// The number becomes -1 on a disconnect and may differ after a reconnect, so a caller that polls
// it should fetch it again after calls.
WHLLAPI_EXPORT int WinHLLAPIAsyncFd(void) { return g_client.fd; }

WHLLAPI_EXPORT int WinHLLAPIGetAsyncMessage(WHLLAPI_ASYNC_MSG* msg)
{
    Client& c = g_client;
    // The queue is looked at before the descriptor, so completions received earlier are still
    // delivered after the connection ended; -1 comes only once the queue is empty.
    while (c.completions.empty()) {
        if (c.fd < 0)
            return -1;
        pollfd p{c.fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            return 0;
        std::uint8_t buffer[4096];
        ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0 || !c.reader.Feed(buffer, static_cast<std::size_t>(n))) {
            Disconnect(c);
            return -1;
        }
        // One read may hold several frames or just part of one. With only a part the queue stays
        // empty and the loop polls again. An Answer is dropped here, as no call is waiting for it.
        while (auto payload = c.reader.Next()) {
            auto reply = hllapi::DecodeReply(*payload);
            if (reply && reply->kind != hllapi::ReplyKind::Answer && c.completions.size() < kMaxKept)
                c.completions.push_back(std::move(*reply));
        }
    }
    const hllapi::Reply r = c.completions.front();
    c.completions.pop_front();
    if (msg) {
        msg->message = r.kind == hllapi::ReplyKind::Async ? WHLLAPI_MSG_ASYNC : WHLLAPI_MSG_ASYNC_FILE_TRANSFER;
        msg->wParam = r.task;
        // Passed on unsplit, so the function and return code have to be packed in the reply's code
        // already.
        msg->lParam = static_cast<uint32_t>(r.code);
    }
    return 1;
}

WHLLAPI_EXPORT void WinHLLAPICleanup(void)
{
    Disconnect(g_client);
    g_client.completions.clear();
}
