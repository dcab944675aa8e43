/*
 * Records the system type and kernel version; if uname fails, both version numbers stay 0.
 */
#include "core/system_version.h"

#include "core/wnd_data.h"

#include <cstdio>
#include <sys/utsname.h>

int nOsMajor = 0;
int nOsMinor = 0;

void DetectSystemVersion()
{
    Wnd.nOSType = kOsLinux;
    nOsMajor = nOsMinor = 0;
    utsname u {};
    if (::uname(&u) == 0)
        std::sscanf(u.release, "%d.%d", &nOsMajor, &nOsMinor);
}
