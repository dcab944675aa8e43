/*
 * Turns an OsVersion into one line of text and fills such a record from uname. The platform
 * selects the naming rule; on Linux the kernel release travels in servicePack and is printed as
 * the build.
 */
#include "dialogs/about_text.h"

#include <cstdio>
#include <sys/utsname.h>

namespace {

std::string ServicePart(const OsVersion& os) { return os.servicePack.empty() ? "" : " with " + os.servicePack; }

std::string Dotted(const OsVersion& os) { return std::to_string(os.major) + "." + std::to_string(os.minor); }

std::string Windows95Name(unsigned minor)
{
    if (minor == 10)
        return " Windows 98 ";
    if (minor == 90)
        return " Windows Me ";
    return " Windows 95 ";
}

std::string WindowsNtName(const OsVersion& os)
{
    if (os.major == 5 && os.minor == 0)
        return " Windows 2000" + ServicePart(os);
    if (os.major == 5 && os.minor == 1)
        return " Windows XP" + ServicePart(os);
    if (os.major <= 4)
        return " Windows NT " + Dotted(os) + ServicePart(os);
    // Reached by 5.2 and by majors above 5, so 6.1 gives "Windows 6.1" without a service pack.
    return "Windows " + Dotted(os);
}

std::string Build(std::uint32_t build) { return " (Build " + std::to_string(build) + ")"; }

} // namespace

std::string SystemDescription(const OsVersion& os)
{
    switch (os.platform) {
    case OsPlatform::Win32s:
        return " Microsoft Win32s " + Build(os.build);
    case OsPlatform::Windows95:
        // On this platform the high word repeats the version, so only the low 16 bits are the
        // build: 0x040A08AE gives 2222.
        return Windows95Name(os.minor) + Build(os.build & 0xFFFF);
    case OsPlatform::WindowsNT:
        return WindowsNtName(os) + Build(os.build);
    case OsPlatform::Linux:
        break;
    }
    return "Linux " + Dotted(os) + " (Build " + os.servicePack + ")";
}

OsVersion RunningSystemVersion()
{
    OsVersion os;
    utsname u {};
    // If uname fails, the version stays 0.0 and the release empty.
    if (::uname(&u) == 0) {
        std::sscanf(u.release, "%u.%u", &os.major, &os.minor);
        os.servicePack = u.release;
    }
    return os;
}
