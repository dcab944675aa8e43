// The host of the new-session system test: a TN3270E session with responses that the test
// probes while the emulator's dialogs are open:
//   wizard_session_host
// prints "PORT <n>", negotiates, sends a screen of "A[]¢B" in CCSID 500 with a definite
// response asked for, then for each "probe" line on its standard input sends Read Buffer
// (again asking for a response) and prints "PROBE <k>" and the start of the two records
// the client answered with, "REC <hex>" each. "end" or the end of its input stops it.
#include "fake_tn3270_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace fakehost;

namespace {

constexpr int kProbes = 8;
constexpr std::size_t kShownBytes = 16; // header, AID, cursor and the screen's first field

Bytes Record(int seq, const Bytes& body)
{
    Bytes r = Raw({0x00, 0x00, 0x02, (seq >> 8) & 0xFF, seq & 0xFF}); // 3270-DATA, ALWAYS-RESPONSE
    r.insert(r.end(), body.begin(), body.end());
    r.insert(r.end(), {0xFF, 0xEF});
    return r;
}

bool WaitForRecords(const FakeTn3270Host& host, std::size_t count)
{
    for (int i = 0; i < 1000; ++i) {
        if (host.Records().size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int main()
{
    FakeTn3270Host host;
    if (!host.Listening())
        return 1;
    Tn3270eNegotiation(host, "IBM-3278-2-E", "WIZLU001", Raw({0, 1, 2, 3, 4}), Raw({2}));
    // Erase/Write, SBA 0, SF, "A[]¢B" in CCSID 500
    host.Send(Record(1, Raw({0xF5, 0xC3, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC1, 0x4A, 0x5A, 0xB0, 0xC2}))).ReadRecords(1);
    for (int seq = 2; seq < 2 + kProbes; ++seq)
        host.Hold().Send(Record(seq, Raw({0xF2}))).ReadRecords(2);
    host.Hold().Close();
    std::printf("PORT %u\n", unsigned(host.Port()));
    std::fflush(stdout);
    host.Start();

    std::size_t expected = 1;
    char line[64];
    for (int probe = 1; probe <= kProbes && std::fgets(line, sizeof line, stdin); ++probe) {
        if (std::strncmp(line, "probe", 5) != 0)
            break;
        host.Release();
        expected += 2;
        const bool answered = WaitForRecords(host, expected);
        const auto records = host.Records();
        std::printf("PROBE %d %s\n", probe, answered ? "answered" : "unanswered");
        for (std::size_t i = expected - 2; i < records.size(); ++i)
            std::printf("REC %s\n", HexOf(Bytes(records[i].begin(), records[i].begin() + std::min<std::size_t>(records[i].size(), kShownBytes))).c_str());
        std::fflush(stdout);
    }
    return 0;
}
