/*
 * Plays the host side of a TN3270 session over a real socket. The chained methods only queue
 * steps; Start hands the list to one thread, which accepts a client and runs the steps until one
 * fails, and Finish waits for the done flag and reports the first error. The file transfer methods
 * are queued actions that share the field size learned by QueryTransferSize and a record number
 * that DftOpen resets, so the query must come before inserts and gets. m_lock guards the error and
 * the results a test may read meanwhile; the step list has no lock and must be complete before
 * Start.
 */
#include "fake_tn3270_host.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakehost {

namespace {

constexpr std::uint8_t IAC = 0xFF, SB = 0xFA, SE = 0xF0, WILL = 0xFB, DO = 0xFD, EOR = 0xEF;

// Wraps a telnet subnegotiation. An FF in the payload is not doubled here, so the payload must
// hold none.
Bytes Sub(const Bytes& payload)
{
    Bytes out = {IAC, SB};
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), {IAC, SE});
    return out;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

} // namespace

// Takes ints so that literals and the uint8_t constants mix in one list; each is cut to its low
// eight bits.
Bytes Raw(std::initializer_list<int> bytes)
{
    Bytes out;
    for (int b : bytes)
        out.push_back(std::uint8_t(b));
    return out;
}

std::string HexOf(const Bytes& bytes)
{
    std::string s;
    // Two digits, the blank and the terminating zero. The blank after the last byte also separates
    // the dump from the "got" that follows it in the failure messages.
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

namespace {

// CCSID 37 of the printable ASCII characters, from the blank on.
constexpr std::uint8_t kCcsid37[95] = {
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xBA, 0xE0, 0xBB, 0xB0, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1};
constexpr char kFirstPrintable = ' ';
constexpr std::uint8_t kQuestionMark = 0x6F;

} // namespace

Bytes Ebcdic(const std::string& text)
{
    Bytes out;
    for (char c : text) {
        // A character below the blank gives a negative difference that wraps to a huge size_t, so
        // the one comparison below catches both ends. 'A' is 65 - 32 = 33, and entry 33 is C1; a
        // newline wraps and becomes '?'.
        const std::size_t at = static_cast<unsigned char>(c) - static_cast<unsigned char>(kFirstPrintable);
        out.push_back(at < sizeof kCcsid37 ? kCcsid37[at] : kQuestionMark);
    }
    return out;
}

std::string AsciiOf(const Bytes& ebcdic)
{
    std::string out;
    for (std::uint8_t b : ebcdic) {
        // The table is searched backwards, from code to position: C1 is found at 33, and ' ' + 33
        // is 'A'. A byte outside the table, such as 00, becomes '?'.
        const std::uint8_t* at = std::find(std::begin(kCcsid37), std::end(kCcsid37), b);
        out += at == std::end(kCcsid37) ? '?' : char(kFirstPrintable + (at - kCcsid37));
    }
    return out;
}

FakeTn3270Host::FakeTn3270Host(const std::string& address)
{
    bool v6 = address.find(':') != std::string::npos;
    m_listen = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return;
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Zeroed, so the port stays 0 and bind picks a free one; getsockname below reads back which.
    sockaddr_storage ss{};
    socklen_t len;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
        len = sizeof *a;
    }
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(m_listen, 4) != 0) {
        ::close(m_listen);
        // Makes Listening() false and keeps the destructor from closing the descriptor a second
        // time.
        m_listen = -1;
        return;
    }
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&ss), &len);
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

FakeTn3270Host::~FakeTn3270Host()
{
    // Lets a script waiting in a Hold step leave its loop, so that the join below can return.
    m_bReleased = true;
    // The shutdowns wake a thread blocked in poll or recv. Closing waits until after the join,
    // since a descriptor closed earlier could be reused by another socket while the thread still
    // works with its number.
    if (m_conn >= 0)
        ::shutdown(m_conn, SHUT_RDWR);
    if (m_listen >= 0)
        ::shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_conn >= 0)
        ::close(m_conn);
    if (m_listen >= 0)
        ::close(m_listen);
}

