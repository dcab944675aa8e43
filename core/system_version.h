// The operating system the program runs on, for the diagnostic log.
#pragma once

// Wnd.nOSType of a Linux system.
inline constexpr int kOsLinux = 4;

extern int nOsMajor; // kernel major version
extern int nOsMinor; // kernel minor version

// Sets Wnd.nOSType to kOsLinux and keeps the kernel's major and minor version.
void DetectSystemVersion();
