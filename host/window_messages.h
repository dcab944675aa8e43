// The window messages and command ids that host sessions post to the frame and the view.
#pragma once

inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WMU_MACRO_STEP = WM_USER + 8;
inline constexpr unsigned WMU_ASSOCPRINTERCONNECT = WM_USER + 13;
inline constexpr unsigned WMU_ASSOCPRINTERDISCONNECT = WM_USER + 14;
inline constexpr unsigned WMU_REPAINT = WM_USER + 16;
inline constexpr unsigned ID_CONNECT = 4301;