FakeTn3270Host& FakeTn3270Host::Send(const Bytes& bytes)
{
    m_steps.push_back({Step::SendBytes, bytes});
    return *this;
}

FakeTn3270Host& FakeTn3270Host::Expect(const Bytes& bytes)
{
    m_steps.push_back({Step::ExpectBytes, bytes});
    return *this;
}

FakeTn3270Host& FakeTn3270Host::ExpectRecord(const Bytes& record)
{
    m_steps.push_back({Step::ExpectOneRecord, record});
    return *this;
}

FakeTn3270Host& FakeTn3270Host::ReadRecords(int count)
{
    m_steps.push_back({Step::ReadSomeRecords, {}, count});
    return *this;
}

FakeTn3270Host& FakeTn3270Host::Hold()
{
    m_steps.push_back({Step::HoldHere, {}});
    return *this;
}

FakeTn3270Host& FakeTn3270Host::Close()
{
    m_steps.push_back({Step::CloseConnection, {}});
    return *this;
}

// The action runs on the script's thread when its step is reached, not when it is queued. Lambdas
// therefore copy their arguments, and read members such as m_fieldSize at that later time.
FakeTn3270Host& FakeTn3270Host::Do(std::function<bool()> action)
{
    m_steps.push_back({Step::Action, {}, 0, std::move(action)});
    return *this;
}

FakeTn3270Host& FakeTn3270Host::ExpectSilence(int ms)
{
    return Do([this, ms] {
        pollfd p = {m_conn, POLLIN, 0};
        // Bytes a buffered read already took from the socket count as sent too, as poll would not
        // see them. A client that closes also makes poll return at once, so that fails the step as
        // well.
        if (m_inAt == m_in.size() && ::poll(&p, 1, ms) == 0)
            return true;
        Fail("the client sent bytes during a silence");
        return false;
    });
}

void FakeTn3270Host::SmallReceiveBuffer()
{
    int size = 1; // raised to the system's minimum; the accepted socket inherits it
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// Run reads m_steps without a lock, so no step may be added from here on.
void FakeTn3270Host::Start() { m_thread = std::thread(&FakeTn3270Host::Run, this); }

// One flag, not a count: a Release that comes before its Hold is reached lets that Hold pass at
// once, but two of them in advance count as one.
void FakeTn3270Host::Release() { m_bReleased = true; }

void FakeTn3270Host::Fail(const std::string& why)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The first message wins, so the cause nearest the fault is not overwritten by the more
    // general ones reported after it.
    if (m_error.empty())
        m_error = why;
}

bool FakeTn3270Host::Finish(std::string* error, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_bDone && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Called before the lock below is taken, because Fail locks the same non-recursive mutex
    // itself.
    if (!m_bDone)
        Fail("script did not finish");
    std::lock_guard<std::mutex> lock(m_lock);
    if (error)
        *error = m_error;
    return m_error.empty();
}

std::vector<Bytes> FakeTn3270Host::Records() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_records;
}

std::vector<std::chrono::steady_clock::time_point> FakeTn3270Host::RecordTimes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_recordTimes;
}

void FakeTn3270Host::Run()
{
    pollfd p = {m_listen, POLLIN, 0};
    if (::poll(&p, 1, m_timeoutMs) <= 0 || (m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC)) < 0) {
        Fail("no connection");
        // Set on this early exit too, since Finish watches only this flag and would otherwise wait
        // out its whole timeout.
        m_bDone = true;
        return;
    }
    // Without Nagle's delay the single bytes of a split send are not gathered into larger segments
    // while an acknowledgement is outstanding.
    int one = 1;
    ::setsockopt(m_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (std::size_t i = 0; i < m_steps.size(); ++i)
        if (!RunStep(m_steps[i])) {
            Fail("step " + std::to_string(i) + ": " + m_error);
            break;
        }
    m_bDone = true;
}

