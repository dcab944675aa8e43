// The one-line description of the operating system in the About dialog.
#pragma once

#include <cstdint>
#include <string>

enum class OsPlatform { Win32s, Windows95, WindowsNT, Linux };

struct OsVersion {
    OsPlatform platform = OsPlatform::Linux;
    unsigned major = 0;
    unsigned minor = 0;
    std::uint32_t build = 0;
    std::string servicePack; // the service-pack text, or on Linux the kernel's release
};

// E.g. " Windows NT 4.0 with Service Pack 6 (Build 1381)"; on Linux "Linux 6.1 (Build 6.1.0-18-amd64)".
std::string SystemDescription(const OsVersion& os);

// The running system (uname).
OsVersion RunningSystemVersion();
