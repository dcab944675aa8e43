// A fake TN3270 host serving one connection, for end-to-end tests:
//   fake_tn3270_host [--tn3270e] [--split]
// prints "PORT <n>", negotiates, sends a logon screen, waits for one record from the
// client, answers with a second screen and closes.
#include "fake_tn3270_host.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace fakehost;

int main(int argc, char** argv)
{
    bool tn3270e = false, split = false;
    for (int i = 1; i < argc; ++i) {
        tn3270e |= std::strcmp(argv[i], "--tn3270e") == 0;
        split |= std::strcmp(argv[i], "--split") == 0;
    }
    FakeTn3270Host host;
    if (!host.Listening())
        return 1;
    host.SplitSends(split);
    Bytes header, trailer = Raw({0xFF, 0xEF});
    if (tn3270e) {
        Tn3270eNegotiation(host, "IBM-3278-2-E", "FAKELU01", Raw({0, 1, 3, 4}), Raw({0}));
        header = Raw({0, 0, 0, 0, 0});
    } else {
        PlainNegotiation(host, "IBM-3278-2");
    }
    auto record = [&](const Bytes& body) {
        Bytes r = header;
        r.insert(r.end(), body.begin(), body.end());
        r.insert(r.end(), trailer.begin(), trailer.end());
        return r;
    };
    host.Send(record(LogonScreen("FAKE HOST LOGON"))).ReadRecords(1).Send(record(LogonScreen("WELCOME"))).Close();
    std::printf("PORT %u\n", unsigned(host.Port()));
    std::fflush(stdout);
    host.Start();
    std::string error;
    bool ok = host.Finish(&error, 20000);
    if (!ok)
        std::fprintf(stderr, "fake host: %s\n", error.c_str());
    return ok ? 0 : 1;
}