// Sends all in one call, or byte by byte with a short pause when sends are split. A short count
// from send is taken as a failure, and MSG_NOSIGNAL turns a vanished client into an error return
// instead of a SIGPIPE that would end the test. A length of zero sends nothing and succeeds.
bool FakeTn3270Host::WriteAll(const std::uint8_t* data, std::size_t length)
{
    std::size_t step = m_bSplit ? 1 : length;
    for (std::size_t at = 0; at < length; at += step) {
        std::size_t n = std::min(step, length - at);
        if (::send(m_conn, data + at, n, MSG_NOSIGNAL) != ssize_t(n))
            return false;
        if (m_bSplit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool FakeTn3270Host::ReadByte(std::uint8_t& b)
{
    // The socket is read only once the buffer is used up. The timeout applies to each such wait,
    // not to a whole record.
    if (m_inAt == m_in.size()) {
        pollfd p = {m_conn, POLLIN, 0};
        if (::poll(&p, 1, m_timeoutMs) <= 0)
            return false;
        // With a buffer of one byte, whatever the client sent beyond it stays in the socket.
        m_in.resize(m_bBuffered ? 64 * 1024 : 1);
        const ssize_t got = ::recv(m_conn, m_in.data(), m_in.size(), 0);
        // An error or an end of connection leaves the buffer empty, which the check below reports
        // as a failure.
        m_in.resize(got > 0 ? std::size_t(got) : 0);
        m_inAt = 0;
        if (m_in.empty())
            return false;
    }
    b = m_in[m_inAt++];
    return true;
}

// Undoes the IAC doubling: FF FF 40 FF EF gives the record FF 40. On failure the record keeps what
// arrived so far, which the callers put in their messages.
bool FakeTn3270Host::ReadRecord(Bytes& record)
{
    record.clear();
    std::uint8_t b;
    while (ReadByte(b)) {
        if (b != IAC) {
            record.push_back(b);
            continue;
        }
        if (!ReadByte(b))
            return false;
        if (b == EOR)
            return true;
        if (b != IAC) // a telnet command inside a record
            return false;
        record.push_back(IAC);
    }
    return false;
}

bool FakeTn3270Host::RunStep(const Step& step)
{
    switch (step.kind) {
    case Step::SendBytes:
        return WriteAll(step.bytes.data(), step.bytes.size());
    case Step::ExpectBytes: {
        Bytes got;
        std::uint8_t b;
        // Reads no more bytes than expected, so anything the client sent after them is left for
        // the next step.
        while (got.size() < step.bytes.size() && ReadByte(b))
            got.push_back(b);
        if (got == step.bytes)
            return true;
        Fail("expected " + HexOf(step.bytes) + "got " + HexOf(got));
        return false;
    }
    case Step::ExpectOneRecord: {
        Bytes record;
        bool ok = ReadRecord(record);
        {
            // The record is kept even when it is wrong or incomplete, together with its time, so
            // that both lists keep the same length and order.
            std::lock_guard<std::mutex> lock(m_lock);
            m_records.push_back(record);
            m_recordTimes.push_back(std::chrono::steady_clock::now());
        }
        if (ok && record == step.bytes)
            return true;
        Fail("expected record " + HexOf(step.bytes) + "got " + HexOf(record) + (ok ? "" : "(incomplete)"));
        return false;
    }
    case Step::ReadSomeRecords:
        for (int i = 0; i < step.count; ++i) {
            Bytes record;
            if (!ReadRecord(record)) {
                Fail("record " + std::to_string(i) + " incomplete");
                return false;
            }
            // Locked only after the record is read; otherwise Records() would block for as long as
            // the client stays quiet.
            std::lock_guard<std::mutex> lock(m_lock);
            m_records.push_back(record);
            m_recordTimes.push_back(std::chrono::steady_clock::now());
        }
        return true;
    case Step::HoldHere:
        while (!m_bReleased)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Cleared so that the next Hold needs a Release of its own.
        m_bReleased = false;
        return true;
    // Only shuts the connection down; the descriptor stays valid until the destructor closes it.
    case Step::CloseConnection:
        ::shutdown(m_conn, SHUT_RDWR);
        return true;
    case Step::Action:
        return step.action();
    }
    return false;
}

// The caller owns the returned socket and has to close it.
int ListenOnLoopback(int backlog, std::uint16_t& port)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) || ::listen(s, backlog) ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len)) {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    port = ntohs(a.sin_port);
    return s;
}

