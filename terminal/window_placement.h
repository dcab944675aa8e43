// The frame's placement as the session file stores it: the 44-byte Windows placement record
// (length, flags, show command, minimised and maximised positions, normal rectangle), each
// field a little-endian 32-bit number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr std::size_t kPlacementBytes = 44;

enum : std::uint32_t { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };

struct WindowPlacement {
    std::uint32_t length = kPlacementBytes;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = SW_SHOWNORMAL;
    std::int32_t minX = -1, minY = -1;
    std::int32_t maxX = -1, maxY = -1;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const WindowPlacement&) const = default;
};

std::array<std::uint8_t, kPlacementBytes> EncodePlacement(const WindowPlacement& wp);
// Nothing when the bytes are not a placement record (wrong length field).
std::optional<WindowPlacement> DecodePlacement(const std::array<std::uint8_t, kPlacementBytes>& bytes);

// Writes [General] Placement into a session file; false when the file cannot be written.
bool WritePlacement(const WindowPlacement& wp, const std::string& sessionFile);
std::optional<WindowPlacement> ReadPlacement(const std::string& sessionFile);
