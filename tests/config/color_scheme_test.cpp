/*
 * Checks how colour schemes are loaded from, saved to and compared with sections of Colors.ini,
 * and the colour arithmetic behind button shades. The file tests write small ini texts into a
 * temporary folder, load a section into a ColorScheme and inspect its words. With the override
 * switch on, a load prefers the override file key by key, while a save goes to the user's file.
 * The ColorModel tests need no files. Colours are packed with red in the low byte, so 255 is red
 * and 0xFF0000 is blue.
 */
#include "terminal/color_scheme.h"
#include "terminal/color_scheme_file.h"

#include "core/file_names.h"

#include "config_test_support.h"

#include <cmath>

namespace {

class ColorSchemeTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        // The base fixture only names this folder as the override folder, so it is created here
        // for the test that writes a file into it.
        std::filesystem::create_directory(dir.File("admin"));
    }
    std::string Colors(const std::string& text) { return dir.Write("Colors.ini", text); }
};

TEST_F(ColorSchemeTest, BuiltInSchemeIsSavedExactlyAndLoadsBack)
{
    // The file has to exist beforehand, even if empty, because a save does not create it.
    Colors("");
    ColorScheme s;
    SetDefaultColors(s);
    ASSERT_EQ(SaveColorScheme("Standard", s), 1);
    // Pins key order, line ends and number format. A pair is foreground, then background:
    // "HotSpots=0,16777215" is black on white. The last three keys hold a single number.
    EXPECT_EQ(dir.Read("Colors.ini"),
              "[Standard]\r\n"
              "Protected Alpha (normal)=16776960,0\r\n"
              "Protected Alpha (intense)=16777215,0\r\n"
              "Protected Numeric (normal)=16776960,0\r\n"
              "Protected Numeric (intense)=16777215,0\r\n"
              "Unprotected Alpha (normal)=16776960,0\r\n"
              "Unprotected Alpha (intense)=255,0\r\n"
              "Unprotected Numeric (normal)=16776960,0\r\n"
              "Unprotected Numeric (intense)=255,0\r\n"
              "Blue=16711680,0\r\n"
              "Red=255,0\r\n"
              "Pink=16711935,0\r\n"
              "Green=65280,0\r\n"
              "Turquoise=16776960,0\r\n"
              "Yellow=65535,0\r\n"
              "White=16777215,0\r\n"
              "OIA=16776960,0\r\n"
              "HotSpots=0,16777215\r\n"
              "Crosshairs=16777215\r\n"
              "Background=0\r\n"
              "Single background=1\r\n");
    ColorScheme back;
    // The section was saved as "Standard", so this load also shows that the scheme name is matched
    // without regard to case.
    ASSERT_EQ(LoadColorScheme("standard", back), 1);
    EXPECT_TRUE(CompareColorSchemes(back, s));
    EXPECT_EQ(back.words, s.words);
}

TEST_F(ColorSchemeTest, MissingKeysKeepBuiltInColoursButSingleBackgroundReadsOff)
{
    Colors("[Cross]\r\nCrosshairs=255\r\n[Red]\r\nRed=255\r\nSingle background=2\r\n"
           "[Zero]\r\nSingle background=0\r\nBlue=junk,12\r\n");
    ColorScheme builtIn, s;
    SetDefaultColors(builtIn);
    ASSERT_EQ(LoadColorScheme("Cross", s), 1);
    EXPECT_EQ(s.words[kCrosshairs], 255u);
    // The built-in scheme has this setting on, yet a section without the key reads as off, unlike
    // the colours, which keep their built-in values.
    EXPECT_EQ(s.words[kSingleBackground], 0u);
    // Evens out the two expected differences, so that the comparison below proves every other
    // compared colour is still the built-in one.
    s.words[kCrosshairs] = builtIn.words[kCrosshairs];
    s.words[kSingleBackground] = 1;
    EXPECT_TRUE(CompareColorSchemes(s, builtIn));

    ASSERT_EQ(LoadColorScheme("Red", s), 1);
    EXPECT_EQ(s.Foreground(kColorRed), 255u);
    EXPECT_EQ(s.BackgroundOf(kColorRed), 255u); // no comma: red on red
    // The file says 2; a nonzero value is stored as 1.
    EXPECT_EQ(s.words[kSingleBackground], 1u);

    ASSERT_EQ(LoadColorScheme("Zero", s), 1);
    EXPECT_EQ(s.words[kSingleBackground], 0u);
    EXPECT_EQ(s.Foreground(kColorBlue), 0u); // not a number: black
    // The unreadable foreground does not spoil the number after the comma.
    EXPECT_EQ(s.BackgroundOf(kColorBlue), 12u);
}