namespace {

constexpr std::uint8_t kWsf = 0xF3, kAidEnter = 0x7D, kAidSf = 0x88, kSba = 0x11, kDdm = 0x95, kSummary = 0x80;
constexpr std::size_t kReadModifiedHeader = 3, kGetOverhead = 17, kDataHeader = 17;
// 67,108,864 bytes; GetBlocks fails a data reply that would take the upload past this, so a client
// that never ends its file cannot fill the memory.
constexpr std::size_t kMaxUpload = std::size_t(64) << 20;
// Compared with the whole reply. The length 00 09 counts everything after the leading 88.
const Bytes kEof = {0x88, 0x00, 0x09, 0xD0, 0x46, 0x08, 0x69, 0x04, 0x22, 0x00};

// High byte first. Bits above the sixteenth are dropped, so lengths must stay below 65,536.
void Put16(Bytes& out, std::size_t value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

std::size_t Get16(const std::uint8_t* p) { return std::size_t(p[0]) << 8 | p[1]; }

Bytes OpenField(bool message)
{
    Bytes f = {0xD0, 0x00, 0x12, 0x01, 0x06, 0x01, 0x01, 0x0A, 0x0A};
    f.resize(24, 0x00);
    f.insert(f.end(), {0x03, 0x09});
    // Both names have seven characters, the blank after MSG included, so the field has the same
    // length of 33 bytes either way.
    const std::string name = message ? "FT:MSG " : "FT:DATA";
    f.insert(f.end(), name.begin(), name.end());
    return f;
}

Bytes InsertField(const std::uint8_t* data, std::size_t size)
{
    Bytes f = {0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61};
    // The count covers C0 80 61, its own two bytes and the data: 4 bytes of data give 00 09.
    Put16(f, size + 5);
    f.insert(f.end(), data, data + size);
    return f;
}

Bytes InsertAck(std::uint32_t record)
{
    Bytes r = {kAidSf, 0x00, 0x0B, 0xD0, 0x47, 0x05, 0x63, 0x06};
    Put32(r, record);
    return r;
}

// The modified fields' text of a Read Modified: each SBA and its address skipped.
std::string TypedText(const Bytes& record)
{
    Bytes text;
    for (std::size_t i = kReadModifiedHeader; i < record.size(); ++i) {
        if (record[i] == kSba) {
            // Steps over the two address bytes while the loop's increment passes the order itself.
            // Text from several fields is joined without a gap: "AB" in one and "CD" in the next
            // read as "ABCD".
            i += 2;
            continue;
        }
        text.push_back(record[i]);
    }
    return AsciiOf(text);
}

} // namespace

// Takes the bare record, doubles each FF in it and adds IAC EOR. The Send step does neither, so
// its bytes must already be complete.
bool FakeTn3270Host::SendRecord(const Bytes& record)
{
    Bytes out;
    for (std::uint8_t b : record) {
        out.push_back(b);
        if (b == IAC)
            out.push_back(IAC);
    }
    out.insert(out.end(), {IAC, EOR});
    return WriteAll(out.data(), out.size());
}

bool FakeTn3270Host::SendDft(const Bytes& field)
{
    Bytes record = {kWsf};
    // The length counts its own two bytes but not the leading F3: the field D0 41 12 goes out as
    // F3 00 05 D0 41 12.
    Put16(record, field.size() + 2);
    record.insert(record.end(), field.begin(), field.end());
    return SendRecord(record);
}

bool FakeTn3270Host::ExpectReply(const Bytes& reply, const char* what)
{
    Bytes record;
    const bool whole = ReadRecord(record);
    if (whole && record == reply)
        return true;
    // Only the message is cut to 24 bytes, to stay readable when a large block arrives; the
    // comparison above covers the whole record.
    const std::size_t shown = std::min<std::size_t>(record.size(), 24);
    Fail(std::string(what) + ": expected " + HexOf(reply) + "got " + HexOf(Bytes(record.begin(), record.begin() + shown)) +
         (whole ? "" : "(incomplete)"));
    return false;
}

FakeTn3270Host& FakeTn3270Host::ExpectTransferCommand(const std::string& command)
{
    return Do([this, command] {
        Bytes record;
        // The size is checked before the first byte is read, as a client may send an empty record.
        if (!ReadRecord(record) || record.size() < kReadModifiedHeader || record[0] != kAidEnter) {
            Fail("no Enter with the transfer command: " + HexOf(record));
            return false;
        }
        const std::string typed = TypedText(record);
        if (typed == command)
            return true;
        Fail("typed \"" + typed + "\", expected \"" + command + "\"");
        return false;
    });
}

bool FakeTn3270Host::ReadQueryReply()
{
    Bytes record;
    if (!ReadRecord(record) || record.empty() || record[0] != kAidSf) {
        Fail("no query reply");
        return false;
    }
    bool listed = false;
    m_fieldSize = 0;
    // Walks the structured fields behind the first byte. Each starts with a two-byte length that
    // includes itself, and has its code in the fourth byte.
    for (std::size_t at = 1; at + 4 <= record.size();) {
        const std::size_t length = Get16(&record[at]);
        // A length below 4 could not hold the code, and a zero would keep the loop on the same
        // field for ever; one past the end of the record would read outside it.
        if (length < 4 || at + length > record.size())
            break;
        const std::uint8_t qcode = record[at + 3];
        if (qcode == kSummary)
            listed = std::find(record.begin() + at + 4, record.begin() + at + length, kDdm) != record.begin() + at + length;
        // For a field that starts 00 0C 81 95 00 00 09 C4, the size is 09C4, or 2500.
        if (qcode == kDdm && length >= 8)
            m_fieldSize = Get16(&record[at + 6]); // the limit in, after two flag bytes
        at += length;
    }
    // A size above the overhead guarantees blocks of at least one byte, so the subtraction in
    // DftInsert and GetBlocks cannot wrap.
    if (listed && m_fieldSize > kGetOverhead)
        return true;
    Fail("the query reply does not offer DDM");
    return false;
}

// Has to be queued before HostDownload or HostUpload, which do not query by themselves: until it
// has run m_fieldSize is 0.
FakeTn3270Host& FakeTn3270Host::QueryTransferSize()
{
    return Do([this] { return SendRecord(Raw({kWsf, 0x00, 0x05, 0x01, 0xFF, 0x02})) && ReadQueryReply(); });
}

FakeTn3270Host& FakeTn3270Host::DftOpen(bool message)
{
    return Do([this, message] {
        // Numbering starts again with each Open, so the closing message counts its Insert from 1
        // whatever the transfer before it reached.
        m_record = 1;
        return SendDft(OpenField(message)) && ExpectReply(Raw({kAidSf, 0x00, 0x05, 0xD0, 0x00, 0x09}), "Open");
    });
}

// A refused block must be answered with the abort reply and leaves the record number as it is; an
// accepted one must be acknowledged with the current number, which then moves on.
bool FakeTn3270Host::InsertBlock(const std::uint8_t* data, std::size_t size, bool refused)
{
    if (!SendDft(InsertField(data, size)))
        return false;
    if (refused)
        return ExpectReply(Raw({kAidSf, 0x00, 0x09, 0xD0, 0x47, 0x08, 0x69, 0x04, 0x00, 0x00}), "Insert abort");
    return ExpectReply(InsertAck(m_record++), "Insert");
}

FakeTn3270Host& FakeTn3270Host::DftInsert(const Bytes& data)
{
    return Do([this, data] {
        // With a size of 2500 a block is 2483 bytes, so 5000 bytes go out as 2483, 2483 and 34.
        // Empty data sends no Insert at all.
        const std::size_t block = m_fieldSize - kGetOverhead;
        for (std::size_t at = 0; at < data.size(); at += block)
            if (!InsertBlock(data.data() + at, std::min(block, data.size() - at), false))
                return false;
        return true;
    });
}

FakeTn3270Host& FakeTn3270Host::DftInsertRefused(const Bytes& data)
{
    return Do([this, data] { return InsertBlock(data.data(), data.size(), true); });
}

// Each data reply: 88, n + 16, D0 46 05 63 06, the record number, C0 80 61, n + 5, the data.
bool FakeTn3270Host::GetBlocks()
{
    const std::size_t limit = m_fieldSize - kGetOverhead;
    // A block below the limit must be the last, and the end of file is accepted only after one.
    // With a limit of 2483, a file of 4966 bytes therefore has to arrive as 2483, 2483 and an
    // empty block, and an empty file as one empty block.
    bool shortBlock = false;
    for (;;) {
        if (!SendDft(Raw({0xD0, 0x46, 0x11, 0x01, 0x04, 0x00, 0x80})))
            return false;
        Bytes r;
        if (!ReadRecord(r)) {
            Fail("no Get reply");
            return false;
        }
        if (r == kEof) {
            if (!shortBlock)
                Fail("end of file after a full block");
            return shortBlock;
        }
        // Builds the header that a reply of this size ought to have, and compares all 17 bytes at
        // once. For 2483 bytes of data the two lengths are 2499 (09 C3) and 2488 (09 B8).
        Bytes header = {kAidSf, 0, 0, 0xD0, 0x46, 0x05, 0x63, 0x06};
        Put32(header, m_record++);
        header.insert(header.end(), {0xC0, 0x80, 0x61, 0, 0});
        const std::size_t n = r.size() >= kDataHeader ? r.size() - kDataHeader : 0;
        header[1] = std::uint8_t((n + 16) >> 8);
        header[2] = std::uint8_t(n + 16);
        header[15] = std::uint8_t((n + 5) >> 8);
        header[16] = std::uint8_t(n + 5);
        // The size test comes first because std::equal reads 17 bytes of the reply. Data after a
        // short block fails here too.
        if (r.size() < kDataHeader || !std::equal(header.begin(), header.end(), r.begin()) || n > limit || shortBlock ||
            m_uploaded.size() + n > kMaxUpload) {
            Fail("bad data reply " + HexOf(Bytes(r.begin(), r.begin() + std::min<std::size_t>(r.size(), kDataHeader))));
            return false;
        }
        shortBlock = n < limit;
        std::lock_guard<std::mutex> lock(m_lock);
        m_uploaded.insert(m_uploaded.end(), r.begin() + kDataHeader, r.end());
    }
}

FakeTn3270Host& FakeTn3270Host::DftGetAll()
{
    return Do([this] { return GetBlocks(); });
}

FakeTn3270Host& FakeTn3270Host::DftClose()
{
    return Do([this] {
        return SendDft(Raw({0xD0, 0x41, 0x12})) && ExpectReply(Raw({kAidSf, 0x00, 0x05, 0xD0, 0x41, 0x09}), "Close");
    });
}

FakeTn3270Host& FakeTn3270Host::HostMessage(const std::string& text)
{
    // Queues three steps. The text goes out in ASCII as given, in a single Insert whatever the
    // field size, so it has to be short.
    DftOpen(true);
    Do([this, text] { return InsertBlock(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false); });
    return DftClose();
}

FakeTn3270Host& FakeTn3270Host::HostDownload(const Bytes& data)
{
    DftOpen().DftInsert(data).DftClose();
    return HostMessage("TRANS03 File transfer complete$");
}

FakeTn3270Host& FakeTn3270Host::HostUpload()
{
    DftOpen().DftGetAll().DftClose();
    return HostMessage("TRANS03 File transfer complete$");
}

// Returns a copy. Nothing clears the data between transfers, so a second upload on the same host
// is appended to the first.
Bytes FakeTn3270Host::Uploaded() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_uploaded;
}

