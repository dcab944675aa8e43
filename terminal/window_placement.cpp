/*
 * Turns a WindowPlacement into eleven 32-bit words, then into bytes, and back, for the Placement
 * entry of a session file. Fields and DecodePlacement must keep the same order, as a word's
 * position alone tells which member it holds. ReadPlacement returns nothing when the entry cannot
 * be read or its first word is not 44.
 */
#include "terminal/window_placement.h"

#include "platform/private_profile.h"

namespace {

constexpr int kFields = kPlacementBytes / 4;

std::array<std::uint32_t, kFields> Fields(const WindowPlacement& wp)
{
    // The cast keeps the bits: -1 is stored as 0xFFFFFFFF, and s() in DecodePlacement makes it -1
    // again.
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    return {wp.length, wp.flags, wp.showCmd, u(wp.minX), u(wp.minY), u(wp.maxX), u(wp.maxY),
            u(wp.left), u(wp.top), u(wp.right), u(wp.bottom)};
}

} // namespace

std::array<std::uint8_t, kPlacementBytes> EncodePlacement(const WindowPlacement& wp)
{
    std::array<std::uint8_t, kPlacementBytes> bytes{};
    const auto fields = Fields(wp);
    // Shifts put the lowest byte first on any machine: a length of 44 becomes 2C 00 00 00.
    for (int i = 0; i < kFields; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<std::uint8_t>(fields[i] >> (8 * b));
    return bytes;
}

std::optional<WindowPlacement> DecodePlacement(const std::array<std::uint8_t, kPlacementBytes>& bytes)
{
    std::uint32_t f[kFields];
    for (int i = 0; i < kFields; ++i) {
        f[i] = 0;
        for (int b = 0; b < 4; ++b)
            f[i] |= std::uint32_t(bytes[i * 4 + b]) << (8 * b);
    }
    if (f[0] != kPlacementBytes)
        return std::nullopt;
    auto s = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    WindowPlacement wp;
    wp.flags = f[1];
    wp.showCmd = f[2];
    wp.minX = s(f[3]), wp.minY = s(f[4]), wp.maxX = s(f[5]), wp.maxY = s(f[6]);
    wp.left = s(f[7]), wp.top = s(f[8]), wp.right = s(f[9]), wp.bottom = s(f[10]);
    return wp;
}

bool WritePlacement(const WindowPlacement& wp, const std::string& sessionFile)
{
    const auto bytes = EncodePlacement(wp);
    return WritePrivateProfileStruct("General", "Placement", bytes.data(), bytes.size(), sessionFile);
}

std::optional<WindowPlacement> ReadPlacement(const std::string& sessionFile)
{
    std::array<std::uint8_t, kPlacementBytes> bytes{};
    if (!GetPrivateProfileStruct("General", "Placement", bytes.data(), bytes.size(), sessionFile))
        return std::nullopt;
    return DecodePlacement(bytes);
}
