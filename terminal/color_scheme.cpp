/*
 * Fills in the built-in colours, derives the button shades and converts between COLORREF and hue,
 * lightness and saturation. ComputeButtonShades lightens and darkens the hot-spot background by
 * way of RGBToHLS and HLSToRGB, so the hot-spot colours must be set before it runs.
 */
#include "terminal/color_scheme.h"

#include "core/wnd_data.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kCyan = 0xFFFF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlack = 0;

std::uint32_t Rgb(int r, int g, int b)
{
    // Clamping keeps an out-of-range channel from spilling into its neighbour's byte.
    auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) | c(g) << 8 | c(b) << 16;
}

int Component(float v) { return static_cast<int>(std::lround(v * 255.0f)); }

} // namespace

void SetDefaultColors(ColorScheme& s)
{
    const std::uint32_t fg[kColorEntries] = {
        kCyan, kWhite, kCyan, kWhite,  // protected alpha and numeric, normal and intense
        kCyan, kRed, kCyan, kRed,      // unprotected
        0xFF0000, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFFFFFF, // the seven colours
        kCyan, kBlack,                 // OIA, hot spots
    };
    for (std::size_t i = 0; i < kColorEntries; ++i) {
        s.Foreground(i) = fg[i];
        s.BackgroundOf(i) = kBlack;
    }
    // Must follow the loop, which has just made this background black like the others.
    s.BackgroundOf(kColorHotSpots) = kWhite;
    s.words[kCrosshairs] = kWhite;
    s.words[kBackground] = kBlack;
    s.words[kSingleBackground] = 1;
    ComputeButtonShades(s, Wnd.bHotSpotOwnColors, Wnd.bHotSpotBlackText);
}

bool CompareColorSchemes(const ColorScheme& a, const ColorScheme& b)
{
    return std::equal(a.words.begin(), a.words.begin() + kSingleBackground + 1, b.words.begin());
}

void ComputeButtonShades(ColorScheme& s, bool ownColors, bool blackText)
{
    s.words[kButtonBlack] = kBlack;
    if (ownColors) {
        std::uint32_t face = s.BackgroundOf(kColorHotSpots);
        Hls hls = RGBToHLS(face);
        Hls light = hls;
        // A face of 0xC0C0C0 has lightness 0.753, giving a highlight of 0xD3D3D3 (0.828) and a
        // shadow of 0x7F7F7F (0.497). The cap matters for light faces: white stays at 1.
        light.lightness = std::min(hls.lightness * 1.1f, 1.0f);
        light.saturation = hls.saturation * 0.5f;
        Hls dark = hls;
        dark.lightness = hls.lightness * 0.66f;
        dark.saturation = std::min(hls.saturation, 1.0f);
        s.words[kButtonFace] = face;
        s.words[kButtonHighlight] = HLSToRGB(light);
        s.words[kButtonShadow] = HLSToRGB(dark);
    } else {
        s.words[kButtonFace] = kSysButtonFace;
        s.words[kButtonHighlight] = kSysButtonHighlight;
        s.words[kButtonShadow] = kSysButtonShadow;
    }
    s.words[kButtonText] = blackText ? kBlack : s.Foreground(kColorHotSpots);
}

// The largest channel picks the hue sector and the other two the offset within it. For 0x0080FF
// red is 255, green 128 and blue 0, so lightness is 0.5, saturation 1 and hue about 30.
Hls RGBToHLS(std::uint32_t c)
{
    int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hls h;
    h.lightness = static_cast<float>(mx + mn) / 510.0f;
    if (mx == mn)
        return h; // grey: no hue, no saturation
    float delta = static_cast<float>(mx - mn) / 255.0f;
    float sum = static_cast<float>(mx + mn) / 255.0f;
    h.saturation = h.lightness <= 0.5f ? delta / sum : delta / (2.0f - sum);
    float rf = r / 255.0f, gf = g / 255.0f, bf = b / 255.0f;
    if (mx == r)
        h.hue = (gf - bf) / delta;
    else if (mx == g)
        h.hue = 2.0f + (bf - rf) / delta;
    else
        h.hue = 4.0f + (rf - gf) / delta;
    h.hue *= 60.0f;
    // Happens when red is largest and blue exceeds green: 0xFF00FF gives -60, which becomes 300.
    if (h.hue < 0.0f)
        h.hue += 360.0f;
    return h;
}

// One channel's level around the colour circle: it rises from m1 to m2 over the first 60 degrees,
// holds until 180, falls back by 240 and then rests at m1. A single wrap is enough, as callers
// shift a hue by at most 120 degrees.
float HueToRGB(float m1, float m2, float hue)
{
    if (hue > 360.0f)
        hue -= 360.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    if (hue < 60.0f)
        return m1 + (m2 - m1) * hue / 60.0f;
    if (hue < 180.0f)
        return m2;
    if (hue < 240.0f)
        return m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
    return m1;
}

std::uint32_t HLSToRGB(const Hls& h)
{
    if (h.saturation == 0.0f) {
        int v = Component(h.lightness);
        return Rgb(v, v, v);
    }
    // m2 is the largest channel and m1 the smallest, with the lightness halfway between. Pure red
    // (lightness 0.5, saturation 1) gives 1 and 0.
    float m2 = h.lightness <= 0.5f ? h.lightness * (1.0f + h.saturation)
                                   : h.lightness + h.saturation - h.lightness * h.saturation;
    float m1 = 2.0f * h.lightness - m2;
    return Rgb(Component(HueToRGB(m1, m2, h.hue + 120.0f)), Component(HueToRGB(m1, m2, h.hue)),
               Component(HueToRGB(m1, m2, h.hue - 120.0f)));
}