// Only queues steps. Expect compares bytes, so the client must give its four last answers in the
// order of the four requests.
void PlainNegotiation(FakeTn3270Host& host, const std::string& terminalType)
{
    host.Send(Raw({IAC, DO, 24}))
        .Expect(Raw({IAC, WILL, 24}))
        .Send(Sub(Raw({24, 1})))
        .Expect(Sub(Cat(Raw({24, 0}), Ascii(terminalType))))
        .Send(Raw({IAC, DO, 25, IAC, WILL, 25, IAC, DO, 0, IAC, WILL, 0}))
        .Expect(Raw({IAC, WILL, 25, IAC, DO, 25, IAC, WILL, 0, IAC, DO, 0}));
}

namespace {

// The request is passed in ready made, as it is the one part in which the plain and the associate
// negotiation differ. The device type and LU name the host sends back are its own choice and need
// not match what the client asked for.
void Tn3270eNegotiationAfterRequest(FakeTn3270Host& host, const Bytes& request, const std::string& deviceType,
                                    const std::string& luName, const Bytes& requested, const Bytes& agreed)
{
    host.Send(Raw({IAC, DO, 40}))
        .Expect(Raw({IAC, WILL, 40}))
        .Send(Sub(Raw({40, 8, 2})))
        .Expect(Sub(Cat(Raw({40, 2, 7}), request)))
        .Send(Sub(Cat(Cat(Raw({40, 2, 4}), Ascii(deviceType)), Cat(Raw({1}), Ascii(luName)))))
        .Expect(Sub(Cat(Raw({40, 3, 7}), requested)))
        .Send(Sub(Cat(Raw({40, 3, 4}), agreed)));
}

} // namespace

