/*
 * Builds the records of the binary trace and the text of the readable one, and reads binary
 * records back from a file descriptor. Record headers and geometry values are written by PutU32
 * and read by TraceU32, so the two must keep the same byte order. On the text side, TraceTextBlock
 * frames the rows that TraceDumpLines cuts for DumpLine. Reading goes in turns: after Next has
 * taken a header, ReadData or SkipData must consume exactly that length before Next is called
 * again.
 */
#include "host/trace_format.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kRule[] = "-------------------------------------------------------------------------------\r\n";
constexpr std::size_t kLineBytes = 16;
// A full row takes 1 slash, 32 hex digits, 12 single and 3 double gaps and a 2-character end mark,
// 53 in all, so padding to this column never cuts a row.
constexpr std::size_t kDisplayColumn = 53;

constexpr char kDisplay[] =
    "................................"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    " ABCDEFGHI[.<(+O&QRSTUVWXY]$*);^"
    "-/bcdefghi|,%_>?pqrstuvwxy:#@'=!"
    ".abcdefghi.......jklmnopqr......"
    ".~stuvwxyz......................"
    "{ABCDEFGHI......}JKLMNOPQR......"
    "\\.STUVWXYZ......0123456789......";
static_assert(sizeof kDisplay == 257);

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// n must not exceed kLineBytes, or the padding count for the text column would wrap around.
std::string DumpLine(const std::uint8_t* p, std::size_t n, bool last)
{
    std::string line = "/";
    char hex[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", p[i]);
        line += hex;
        if (i + 1 == n || i + 1 == kLineBytes)
            break;
        line += (i + 1) % 4 == 0 ? "  " : " ";
    }
    line += last ? "/;" : "/ ";
    line.resize(kDisplayColumn, ' ');
    line += "    <";
    for (std::size_t i = 0; i < n; ++i)
        line += kDisplay[p[i]];
    line.append(kLineBytes - n, ' ');
    // Only the last row can be short, and it adds a blank line: a 20-byte block ends with one, a
    // 32-byte block without.
    line += n < kLineBytes ? ">\r\n\r\n" : ">\r\n";
    return line;
}

} // namespace

std::uint32_t TraceU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::vector<std::uint8_t> TraceRecordBytes(std::uint32_t type, const std::uint8_t* data, std::size_t length)
{
    std::vector<std::uint8_t> out;
    out.reserve(kTraceHeaderBytes + length);
    PutU32(out, type);
    PutU32(out, static_cast<std::uint32_t>(length));
    if (length)
        out.insert(out.end(), data, data + length);
    return out;
}

std::vector<std::uint8_t> TraceGeometryData(const TraceGeometry& g)
{
    std::vector<std::uint8_t> out;
    // The order is the file layout: TraceGeometryFromData reads the same five values at offsets 0,
    // 4, 8, 12 and 16.
    for (std::uint32_t v : {g.alternateSize, g.basicRows, g.basicCols, g.alternateRows, g.alternateCols})
        PutU32(out, v);
    return out;
}

TraceGeometry TraceGeometryFromData(const std::uint8_t data[kTraceGeometryBytes])
{
    return {TraceU32(data), TraceU32(data + 4), TraceU32(data + 8), TraceU32(data + 12), TraceU32(data + 16)};
}

std::string TraceTextHeader(const std::string& version, const std::tm& t)
{
    char buf[160];
    // The double modulo keeps the table index in range even for negative fields: -1 gives 6,
    // Saturday.
    std::snprintf(buf, sizeof buf, "%s %s %d %.2d:%.2d:%.2d %d\r\n\r\n", kWeekdays[(t.tm_wday % 7 + 7) % 7],
                  kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return "Orvane TN Trace File v" + version + "\r\n\r\n" + buf + kRule;
}

std::string TraceDumpLines(const std::uint8_t* data, std::size_t length)
{
    std::string out;
    for (std::size_t at = 0; at < length; at += kLineBytes) {
        const std::size_t n = length - at < kLineBytes ? length - at : kLineBytes;
        out += DumpLine(data + at, n, at + n == length);
    }
    return out;
}

std::string TraceTextBlock(bool send, const std::tm& t, int ms, const std::uint8_t* data, std::size_t length)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d.%.3d: %s                                       %d bytes\r\n\r\n",
                  t.tm_hour, t.tm_min, t.tm_sec, ms, send ? "SEND" : "RECV", static_cast<int>(length));
    return buf + TraceDumpLines(data, length) + kRule;
}

bool TraceRecordReader::ReadExactly(std::uint8_t* out, std::size_t n)
{
    // read may return fewer bytes than asked for, hence the loop. Bytes taken before a failure
    // still count in m_position, which keeps it equal to the descriptor's offset.
    while (n > 0) {
        ssize_t got = ::read(m_fd, out, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<std::size_t>(got);
        m_position += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool TraceRecordReader::Next(std::uint32_t& type, std::uint32_t& length)
{
    std::uint8_t header[kTraceHeaderBytes];
    if (!ReadExactly(header, sizeof header))
        return false;
    type = TraceU32(header);
    length = TraceU32(header + 4);
    return true;
}

bool TraceRecordReader::ReadData(std::uint8_t* buffer, std::uint32_t length) { return ReadExactly(buffer, length); }

bool TraceRecordReader::SkipData(std::uint32_t length)
{
    struct stat st {};
    // lseek would accept a target beyond the end of the file, so the size is checked first. The
    // seek is absolute, so the descriptor must have stood at offset 0 when the reader was made.
    if (::fstat(m_fd, &st) != 0 || st.st_size < 0 || m_position + length > static_cast<std::uint64_t>(st.st_size))
        return false;
    if (::lseek(m_fd, static_cast<off_t>(m_position + length), SEEK_SET) < 0)
        return false;
    m_position += length;
    return true;
}

std::uint32_t TraceRecordReader::Read(std::uint32_t& type, std::uint32_t capacity, std::uint8_t* buffer)
{
    std::uint32_t length = 0;
    if (!Next(type, length))
        return 0;
    if (!buffer)
        return SkipData(length) ? length : 0;
    // Data too long for the buffer stays unread, so the reader then stands at data and not at a
    // header. A record without data returns 0 as well.
    if (length > capacity || !ReadData(buffer, length))
        return 0;
    return length;
}
