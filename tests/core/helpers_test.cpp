/*
 * Table-driven checks of small string, path, blink and window-placement helpers, followed by one
 * of the message pump. Helpers that edit their string in place are given a local copy of the row's
 * input. The blink and pump tests set fields of the global Wnd and do not restore them.
 */
#include "core/helpers.h"

#include "core/wnd_data.h"
#include "fake_ui_sink.h"

#include <gtest/gtest.h>

namespace {

using Edit = std::pair<const char*, const char*>;

TEST(Helpers, StripExtension)
{
    // Only a dot in the fourth place from the end counts, so Host.dcnf and a.b stay whole and
    // x.y.mac loses just .mac.
    const Edit cases[] = {{"Host.cnf", "Host"}, {"Host.dcnf", "Host.dcnf"}, {"a.b", "a.b"},
                          {".kmp", ""}, {"abc", "abc"}, {"x.y.mac", "x.y"}};
    for (const auto& [in, out] : cases) {
        std::string s = in;
        StripExtension(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST(Helpers, JoinPath)
{
    // A slash is added only when the folder is not empty and does not already end in one.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/home/udo", "a.kmp", "/home/udo/a.kmp"}, {"/", "etc", "/etc"},
        {"/data/", "x", "/data/x"}, {"", "name", "name"}, {"rel", "n", "rel/n"}};
    for (const auto& [folder, name, out] : cases)
        EXPECT_EQ(JoinPath(folder, name), out) << folder;
}

TEST(Helpers, QuotesBlanksAndSequenceNumbers)
{
    // The leading quote decides: without it a trailing quote stays.
    const Edit quotes[] = {{"\"a b\"", "a b"}, {"\"open", "open"}, {"\"", ""}, {"plain\"", "plain\""}, {"", ""}};
    for (const auto& [in, out] : quotes) {
        std::string s = in;
        StripQuotes(s);
        EXPECT_EQ(s, out) << in;
    }
    // Spaces are trimmed at both ends, but tabs are kept.
    const Edit blanks[] = {{"  a b  ", "a b"}, {"   ", ""}, {"\ta\t", "\ta\t"}, {"x", "x"}, {"", ""}};
    for (const auto& [in, out] : blanks) {
        std::string s = in;
        TrimBlanks(s);
        EXPECT_EQ(s, out) << in;
    }
    std::string name = "print";
    AppendSequenceNumber(name, 7);
    EXPECT_EQ(name, "print.007");
    // Three digits is the least width, so 1234 is written in full, and a second call appends
    // instead of replacing.
    AppendSequenceNumber(name, 1234);
    EXPECT_EQ(name, "print.007.1234");
}

TEST(Helpers, BlinkPeriod)
{
    const std::pair<int, int> cases[] = {{0, 1000}, {1, 500}, {2, 250}, {3, 0}, {-1, 0}};
    for (const auto& [rate, ms] : cases) {
        Wnd.nBlinkRate = static_cast<std::int16_t>(rate);
        EXPECT_EQ(GetBlinkPeriod(), ms) << rate;
    }
}

TEST(Helpers, CursorBlinkPhaseOfTheDesktopFlashTime)
{
    // A flash time of 0 (or a negative one) means the desktop does not blink the cursor.
    const std::pair<int, int> cases[] = {{1060, 530}, {1, 1}, {3, 1}, {0, 0}, {-1, 0}};
    // The phase is half the flash time but at least 1 for a positive one, since 1 / 2 would give 0
    // and read as no blinking.
    for (const auto& [flash, phase] : cases)
        EXPECT_EQ(CursorBlinkPhase(flash), phase) << flash;
}

TEST(Helpers, CenterInWorkArea)
{
    const WindowRect work{0, 0, 1920, 1040};
    // The w by h window is centred on ref, then moved inside work. In the fourth row centring
    // gives x = 1800 + (120 - 400) / 2 = 1660, but 1920 - 400 = 1520 is the furthest right that
    // fits.
    struct Case {
        WindowRect ref;
        int w, h, x, y;
    } cases[] = {
        {{100, 100, 900, 700}, 400, 200, 300, 300},
        {{100, 100, 901, 701}, 400, 200, 300, 300},  // halves round toward zero
        {{100, 100, 301, 201}, 400, 200, 1, 51},     // (201 - 400) / 2 = -99, not -100
        {{1800, 950, 1920, 1040}, 400, 200, 1520, 840}, // pulled back from the right and bottom
        {{-300, -300, 0, 0}, 100, 100, 0, 0},        // pulled back from the left and top
    };
    for (const auto& c : cases) {
        // No row expects -1, so an output that is never written fails the test.
        int x = -1, y = -1;
        CenterInWorkArea(c.w, c.h, c.ref, work, x, y);
        EXPECT_EQ(x, c.x) << c.ref.left;
        EXPECT_EQ(y, c.y) << c.ref.left;
    }
}

class QuittingSink : public FakeUiSink {
public:
    bool PumpMessages() override
    {
        ++pumps;
        return !quitting;
    }
    int pumps = 0;
    bool quitting = false;
};

TEST(Helpers, PumpDuringAQuitStopsAWaitingConnect)
{
    QuittingSink sink;
    Wnd.bConnecting = 1;
    PumpMessages();
    EXPECT_EQ(Wnd.bConnecting, 1);
    sink.quitting = true;
    PumpMessages();
    EXPECT_EQ(Wnd.bConnecting, 0);
    EXPECT_EQ(sink.pumps, 2);
}

} // namespace