void Tn3270eNegotiation(FakeTn3270Host& host, const std::string& deviceType, const std::string& luName,
                        const Bytes& requested, const Bytes& agreed)
{
    Tn3270eNegotiationAfterRequest(host, Ascii(deviceType), deviceType, luName, requested, agreed);
}

void Tn3270eAssociateNegotiation(FakeTn3270Host& host, const std::string& deviceType, const std::string& displayLu,
                                 const std::string& luName, const Bytes& requested, const Bytes& agreed)
{
    const Bytes request = Cat(Cat(Ascii(deviceType), Raw({0})), Ascii(displayLu)); // 00: ASSOCIATE
    Tn3270eNegotiationAfterRequest(host, request, deviceType, luName, requested, agreed);
}

Bytes Lu2Bind()
{
    // Bytes not set below stay zero.
    Bytes b(28, 0);
    b[0] = 0x31;
    // In the two size bytes the high digit is multiplied by two to the power of the low one: 87 is
    // 8 x 128 = 1024, and 85 is 8 x 32 = 256.
    b[5] = 0x80;
    b[10] = 0x87;
    b[11] = 0x85;
    b[14] = 0x02;
    b[20] = 24;
    b[21] = 80;
    b[22] = 32;
    b[23] = 80;
    return b;
}

Bytes LogonScreen(const std::string& title)
{
    // Erase/Write, WCC reset + restore; SBA 0, SF protected, title; SBA row 1, SF unprotected, IC
    Bytes s = Raw({0xF5, 0xC3, 0x11, 0x40, 0x40, 0x1D, 0x60});
    s = Cat(s, Ebcdic(title));
    // Address 80 is 1 x 64 + 16, coded as C1 50. The title starts at 1, so more than 79 characters
    // would run into this field. IAC EOR is not included; a Send step needs it added.
    s = Cat(s, Raw({0x11, 0xC1, 0x50, 0x1D, 0x40, 0x13}));
    return s;
}

} // namespace fakehost
