/*
 * Checks how the preferences dialog decides that something changed, and how short names for
 * session files are edited. Preferences that are previewed live are compared with a
 * PreferencesOpening taken before the preview, because by then the record holds the previewed
 * value. StorePreferences writes the values and reports a change, whereas RestoreOpening undoes a
 * preview. Short names are handled as text rows, and only rows that differ lead to a write.
 */
#include "dialogs/preferences_rules.h"

#include "core/wnd_data.h"

#include <gtest/gtest.h>

namespace {

// One edit made to otherwise unchanged values. The edits are lambdas without captures, so a plain
// function pointer can hold them.
struct StoreCase {
    const char* what;
    void (*edit)(PreferenceValues&);
    bool changed;
};

TEST(StorePreferences, ChangedExactlyWhenAStoredValueDiffers)
{
    const StoreCase cases[] = {
        {"nothing", [](PreferenceValues&) {}, false},
        {"blinking cursor", [](PreferenceValues& v) { v.blinkingCursor = false; }, true},
        {"cursor type", [](PreferenceValues& v) { v.cursorType = 2; }, true},
        {"blink mode only", [](PreferenceValues& v) { v.blink = 3; }, true},
        {"blink rate", [](PreferenceValues& v) { v.blinkRate = 0; }, true},
        {"crosshairs", [](PreferenceValues& v) { v.showCrosshairs = false; }, true},
        {"exit on disconnect", [](PreferenceValues& v) { v.exitOnDisconnect = true; }, true},
        {"prompt on close", [](PreferenceValues& v) { v.promptOnClose = false; }, true},
        {"save on exit", [](PreferenceValues& v) { v.saveOnExit = true; }, true},
        {"auto connect", [](PreferenceValues& v) { v.autoConnect = false; }, true},
        {"auto reconnect", [](PreferenceValues& v) { v.autoReconnect = true; }, true},
        {"extended attributes", [](PreferenceValues& v) { v.acceptEAB = false; }, true},
        {"beep", [](PreferenceValues& v) { v.beepEnable = true; }, true},
    };
    for (const auto& c : cases) {
        CWndData w;
        w.bBlinkingCursor = 1;
        w.nCursorType = 1;
        w.nBlink = 1;
        w.nBlinkRate = 2;
        w.bShowCrosshairs = 1;
        w.bPromptOnClose = 1;
        w.bAutoConnect = 1;
        w.bAcceptEAB = 1;
        // The opening has to be taken before the crosshairs are hidden on the next line. Taken
        // later, it would record them as off and the unedited case would report a change.
        const PreferencesOpening opening = OpeningOf(w);
        w.bShowCrosshairs = 0; // hidden while the dialog is open
        PreferenceValues v = ReadPreferences(w);
        v.showCrosshairs = true; // the check box shows the setting of the opening
        c.edit(v);
        // In the unedited case the record has crosshairs 0 and the values say true, yet the result
        // is false, because the comparison is with the opening. The setting must still be written
        // back, which the crosshairs check below proves.
        EXPECT_EQ(StorePreferences(v, opening, w), c.changed) << c.what;
        EXPECT_EQ(ReadPreferences(w).blink, v.blink) << c.what;
        EXPECT_EQ(ReadPreferences(w).cursorType, v.cursorType) << c.what;
        EXPECT_EQ(w.bShowCrosshairs != 0, v.showCrosshairs) << c.what;
        EXPECT_EQ(w.bBeepEnable != 0, v.beepEnable) << c.what;
    }
}

TEST(StorePreferences, PreviewedBlinkComparesWithTheOpening)
{
    CWndData w;
    w.nBlink = 0;
    w.nBlinkRate = 1;
    const PreferencesOpening opening = OpeningOf(w);
    w.nBlink = 4; // previewed
    PreferenceValues v = ReadPreferences(w);
    // Record and values both hold 4 here, so comparing those two would find nothing. The opening
    // has 0, hence the change.
    EXPECT_TRUE(StorePreferences(v, opening, w));
    // Previewed and put back by hand: no change.
    v.blink = 0;
    // The record is left at another previewed value. No change is reported, but the 0 must still
    // replace the 2.
    w.nBlink = 2;
    EXPECT_FALSE(StorePreferences(v, opening, w));
    EXPECT_EQ(w.nBlink, 0);
}

TEST(StorePreferences, CancelPutsBackBlinkRateAndCrosshairs)
{
    CWndData w;
    w.nBlink = 1;
    w.nBlinkRate = 0;
    w.bShowCrosshairs = 1;
    const PreferencesOpening opening = OpeningOf(w);
    w.nBlink = 3;
    w.nBlinkRate = 2;
    w.bShowCrosshairs = 0;
    w.bBeepEnable = 1;
    // Only what the dialog previews is put back. The beep flag set above stands for everything
    // else.
    RestoreOpening(opening, w);
    EXPECT_EQ(w.nBlink, 1);
    EXPECT_EQ(w.nBlinkRate, 0);
    EXPECT_EQ(w.bShowCrosshairs, 1);
    EXPECT_EQ(w.bBeepEnable, 1); // nothing else is touched
}

TEST(ShortNames, RowsAndTheirWrites)
{
    EXPECT_EQ(ShortNameRow(0, "/home/u/a.cnf"), "A\t/home/u/a.cnf");
    EXPECT_EQ(ShortNameRow(25, ""), "Z\t");
    EXPECT_EQ(ShortNamePath("A\t/x.cnf"), "/x.cnf");
    EXPECT_EQ(ShortNamePath("A\t"), "");
    // A row without a tab has no path and reads as empty, the same as one that ends in the tab.
    EXPECT_EQ(ShortNamePath("A"), "");

    ShortNameRows opening;
    for (int i = 0; i < kShortNames; ++i)
        opening[static_cast<std::size_t>(i)] = ShortNameRow(i, "");
    opening[0] = ShortNameRow(0, "/home/u/a.cnf");
    opening[1] = ShortNameRow(1, std::string(300, 'b')); // longer than a 260-byte buffer
    ShortNameRows rows = opening;
    // The 300-character row must compare equal in full; unchanged rows yield no write whatever
    // their length.
    EXPECT_TRUE(ShortNameWrites(opening, rows).empty());

    // This row has lost its tab as well as its path. It still counts as cleared and gives a write
    // without a value, while a newly set row carries its path.
    rows[0] = "A";                                // cleared
    rows[2] = ShortNameRow(2, "/home/u/c.cnf");   // set
    const std::vector<ShortNameWrite> expected = {{"A", std::nullopt}, {"C", "/home/u/c.cnf"}};
    EXPECT_EQ(ShortNameWrites(opening, rows), expected);
}

TEST(ShortNames, PathsWithTabsOrLineBreaksOrTooLongAreRefused)
{
    // The limit is inclusive: with 260, a path of 260 characters passes and one of 261 does not.
    // An empty path is fine, since it clears the name. A tab would be taken for the separator of
    // the row.
    const struct {
        std::string path;
        bool ok;
    } cases[] = {
        {"/home/u/a.cnf", true}, {"", true}, {"/home/u/a\tb.cnf", false}, {"/home/u/a\nb", false},
        {"/x\r", false}, {std::string(260, 'p'), true}, {std::string(261, 'p'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathAcceptable(c.path, 260), c.ok) << c.path.size();
}

} // namespace
