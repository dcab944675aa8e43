/*
 * Table-driven checks of printf-like formatting from a typed argument list, where each row gives a
 * format, its arguments and the exact text expected. They cover conversions that fit their
 * arguments, conversions that do not, and the cut to a buffer size.
 */
#include "core/format_text.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

TEST(FormatText, FollowsWvsprintfRules)
{
    // The 32-bit conversions reinterpret the argument: -1 under %u gives 4294967295 and
    // 4294967295u under %d gives -1.
    const FormatCase cases[] = {
        {"Platform (%d) unknown", {5}, "Platform (5) unknown"},
        {"%s and %s", {"a", std::string("b")}, "a and b"},
        {"[%5d][%-5d][%05d]", {42, 42, 42}, "[   42][42   ][00042]"},
        {"%x %X %#x", {255u, 255u, 255u}, "ff FF 0xff"},
        {"%u", {-1}, "4294967295"},
        {"%d", {4294967295u}, "-1"},
        {"%lld", {static_cast<long long>(1) << 40}, "1099511627776"},
        {"%c%c", {'O', 'K'}, "OK"},
        {"[%.3s][%6s]", {"abcdef", "ab"}, "[abc][    ab]"},
        {"100%%", {}, "100%"},
        {"%lu files", {7ul}, "7 files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
}

// A resource string whose conversions do not match the arguments never reads past them.
TEST(FormatText, MismatchedFormatIsSafe)
{
    // A conversion of the wrong kind prints nothing but still uses up its argument: with 3 and 4,
    // "%s then %d" skips the 3 and prints 4. An unknown letter is copied and takes no argument.
    const FormatCase cases[] = {
        {"%s %s %s", {"one"}, "one  "},
        {"%d of %d", {}, " of "},
        {"%s", {12}, ""},
        {"%d", {"text"}, ""},
        {"%s then %d", {3, 4}, " then 4"},
        {"cut %", {1}, "cut "},
        {"%q%d", {9}, "q9"},
        {"%n%p", {1, 2}, "np"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
}

TEST(FormatText, CutsToTheBuffer)
{
    // The size includes the terminator, so 256 leaves 255 characters.
    EXPECT_EQ(FormatText("%s", {std::string(300, 'x')}, 256), std::string(255, 'x'));
    EXPECT_EQ(FormatText("abcdef", {}, 4), "abc");
    EXPECT_EQ(FormatText("%999d|", {1}).size(), 512u); // the conversion is cut at 511
}

} // namespace
