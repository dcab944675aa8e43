// A fake TN3270 host for the clipboard and hot-spot test of the emulator:
//   fake_clipboard_host
// prints "PORT <n>", negotiates plain TN3270 and shows six numbered screens ("CLIPBOARD
// TEST 1" to "6"): protected "ABC" over "DEF", two input fields, a protected "PROTECTED"
// and "PF3 Exit"; screens 4 to 6 also show "LOGON" and "PF1=Help". It expects, in order:
// Enter with two pasted lines in the two fields, Enter with nothing pasted (cursor in the
// protected text), Enter with "XYZ" in the first field, Enter with "LOGON" typed into it,
// PF1 and PF3.
#include "logon_screens.h"

#include <cstdio>
#include <string>

using namespace fakehost;

namespace {

constexpr std::uint32_t kFirstField = 409;  // field attribute; data from 410
constexpr std::uint32_t kSecondField = 489; // field attribute; data from 490
constexpr std::uint32_t kProtectedText = 645;
constexpr std::uint32_t kLogonText = 1520;  // field attribute; "LOGON" from column 2 of row 20
constexpr std::uint32_t kHelpText = 1600;   // field attribute; "PF1=Help" from column 2 of row 21

Bytes Addr(std::uint32_t address)
{
    const Bytes sba = Sba(address);
    return Bytes(sba.begin() + 1, sba.end());
}

Bytes Screen(int number, std::uint32_t cursor)
{
    const Bytes hotSpots =
        number >= 4 ? Cat({Sba(kLogonText), Sf(0x60), Ebcdic("LOGON"), Sba(kHelpText), Sf(0x60), Ebcdic("PF1=Help")})
                    : Bytes{};
    return Cat({Raw({0xF5, 0xC3}), Sba(0), Sf(0x60), Ebcdic("CLIPBOARD TEST " + std::to_string(number)), Sba(169),
                Sf(0x60), Ebcdic("ABC"), Sba(249), Sf(0x60), Ebcdic("DEF"), Sba(kFirstField), Sf(0x40),
                Sba(kFirstField + 21), Sf(0x60), Sba(kSecondField), Sf(0x40), Sba(kSecondField + 21), Sf(0x60),
                Sba(640), Sf(0x60), Ebcdic("PROTECTED"), hotSpots, Sba(1761), Sf(0x60), Ebcdic("PF3 Exit"), Sba(1770),
                Sf(0x60), Sba(cursor), Raw({0x13, 0xFF, 0xEF})});
}

} // namespace

int main()
{
    FakeTn3270Host host;
    if (!host.Listening())
        return 1;
    PlainNegotiation(host, "IBM-3278-2");
    const std::uint32_t first = kFirstField + 1, second = kSecondField + 1;
    const Bytes twoLines = Cat({Raw({0x7D}), Addr(first), Sba(first), Ebcdic("AB"), Sba(second), Ebcdic("CD")});
    const Bytes nothing = Cat({Raw({0x7D}), Addr(kProtectedText)});
    const Bytes printable = Cat({Raw({0x7D}), Addr(first), Sba(first), Ebcdic("XYZ")});
    const Bytes logon = Cat({Raw({0x7D}), Addr(first + 5), Sba(first), Ebcdic("LOGON")});
    const Bytes pf1 = Cat({Raw({0xF1}), Addr(first)});
    const Bytes pf3 = Cat({Raw({0xF3}), Addr(first)});
    host.Send(Screen(1, first)).ExpectRecord(twoLines);
    host.Send(Screen(2, kProtectedText)).ExpectRecord(nothing);
    host.Send(Screen(3, first)).ExpectRecord(printable);
    host.Send(Screen(4, first)).ExpectRecord(logon);
    host.Send(Screen(5, first)).ExpectRecord(pf1);
    host.Send(Screen(6, first)).ExpectRecord(pf3).Close();
    std::printf("PORT %u\n", unsigned(host.Port()));
    std::fflush(stdout);
    host.Start();
    std::string error;
    const bool ok = host.Finish(&error, 90000);
    if (!ok)
        std::fprintf(stderr, "fake clipboard host: %s\n", error.c_str());
    else
        std::printf("OK\n");
    return ok ? 0 : 1;
}
