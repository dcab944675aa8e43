#include "fake_tn3270_host.h"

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
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

Bytes Ebcdic(const std::string& text)
{
    static const std::uint8_t upper[26] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
                                           0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
                                           0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};
    Bytes out;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z')
            out.push_back(upper[c - 'A']);
        else if (c >= 'a' && c <= 'z')
            out.push_back(std::uint8_t(upper[c - 'a'] - 0x40));
        else if (c >= '0' && c <= '9')
            out.push_back(std::uint8_t(0xF0 + (c - '0')));
        else {
            static const std::string punct = " .,:-()/=!_><";
            static const std::uint8_t codes[] = {0x40, 0x4B, 0x6B, 0x7A, 0x60, 0x4D, 0x5D, 0x61, 0x7E, 0x5A, 0x6D, 0x6E, 0x4C};
            auto at = punct.find(c);
            out.push_back(at == std::string::npos ? 0x6F : codes[at]);
        }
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
        m_listen = -1;
        return;
    }
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&ss), &len);
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

FakeTn3270Host::~FakeTn3270Host()
{
    m_bReleased = true;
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

void FakeTn3270Host::SmallReceiveBuffer()
{
    int size = 1; // raised to the system's minimum; the accepted socket inherits it
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

void FakeTn3270Host::Start() { m_thread = std::thread(&FakeTn3270Host::Run, this); }

void FakeTn3270Host::Release() { m_bReleased = true; }

void FakeTn3270Host::Fail(const std::string& why)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_error.empty())
        m_error = why;
}

bool FakeTn3270Host::Finish(std::string* error, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_bDone && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
        m_bDone = true;
        return;
    }
    int one = 1;
    ::setsockopt(m_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (std::size_t i = 0; i < m_steps.size(); ++i)
        if (!RunStep(m_steps[i])) {
            Fail("step " + std::to_string(i) + ": " + m_error);
            break;
        }
    m_bDone = true;
}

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
    pollfd p = {m_conn, POLLIN, 0};
    if (::poll(&p, 1, m_timeoutMs) <= 0)
        return false;
    return ::recv(m_conn, &b, 1, 0) == 1;
}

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
            std::lock_guard<std::mutex> lock(m_lock);
            m_records.push_back(record);
            m_recordTimes.push_back(std::chrono::steady_clock::now());
        }
        return true;
    case Step::HoldHere:
        while (!m_bReleased)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_bReleased = false;
        return true;
    case Step::CloseConnection:
        ::shutdown(m_conn, SHUT_RDWR);
        return true;
    }
    return false;
}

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
    Bytes b(28, 0);
    b[0] = 0x31;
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
    s = Cat(s, Raw({0x11, 0xC1, 0x50, 0x1D, 0x40, 0x13}));
    return s;
}

} // namespace fakehost
