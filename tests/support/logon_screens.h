// The two-field logon of the typing and trace tests: a user id field and a non-display
// password field, and the screen the host answers with.
#pragma once

#include "fake_tn3270_host.h"
#include "host/inbound_3270.h"

namespace fakehost {

inline constexpr std::uint32_t kUserField = 169;     // field attribute; data from 170
inline constexpr std::uint32_t kPasswordField = 249; // non-display field attribute; data from 250

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Sba(std::uint32_t address)
{
    std::uint8_t a[2];
    EncodeBufferAddress(a, address);
    return Raw({0x11, a[0], a[1]});
}

inline Bytes Sf(int attribute) { return Raw({0x1D, attribute}); }

inline Bytes TwoFieldLogonScreen()
{
    return Cat({Raw({0xF5, 0xC3}), Sba(0), Sf(0x60), Ebcdic("LOGON TO FAKE HOST"), Sba(160), Sf(0x60),
                Ebcdic("USERID"), Sba(kUserField), Sf(0x40), Sba(kUserField + 9), Sf(0x60), Sba(240), Sf(0x60),
                Ebcdic("PASSWORD"), Sba(kPasswordField), Sf(0x4C), Sba(kPasswordField + 9), Sf(0x60),
                Sba(kUserField + 1), Raw({0x13})});
}

inline Bytes WelcomeScreen() { return Cat({Raw({0xF5, 0xC3}), Sba(0), Sf(0x60), Ebcdic("WELCOME ALICE"), Raw({0x13})}); }

} // namespace fakehost
