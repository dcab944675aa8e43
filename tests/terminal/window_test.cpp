/*
 * Checks the rules of the terminal window that need no widget: the placement record, the repeat
 * rule of the view timers, the power event log texts and what the status bar shows or derives. A
 * placement goes through EncodePlacement and DecodePlacement as bytes, and through WritePlacement
 * and ReadPlacement as a session file entry. Tests that look up strings load the string table
 * first.
 */
#include "terminal/messages.h"
#include "terminal/status_bar.h"
#include "terminal/window_placement.h"

#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, RoundTripsThroughTheSessionFile)
{
    TempDir dir;
    const std::string file = dir.Write("a.dcnf", "[Version]\r\nSoftware=Orvane\r\n");
    WindowPlacement wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.left = -20, wp.top = 40, wp.right = 820, wp.bottom = 600;
    ASSERT_TRUE(WritePlacement(wp, file));
    EXPECT_EQ(ReadPlacement(file), wp);
    // WritePlacement has to add its entry to the file and leave the lines of other sections alone.
    EXPECT_NE(dir.Read("a.dcnf").find("Software=Orvane"), std::string::npos);
    // Little-endian fields: length 44 first, then the left edge at byte 28.
    const auto bytes = EncodePlacement(wp);
    EXPECT_EQ(bytes[0], 44);
    // The left edge of -20 is 0xFFFFFFEC in 32-bit two's complement, so its low byte comes first
    // as 0xEC and its sign byte is 0xFF at offset 31.
    EXPECT_EQ(bytes[28], 0xEC);
    EXPECT_EQ(bytes[31], 0xFF);
}

TEST(WindowPlacement, RejectsARecordOfAnotherLength)
{
    auto bytes = EncodePlacement(WindowPlacement{});
    // Only the length byte changes, from 44 to 40, so the refusal can come from nothing else.
    bytes[0] = 40;
    EXPECT_FALSE(DecodePlacement(bytes).has_value());
    TempDir dir;
    EXPECT_FALSE(ReadPlacement(dir.Write("b.dcnf", "[General]\r\nPlacement=00FF\r\n")).has_value());
}

TEST(ViewTimers, OnlyTheBlinkTimersRepeat)
{
    for (unsigned id : {IDT_CURSOR_BLINK, IDT_TEXT_BLINK})
        EXPECT_TRUE(ViewTimerRepeats(id));
    for (unsigned id : {IDT_FILE_TRANSFER, IDT_PLAY_STEP, IDT_NO_ACTIVITY, IDT_CONNECT, IDT_CLOSE,
                        IDT_HLLAPI_WAIT, IDT_AUTOMACRO, IDT_PRINTERTIMEOUT})
        EXPECT_FALSE(ViewTimerRepeats(id)) << id;
}

TEST(PowerEvents, LogTexts)
{
    struct Case {
        int event;
        const char* text;
    };
    const Case cases[] = {
        {0, "OnNow/ACPI: Reqesting suspend permission"},
        {2, "OnNow/ACPI: Suspend canceled"},
        {4, "OnNow/ACPI: System is suspending now"},
        {6, "OnNow/ACPI: Resuming after critical suspension"},
        {7, "OnNow/ACPI: Resuming after suspension"},
        {9, "OnNow/ACPI: Battery low"},
        {10, "OnNow/ACPI: Power status change"},
        {18, "OnNow/ACPI: Operation resuming automatically after event"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PowerEventText(c.event), c.text) << c.event;
    // Gaps between the known numbers, values past them and a negative one give null, not an empty
    // text.
    for (int event : {1, 3, 5, 8, 11, 17, 19, -1})
        EXPECT_EQ(PowerEventText(event), nullptr) << event;
}

TEST(StatusBar, MacroPane)
{
    // Id 0 stands for "no text": neither recording nor playing.
    EXPECT_EQ(MacroPaneStringId(false, false), 0u);
    EXPECT_EQ(MacroPaneStringId(true, false), IDS_MACRO_RECORDING);
    EXPECT_EQ(MacroPaneStringId(false, true), IDS_MACRO_PLAYING);
    EXPECT_EQ(MacroPaneStringId(true, true), IDS_MACRO_RECORDING_PLAYING);
    ASSERT_TRUE(LoadSourceStringTable());
    for (unsigned id : {IDS_MACRO_RECORDING, IDS_MACRO_PLAYING, IDS_MACRO_RECORDING_PLAYING})
        EXPECT_TRUE(LoadResString(id).has_value()) << id;
}

TEST(StatusBar, PrintJobStateFollowsThePrinterStatusText)
{
    ASSERT_TRUE(LoadSourceStringTable());
    const std::string idle = *LoadResString(IDS_PRINTER_IDLE);
    // The busy text sits inside other words, so it has to be found as a part of the status.
    const std::string busy = "x " + *LoadResString(IDS_PRINTER_STATUS_BUSY) + " y";
    struct Case {
        std::string text;
        int before, after;
    };
    // Upper case shows that the match ignores case; the cast to unsigned char is needed because
    // toupper is undefined for negative values.
    std::string shouted = idle;
    for (char& ch : shouted)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // An idle text gives 0. Any other text without the busy words turns 0 and 3 into 1 and keeps
    // 2, 4 and 5, while the busy text leaves 0 at 0.
    const Case cases[] = {
        {idle, 2, 0}, {shouted, 1, 0}, {"Connected", 0, 1}, {"Connected", 2, 2},
        {"Connected", 4, 4}, {"Connected", 5, 5}, {busy, 0, 0}, {"Connected", 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintJobStateForStatus(c.text, c.before), c.after) << c.text << " " << c.before;
}

} // namespace
