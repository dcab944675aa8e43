// The private messages and view timers that host input posts through UiSink().
#pragma once

inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WMU_MACRO_STEP = WM_USER + 8;       // to the frame
inline constexpr unsigned WMU_RESCAN_HOTSPOTS = WM_USER + 15; // to the view
inline constexpr unsigned WMU_REPAINT = WM_USER + 16;         // to the view, lParam 1
inline constexpr unsigned WMU_APPLY_FONT = WM_USER + 26;      // to the view, lParam 1
inline constexpr unsigned IDT_TEXT_BLINK = 2;                 // view timer
