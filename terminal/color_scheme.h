// The colour-scheme record: 42 COLORREF words (0x00BBGGRR). Words 0-16 are the foregrounds of
// the 17 colour entries, 17-33 their backgrounds, then the crosshairs, the view background, the
// single-background flag and five hot-spot button colours that are always derived.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kColorEntries = 17;

enum ColorWord : std::size_t {
    kBackgroundBase = 17,
    kCrosshairs = 34,
    kBackground = 35,
    kSingleBackground = 36,
    kButtonFace = 37,
    kButtonHighlight = 38,
    kButtonShadow = 39,
    kButtonBlack = 40,
    kButtonText = 41,
    kColorSchemeWords = 42,
};

// Indexes of the 17 colour entries.
enum ColorEntry : std::size_t {
    kProtectedAlphaNormal, kProtectedAlphaIntense, kProtectedNumericNormal, kProtectedNumericIntense,
    kUnprotectedAlphaNormal, kUnprotectedAlphaIntense, kUnprotectedNumericNormal, kUnprotectedNumericIntense,
    kColorBlue, kColorRed, kColorPink, kColorGreen, kColorTurquoise, kColorYellow, kColorWhite,
    kColorOia, kColorHotSpots,
};

struct ColorScheme {
    std::array<std::uint32_t, kColorSchemeWords> words{};

    std::uint32_t& Foreground(std::size_t entry) { return words[entry]; }
    std::uint32_t& BackgroundOf(std::size_t entry) { return words[kBackgroundBase + entry]; }
    std::uint32_t Foreground(std::size_t entry) const { return words[entry]; }
    std::uint32_t BackgroundOf(std::size_t entry) const { return words[kBackgroundBase + entry]; }
};
static_assert(sizeof(ColorScheme) == 42 * 4);

// Fills the built-in scheme and derives its button colours from the session's [HotSpots]
// settings (own colours, black text), as a loaded scheme gets them.
void SetDefaultColors(ColorScheme& scheme);

// True when words 0 to 36 (the stored part) are equal.
bool CompareColorSchemes(const ColorScheme& a, const ColorScheme& b);

// Derives words 37-41: with own colours the face is the hot-spot background and the
// highlight and shadow are lighter and darker shades of it, otherwise the system button
// colours; the text is black or the hot-spot foreground.
void ComputeButtonShades(ColorScheme& scheme, bool ownColors, bool blackText);

// Hue 0 to below 360 degrees, lightness and saturation 0 to 1.
struct Hls {
    float hue = 0, lightness = 0, saturation = 0;
};
Hls RGBToHLS(std::uint32_t colorref);
float HueToRGB(float m1, float m2, float hue);
std::uint32_t HLSToRGB(const Hls& hls);

// The system colours of push buttons on this platform (classic desktop values).
inline constexpr std::uint32_t kSysButtonFace = 0xC0C0C0;
inline constexpr std::uint32_t kSysButtonHighlight = 0xFFFFFF;
inline constexpr std::uint32_t kSysButtonShadow = 0x808080;
