/*
 * Routes a request to the group that knows its function and supplies the helpers those groups
 * share. RunHllapiRequest refuses oversized values, then offers the request to the screen
 * functions and after them the host functions; the first to return an outcome wins. An outcome
 * holds either a finished reply or a poll, such as WaitUntil builds, that yields nothing until the
 * reply is ready.
 */
#include "automation/hllapi_functions.h"

#include "core/audit_log.h"
#include "core/registry.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "host/session.h"

#include <atomic>
#include <cstring>

namespace hllapi_fn {

bool Connected()
{
    return Session && Session->m_nConnectionState != CS_NOT_CONNECTED && Session->GetCommCheckCode() == 0;
}

// Positions count from 1: with a size of 1920, 1920 is accepted while 0 and 1921 are refused.
bool BadPosition(std::uint32_t position) { return position == 0 || position > PS.m_nSize; }

hllapi::Reply Code(std::int32_t code)
{
    hllapi::Reply r;
    r.code = code;
    return r;
}

std::vector<std::uint8_t> DataOf(const hllapi::Request& r, std::size_t size)
{
    std::vector<std::uint8_t> data = r.data;
    // Short data grows but long data is never cut, so callers that need an exact size resize the
    // copy themselves.
    if (data.size() < size)
        data.resize(size, 0);
    return data;
}

std::string StringOf(const hllapi::Request& r)
{
    // Bounded by the bytes present as well as the stated length: length 10 with the five bytes A,
    // B, 0, C, D gives "AB".
    const std::size_t n = std::min<std::size_t>(r.length, r.data.size());
    const auto* begin = r.data.data();
    const void* zero = n ? std::memchr(begin, 0, n) : nullptr;
    const std::size_t end = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - begin) : n;
    return std::string(reinterpret_cast<const char*>(begin), end);
}

void Trace(const std::string& line)
{
    if (Wnd.bTrace)
        WriteAuditLog(line);
}

HllapiPoll WaitUntil(std::chrono::milliseconds limit, std::function<std::optional<std::int32_t>()> done,
                     std::function<std::int32_t()> expired)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Captures by copy because the poll outlives this call. done is asked before the clock, so a
    // result found at the deadline still beats expired.
    return [=]() -> std::optional<hllapi::Reply> {
        if (std::optional<std::int32_t> code = done())
            return Code(*code);
        if (std::chrono::steady_clock::now() >= deadline)
            return Code(expired());
        return std::nullopt;
    };
}

} // namespace hllapi_fn

using namespace hllapi_fn;

char HllapiShortName()
{
    // strnlen keeps the read inside the buffer even when no terminating zero is there.
    const std::string file(Wnd.szSessionFile, strnlen(Wnd.szSessionFile, sizeof Wnd.szSessionFile));
    if (file.empty())
        return 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        auto value = ReadRegistryString(RegRoot::User, "SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client\\Short Names",
                                        std::string(1, letter), 260);
        // The match is exact, case included, and the lowest matching letter wins.
        if (value && *value == file)
            return letter;
    }
    return 0;
}

HllapiOutcome RunHllapiRequest(CHllapiServer& server, HllapiClient client, const hllapi::Request& r)
{
    // Lengths and positions cross as 16-bit values: anything wider is refused, not wrapped.
    if (r.length > 0xFFFF || r.position > 0xFFFF || r.function > 0xFFFF)
        return {Code(2), nullptr};
    if (auto outcome = RunScreenFunction(server, client, r))
        return std::move(*outcome);
    if (auto outcome = RunHostFunction(server, client, r))
        return std::move(*outcome);
    // An unsupported function, or an asynchronous start of one without an asynchronous form.
    return {Code(r.kind == hllapi::RequestKind::Async ? 0 : 1), nullptr};
}
