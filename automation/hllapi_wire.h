// The WinHLLAPI connection between a client library and the emulator: a Unix socket per
// emulator instance in the private runtime folder, and length-prefixed frames of bounded size.
// Shared by the server and libwhlapi32.so; standard C++ and POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hllapi {

// A frame is a little-endian u32 payload length and the payload; a payload past this size
// is a protocol error that closes the connection.
inline constexpr std::uint32_t kMaxData = 0xFFFF;
inline constexpr std::uint32_t kHeaderSize = 24;
inline constexpr std::uint32_t kMaxPayload = kHeaderSize + kMaxData + 1;

// Client to server.
enum class RequestKind : std::uint8_t { Sync = 1, Async = 2, Cancel = 3, Hello = 4 };
// Server to client: the answer to the one outstanding request, or a completion.
enum class ReplyKind : std::uint8_t { Answer = 1, Async = 2, AsyncFileTransfer = 3 };

struct Request {
    RequestKind kind = RequestKind::Sync;
    std::uint32_t function = 0;
    std::uint32_t option = 0;
    std::uint32_t length = 0;
    std::uint32_t position = 0;
    std::vector<std::uint8_t> data;
};

// An answer carries the return code and the task number apart (task 0: none started).
// A completion "WinHLLAPIAsync" has task = wParam and code = lParam; one of
// "WinHLLAPIAsyncFileTransfer" has task = wParam and code = lParam.
struct Reply {
    ReplyKind kind = ReplyKind::Answer;
    std::int32_t code = 0;
    std::uint32_t task = 0;
    std::uint32_t length = 0;
    std::uint32_t position = 0;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> EncodeRequest(const Request& r);
std::vector<std::uint8_t> EncodeReply(const Reply& r);
std::optional<Request> DecodeRequest(const std::vector<std::uint8_t>& payload);
std::optional<Reply> DecodeReply(const std::vector<std::uint8_t>& payload);

// Collects the frames of a byte stream, whatever the chunking.
class FrameReader {
public:
    // False on a protocol error (an oversized frame): the connection must close.
    bool Feed(const std::uint8_t* bytes, std::size_t count);
    // The next whole payload, if any.
    std::optional<std::vector<std::uint8_t>> Next();

private:
    std::vector<std::uint8_t> m_buffer;
};

// The socket of the emulator with process id `pid` in `folder` (platform/runtime_socket.h
// keeps the folder private and checks the peers).
std::string SocketPath(const std::string& folder, long pid);

// Writes all bytes, retrying on EINTR; false on any other failure.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t length);

} // namespace hllapi
