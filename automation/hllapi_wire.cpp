/*
 * Packs requests and replies into frames, unpacks them again and writes bytes to a stream socket.
 * The encoders put a length prefix before a fixed header and the data; on the receiving side Feed
 * gathers bytes, Next cuts out whole payloads, and the decoders check size and kind before they
 * hand back a struct. Numbers are moved byte by byte, so the format does not depend on the
 * machine's byte order.
 */
#include "automation/hllapi_wire.h"

#include "platform/paths.h"

#include <cerrno>
#include <sys/socket.h>

namespace hllapi {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Frame length, kind and three padding bytes, then five words, then the data.
std::vector<std::uint8_t> Encode(std::uint8_t kind, const std::uint32_t (&words)[5], const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out;
    out.reserve(4 + kHeaderSize + data.size());
    // The prefix does not count its own four bytes: 10 bytes of data give a prefix of 34 and a
    // frame of 38.
    PutU32(out, static_cast<std::uint32_t>(kHeaderSize + data.size()));
    out.insert(out.end(), {kind, 0, 0, 0});
    for (std::uint32_t w : words)
        PutU32(out, w);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool Decode(const std::vector<std::uint8_t>& payload, std::uint8_t& kind, std::uint32_t (&words)[5],
            std::vector<std::uint8_t>& data)
{
    // The lower bound must come first, since the five words are read from offsets 4 to 23 without
    // further checks.
    if (payload.size() < kHeaderSize || payload.size() > kMaxPayload)
        return false;
    kind = payload[0];
    for (int i = 0; i < 5; ++i)
        words[i] = GetU32(payload.data() + 4 + 4 * i);
    data.assign(payload.begin() + kHeaderSize, payload.end());
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeRequest(const Request& r)
{
    return Encode(static_cast<std::uint8_t>(r.kind), {r.function, r.option, r.length, r.position, 0}, r.data);
}

std::vector<std::uint8_t> EncodeReply(const Reply& r)
{
    return Encode(static_cast<std::uint8_t>(r.kind),
                  {static_cast<std::uint32_t>(r.code), r.task, r.length, r.position, 0}, r.data);
}

std::optional<Request> DecodeRequest(const std::vector<std::uint8_t>& payload)
{
    std::uint8_t kind = 0;
    std::uint32_t w[5];
    Request r;
    // The kind is checked before the cast, so the enum holds only its named values. The fifth word
    // is read but not used.
    if (!Decode(payload, kind, w, r.data) || kind < 1 || kind > 4)
        return std::nullopt;
    r.kind = static_cast<RequestKind>(kind);
    r.function = w[0];
    r.option = w[1];
    r.length = w[2];
    r.position = w[3];
    return r;
}

std::optional<Reply> DecodeReply(const std::vector<std::uint8_t>& payload)
{
    std::uint8_t kind = 0;
    std::uint32_t w[5];
    Reply r;
    if (!Decode(payload, kind, w, r.data) || kind < 1 || kind > 3)
        return std::nullopt;
    r.kind = static_cast<ReplyKind>(kind);
    // A negative code travels as its unsigned bit pattern and comes back unchanged: -1 is sent as
    // 0xFFFFFFFF.
    r.code = static_cast<std::int32_t>(w[0]);
    r.task = w[1];
    r.length = w[2];
    r.position = w[3];
    return r;
}

bool FrameReader::Feed(const std::uint8_t* bytes, std::size_t count)
{
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    // Only the frame at the front is judged, and with fewer than four bytes there is no length yet
    // to judge.
    return m_buffer.size() < 4 || GetU32(m_buffer.data()) <= kMaxPayload;
}

std::optional<std::vector<std::uint8_t>> FrameReader::Next()
{
    if (m_buffer.size() < 4)
        return std::nullopt;
    const std::uint32_t length = GetU32(m_buffer.data());
    // Next refuses an oversized length as well, because a later frame's prefix reaches the front
    // only after the one before it was taken. The size is at least 4 here, so the subtraction
    // cannot wrap.
    if (length > kMaxPayload || m_buffer.size() - 4 < length)
        return std::nullopt;
    std::vector<std::uint8_t> payload(m_buffer.begin() + 4, m_buffer.begin() + 4 + length);
    // Bytes of following frames stay buffered, so a caller has to repeat the call until it yields
    // nothing.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 4 + length);
    return payload;
}

std::string SocketPath(const std::string& folder, long pid)
{
    return WithFinalSlash(folder) + "hllapi-" + std::to_string(pid);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t length)
{
    while (length > 0) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that could end the
        // process. A send may take only part of the bytes, hence the loop; after a failure part of
        // a frame may already be out.
        ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace hllapi
