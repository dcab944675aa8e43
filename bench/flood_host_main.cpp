// The host of the end-to-end flood benchmark: flood_host prints "PORT <n>", accepts one
// plain TN3270 connection and then obeys lines on its standard input:
//   flood N   sends N full 24 x 80 screens (about 2.9 KB, 40 fields with extended colour)
//             and a Read Partition Query; prints "FLOOD <N> <seconds to the query reply> <bytes a screen>"
//   key       floods screens until the emulator sends Enter, then reads the line "press <ns>"
//             (CLOCK_REALTIME just before the key was pressed) and prints "KEY <ms from then
//             to the Enter record>"; sends the screen "LAST SCREEN" and a query, and prints
//             "LAST" at the reply
//   again     sends one flood screen, then after 300 ms the last screen again and a query;
//             prints "AGAIN" at the reply (the window then shows the last screen painted calmly)
//   quit      ends
#include "fake_tn3270_host.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

using namespace fakehost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint8_t IAC = 0xFF, EOR = 0xEF, SB = 0xFA, SE = 0xF0, WILL = 0xFB, DO = 0xFD;

const std::uint8_t kCodes[64] = {
    0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F};

void Append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

// One record on the wire: 0xFF doubled, then IAC EOR.
Bytes Record(const Bytes& body)
{
    Bytes out;
    out.reserve(body.size() + 2);
    for (std::uint8_t b : body) {
        out.push_back(b);
        if (b == IAC)
            out.push_back(IAC);
    }
    out.insert(out.end(), {IAC, EOR});
    return out;
}

// Erase/Write of 40 fields: SBA, SFE (field attribute, colour), then text up to the next one.
Bytes Screen(int number, const std::string& title = "")
{
    Bytes s = {0xF5, 0xC3};
    for (int f = 0; f < 40; ++f) {
        const int at = f * 48;
        s.insert(s.end(), {0x11, kCodes[(at >> 6) & 0x3F], kCodes[at & 0x3F], 0x29, 0x02, 0xC0,
                           std::uint8_t(f % 3 ? 0x60 : 0x40), 0x42, std::uint8_t(0xF1 + f % 7)});
        std::string text = title.empty() ? "SCREEN " + std::to_string(number) + " FIELD " + std::to_string(f) : title;
        text.resize(47 + 20, '.');
        Append(s, Ebcdic(text.substr(0, f % 2 ? 57 : 67)));
    }
    s.insert(s.end(), {0x11, 0x40, 0x40, 0x13});
    return Record(s);
}

// Write Structured Field, Read Partition Query (partition 0xFF).
const Bytes kQuery = Record({0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02});

class Host {
public:
    bool Listen()
    {
        std::uint16_t port = 0;
        m_listen = ListenOnLoopback(1, port);
        if (m_listen < 0)
            return false;
        std::printf("PORT %u\n", unsigned(port));
        std::fflush(stdout);
        m_socket = ::accept(m_listen, nullptr, nullptr);
        if (m_socket < 0)
            return false;
        Send({IAC, DO, 24, IAC, SB, 24, 1, IAC, SE, IAC, DO, 25, IAC, WILL, 25, IAC, DO, 0, IAC, WILL, 0});
        m_reader = std::thread([this] { Read(); });
        return true;
    }
    ~Host()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_reader.joinable())
            m_reader.join();
        ::close(m_socket);
        ::close(m_listen);
    }
    void Send(const Bytes& b)
    {
        for (std::size_t at = 0; at < b.size();) {
            ssize_t n = ::send(m_socket, b.data() + at, b.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += std::size_t(n);
        }
    }
    // Waits for a record whose first byte is `aid`; false after 30 s.
    bool WaitFor(std::uint8_t aid, Clock::time_point* at = nullptr)
    {
        std::unique_lock l(m_lock);
        bool ok = m_cv.wait_for(l, std::chrono::seconds(30), [&] { return m_aids.count(aid) != 0; });
        if (ok && at)
            *at = m_aids[aid];
        m_aids.erase(aid);
        return ok;
    }
    bool Seen(std::uint8_t aid)
    {
        std::lock_guard l(m_lock);
        return m_aids.count(aid) != 0;
    }

private:
    void Read()
    {
        std::uint8_t buf[4096];
        Bytes record;
        bool iac = false, sub = false;
        for (;;) {
            ssize_t n = ::recv(m_socket, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i) {
                const std::uint8_t b = buf[i];
                if (iac) {
                    iac = false;
                    if (b == IAC && !sub)
                        record.push_back(b);
                    else if (b == EOR)
                        Record(record);
                    else if (b == SB)
                        sub = true;
                    else if (b == SE)
                        sub = false;
                    else if (b >= WILL)
                        m_skip = 1;
                    continue;
                }
                if (m_skip) {
                    m_skip = 0;
                    continue;
                }
                if (b == IAC)
                    iac = true;
                else if (!sub)
                    record.push_back(b);
            }
        }
    }
    void Record(Bytes& record)
    {
        if (!record.empty()) {
            std::lock_guard l(m_lock);
            m_aids.emplace(record[0], Clock::now());
            m_cv.notify_all();
        }
        record.clear();
    }

    int m_listen = -1, m_socket = -1;
    int m_skip = 0;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::map<std::uint8_t, Clock::time_point> m_aids;
};

double Seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }

// The screen "LAST SCREEN" and a query; true at the query reply.
bool SendLast(Host& host)
{
    Bytes last = Screen(0, "LAST SCREEN");
    Append(last, kQuery);
    host.Send(last);
    return host.WaitFor(0x88);
}

} // namespace

int main()
{
    Host host;
    if (!host.Listen())
        return 1;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("flood ", 0) == 0) {
            const int count = std::stoi(line.substr(6));
            Bytes all;
            for (int i = 0; i < count; ++i)
                Append(all, Screen(i));
            Append(all, kQuery);
            const auto t0 = Clock::now();
            host.Send(all);
            Clock::time_point reply;
            if (!host.WaitFor(0x88, &reply))
                return 1;
            std::printf("FLOOD %d %.4f %zu\n", count, Seconds(reply - t0), all.size() / (count ? count : 1));
        } else if (line == "key") {
            const auto t0 = Clock::now();
            Clock::time_point enter;
            for (int i = 0; !host.Seen(0x7D) && Clock::now() - t0 < std::chrono::seconds(10); ++i)
                host.Send(Screen(i));
            if (!host.WaitFor(0x7D, &enter) || !std::getline(std::cin, line) || line.rfind("press ", 0) != 0)
                return 1;
            const auto enterWall = std::chrono::system_clock::now() - (Clock::now() - enter);
            const auto pressed = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::nanoseconds(std::stoll(line.substr(6)))));
            std::printf("KEY %.2f\n", Seconds(enterWall - pressed) * 1000);
            if (!SendLast(host))
                return 1;
            std::printf("LAST\n");
        } else if (line == "again") {
            host.Send(Screen(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!SendLast(host))
                return 1;
            std::printf("AGAIN\n");
        } else if (line == "quit") {
            break;
        }
        std::fflush(stdout);
    }
    return 0;
}
