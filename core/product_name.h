// The product name: caption of every message box, base of the window title and the
// [Version] Software value of session files.
#pragma once

inline constexpr const char ProductName[] = "Orvane";