TEST_F(ColorSchemeTest, MissingSectionGivesBuiltInColoursAndMissingFileLeavesTheRecord)
{
    ColorScheme s;
    // A marker value that shows whether a load has touched the record.
    s.words[kCrosshairs] = 7;
    EXPECT_EQ(LoadColorScheme("Any", s), 0); // no colour file
    EXPECT_EQ(s.words[kCrosshairs], 7u);
    EXPECT_EQ(SaveColorScheme("Any", s), 0);
    EXPECT_FALSE(FileExists(dir.File("Colors.ini")));

    Colors("[Other]\r\nRed=1\r\n");
    EXPECT_EQ(LoadColorScheme("Any", s), 0);
    // The result is 0 as with a missing file, but here the record was filled with built-in
    // colours. The return value alone does not tell callers whether their record changed.
    EXPECT_EQ(s.words[kCrosshairs], 0xFFFFFFu);
}

TEST_F(ColorSchemeTest, OverrideFileWinsOnLoadAndSavingWritesOnlyTheUsersFile)
{
    Colors("[Night]\r\nRed=1,2\r\nGreen=3,4\r\n");
    std::string over = dir.Write("admin/Colors override.ini", "[Night]\r\nRed=100,200\r\n");
    ColorScheme s;
    ASSERT_EQ(LoadColorScheme("Night", s), 1);
    EXPECT_EQ(s.Foreground(kColorRed), 1u); // without "/od"
    Wnd.bOverrideDirGiven = 1;
    ASSERT_EQ(LoadColorScheme("Night", s), 1);
    EXPECT_EQ(s.Foreground(kColorRed), 100u);
    // The override section has no Green, so this value comes from the user's file although both
    // files hold the section.
    EXPECT_EQ(s.Foreground(kColorGreen), 3u);
    s.Foreground(kColorRed) = 9;
    ASSERT_EQ(SaveColorScheme("Night", s), 1);
    EXPECT_EQ(dir.Read("admin/Colors override.ini"), "[Night]\r\nRed=100,200\r\n");
    // The background 200 came from the override file: a save writes the merged record, so override
    // values end up in the user's file.
    EXPECT_NE(dir.Read("Colors.ini").find("Red=9,200\r\n"), std::string::npos);
}

TEST(ColorModel, ConvertsKnownColoursAndRoundTrips)
{
    struct Case { std::uint32_t rgb; float h, l, s; };
    // For 0x4080C0 the largest part is 192 and the smallest 64: lightness is 256 / 510, saturation
    // 128 / (510 - 256) = 0.504 and hue 60 * (128 - 64) / 128 = 30. Greys have no hue, and 0 is
    // expected for them.
    const Case cases[] = {
        {0x0000FF, 0, 0.5f, 1},        // red
        {0x00FF00, 120, 0.5f, 1},      // green
        {0xFF0000, 240, 0.5f, 1},      // blue
        {0x808080, 0, 128 / 255.0f, 0}, // grey
        {0xFFFFFF, 0, 1, 0},
        {0x000000, 0, 0, 0},
        {0x4080C0, 30, 256 / 510.0f, 0.504f}, // red C0, green 80, blue 40
    };
    for (const auto& c : cases) {
        Hls h = RGBToHLS(c.rgb);
        EXPECT_NEAR(h.hue, c.h, 0.5f) << std::hex << c.rgb;
        EXPECT_NEAR(h.lightness, c.l, 0.01f) << std::hex << c.rgb;
        EXPECT_NEAR(h.saturation, c.s, 0.01f) << std::hex << c.rgb;
        // The parts may differ slightly from the table, but the way back must give exactly the
        // same packed colour.
        EXPECT_EQ(HLSToRGB(h), c.rgb) << std::hex << c.rgb;
    }
}

TEST(ColorModel, ButtonShadesFollowTheHotSpotSettings)
{
    ColorScheme s;
    SetDefaultColors(s);
    s.BackgroundOf(kColorHotSpots) = 0x4080C0;
    s.Foreground(kColorHotSpots) = 0x102030;
    ComputeButtonShades(s, true, false);
    EXPECT_EQ(s.words[kButtonFace], 0x4080C0u);
    Hls face = RGBToHLS(0x4080C0), light = RGBToHLS(s.words[kButtonHighlight]), dark = RGBToHLS(s.words[kButtonShadow]);
    // The face lightness is about 0.50, so the highlight comes to about 0.55 and the shadow to
    // about 0.33. The tolerance absorbs rounding to whole bytes.
    EXPECT_NEAR(light.lightness, face.lightness * 1.1f, 0.01f);
    EXPECT_NEAR(light.saturation, face.saturation * 0.5f, 0.01f);
    EXPECT_NEAR(dark.lightness, face.lightness * 0.66f, 0.01f);
    EXPECT_EQ(s.words[kButtonText], 0x102030u);
    EXPECT_EQ(s.words[kButtonBlack], 0u);

    ComputeButtonShades(s, false, true);
    EXPECT_EQ(s.words[kButtonFace], kSysButtonFace);
    EXPECT_EQ(s.words[kButtonHighlight], kSysButtonHighlight);
    EXPECT_EQ(s.words[kButtonShadow], kSysButtonShadow);
    // The hot spot foreground is still 0x102030 in the record, so this shows that the system
    // variant does not use it.
    EXPECT_EQ(s.words[kButtonText], 0u);
}

} // namespace
