// A fake TN3270 host with a two-field logon screen, for the typing test of the emulator:
//   fake_logon_host USERID PASSWORD
// prints "PORT <n>", negotiates plain TN3270, sends the logon screen with the cursor in the
// user-id field, and expects the Enter record with both fields typed (user id, Tab,
// password); it answers with a welcome screen and expects PF3 with the cursor in its field.
#include "fake_tn3270_host.h"

#include <cstdio>
#include <string>

using namespace fakehost;

namespace {

constexpr int kUserField = 169;     // field attribute; data from 170
constexpr int kPasswordField = 249; // field attribute (non-display); data from 250
constexpr int kWelcomeField = 80;   // data from 81

Bytes Addr(int address)
{
    static const std::uint8_t codes[64] = {
        0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
        0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
        0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
        0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F};
    return Bytes{codes[(address >> 6) & 0x3F], codes[address & 0x3F]};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Sba(int address) { return Cat({Raw({0x11}), Addr(address)}); }
Bytes Sf(int attribute) { return Raw({0x1D, attribute}); }

Bytes Record(const Bytes& body) { return Cat({body, Raw({0xFF, 0xEF})}); }

Bytes LogonScreen()
{
    return Cat({Raw({0xF5, 0xC3}), Sba(0), Sf(0x60), Ebcdic("LOGON TO FAKE HOST"), Sba(160), Sf(0x60),
                Ebcdic("USERID"), Sba(kUserField), Sf(0x40), Sba(kUserField + 9), Sf(0x60), Sba(240), Sf(0x60),
                Ebcdic("PASSWORD"), Sba(kPasswordField), Sf(0x4C), Sba(kPasswordField + 9), Sf(0x60),
                Sba(kUserField + 1), Raw({0x13})});
}

Bytes WelcomeScreen()
{
    return Cat({Raw({0xF5, 0xC3}), Sba(0), Sf(0x60), Ebcdic("WELCOME"), Sba(kWelcomeField), Sf(0x40), Raw({0x13})});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s USERID PASSWORD\n", argv[0]);
        return 2;
    }
    const std::string user = argv[1], password = argv[2];
    FakeTn3270Host host;
    if (!host.Listening())
        return 1;
    PlainNegotiation(host, "IBM-3278-2");
    const int cursor = kPasswordField + 1 + static_cast<int>(password.size());
    const Bytes enter = Cat({Raw({0x7D}), Addr(cursor), Sba(kUserField + 1), Ebcdic(user), Sba(kPasswordField + 1),
                             Ebcdic(password)});
    const Bytes pf3 = Cat({Raw({0xF3}), Addr(kWelcomeField + 1)});
    host.Send(Record(LogonScreen())).ExpectRecord(enter).Send(Record(WelcomeScreen())).ExpectRecord(pf3).Close();
    std::printf("PORT %u\n", unsigned(host.Port()));
    std::fflush(stdout);
    host.Start();
    std::string error;
    bool ok = host.Finish(&error, 30000);
    if (!ok)
        std::fprintf(stderr, "fake logon host: %s\n", error.c_str());
    else
        std::printf("OK\n");
    return ok ? 0 : 1;
}
