// The session trace files' formats: the binary trace's records (TRACE_RECORD: u32 type,
// u32 length, then the data, little-endian) and the text trace's header, block and dump lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

enum : std::uint32_t {
    TRACE_VERSION = 0,
    TRACE_CONNECTION = 1,
    TRACE_SEND = 2,
    TRACE_RECV = 3,
    TRACE_SESSION_INFO = 4,
    TRACE_GEOMETRY = 5,
};

inline constexpr char kTraceVersionText[] = "Orvane v1.0 Trace File.";
inline constexpr std::size_t kTraceHeaderBytes = 8;
inline constexpr std::size_t kTraceGeometryBytes = 20;

// The sizes of a TRACE_GEOMETRY record.
struct TraceGeometry {
    std::uint32_t alternateSize = 0;
    std::uint32_t basicRows = 24, basicCols = 80;
    std::uint32_t alternateRows = 24, alternateCols = 80;
};

// One whole record: header and data.
std::vector<std::uint8_t> TraceRecordBytes(std::uint32_t type, const std::uint8_t* data, std::size_t length);
std::vector<std::uint8_t> TraceGeometryData(const TraceGeometry& g);
TraceGeometry TraceGeometryFromData(const std::uint8_t data[kTraceGeometryBytes]);
std::uint32_t TraceU32(const std::uint8_t* p);

// The text trace's header for `version` at local time `t`.
std::string TraceTextHeader(const std::string& version, const std::tm& t);
// The text of one sent or received block, stamped with local time `t` and `ms`.
std::string TraceTextBlock(bool send, const std::tm& t, int ms, const std::uint8_t* data, std::size_t length);
// The dump lines of a block, 16 bytes a line.
std::string TraceDumpLines(const std::uint8_t* data, std::size_t length);

// Reads TRACE_RECORDs one after the other from a file descriptor, checking every length.
class TraceRecordReader {
public:
    explicit TraceRecordReader(int fd) : m_fd(fd) {}

    // Reads the next record's header; false at the end of the file or on a short read.
    bool Next(std::uint32_t& type, std::uint32_t& length);
    // The data of the record whose header was read last; false on a short read.
    bool ReadData(std::uint8_t* buffer, std::uint32_t length);
    // Passes over that data; false when the file ends before it does.
    bool SkipData(std::uint32_t length);

    // One record: with a buffer, its data when it fits `capacity`; without one, the data
    // skipped. The data length, or 0 at the end of the file, on a short read, and for data
    // longer than the capacity.
    std::uint32_t Read(std::uint32_t& type, std::uint32_t capacity, std::uint8_t* buffer);
    // The bytes read so far (the position in the file).
    std::uint64_t Position() const { return m_position; }

private:
    bool ReadExactly(std::uint8_t* out, std::size_t n);

    int m_fd;
    std::uint64_t m_position = 0;
};
