// The preferences dialog's decisions without widgets: the values it edits, what OK stores
// and whether that changes the configuration, the registry writes of the short names and
// the checks of the paths it is given.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

class CWndData;

inline constexpr int kShortNames = 26; // "A" to "Z"
inline const std::string kShortNamesKey = "SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client\\Short Names";
// The longest registry value read back whole; a longer one would be lost by a rewrite.
inline constexpr unsigned kRegistryPathBytes = 4096;

struct PreferenceValues {
    bool blinkingCursor = false;
    int cursorType = 0; // 0 underline, 1 half block, 2 full block
    int blink = 0;      // 0 blink, 1 inverse blink, 2 underline, 3 regular, 4 inverse
    int blinkRate = 0;  // 0 slow, 1 medium, 2 fast
    bool showCrosshairs = false;
    bool exitOnDisconnect = false;
    bool promptOnClose = false;
    bool saveOnExit = false;
    bool autoConnect = false;
    bool autoReconnect = false;
    bool acceptEAB = false;
    bool beepEnable = false;
};

// What the dialog keeps from its opening for Cancel and for the comparison of OK.
struct PreferencesOpening {
    int blink = 0;
    int blinkRate = 0;
    bool showCrosshairs = false;
};

PreferenceValues ReadPreferences(const CWndData& wnd);
// The values at opening; `showCrosshairs` as it was before the dialog hid the crosshairs.
PreferencesOpening OpeningOf(const CWndData& wnd);

// Stores every value; true when the configuration counts as changed.
bool StorePreferences(const PreferenceValues& values, const PreferencesOpening& opening, CWndData& wnd);

// Cancel: the previewed blink mode and rate and the crosshairs go back.
void RestoreOpening(const PreferencesOpening& opening, CWndData& wnd);

// Blink modes 0 and 1 blink and take a rate.
inline bool BlinkTakesRate(int blink) { return blink == 0 || blink == 1; }

// One row of the short-name list: the letter, a tab and the path (empty: no short name).
std::string ShortNameRow(int letter, const std::string& path);
// The path of a row ("" for the letter alone or the letter and tab).
std::string ShortNamePath(const std::string& row);

// What OK does with one letter: write the path, or delete the value.
struct ShortNameWrite {
    std::string name;                // "A" to "Z"
    std::optional<std::string> path; // nothing: delete
    bool operator==(const ShortNameWrite&) const = default;
};
using ShortNameRows = std::array<std::string, kShortNames>;
// The letters whose row differs from the opening; a row left as it was is not rewritten,
// so a value the list could not show whole is kept.
std::vector<ShortNameWrite> ShortNameWrites(const ShortNameRows& opening, const ShortNameRows& rows);

// A path the dialog may keep: no tab, CR or LF, and at most `maxChars` characters.
bool PathAcceptable(const std::string& path, std::size_t maxChars);
