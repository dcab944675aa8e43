/*
 * Checks how the key table's text is split into display lines and where its window is placed. Both
 * functions are pure, so the tests compare results directly.
 */
#include "terminal/key_table_text.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTableText, LinesOfTheResourceText)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a tab after 3 characters is 5 blanks", "abc\tX", {"abc     X"}},
        {"a tab after 8 characters is 8 blanks", "abcdefgh\tX", {"abcdefgh        X"}},
        {"tabs at the start and one after another", "\tX\t\tY", {"        X               Y"}},
        {"CR LF, CR and LF each end a line", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"an empty line is four blanks", "a\n\nb\n", {"a", "    ", "b"}},
        {"control characters at the end are cut off", "a\x01\x02\nb", {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyTableLines(c.text), c.lines) << c.name;
}

TEST(KeyTableText, KeepsTheLast90Lines)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::vector<std::string> lines = KeyTableLines(text);
    ASSERT_EQ(lines.size(), 90u);
    EXPECT_EQ(lines.front(), "line 10");
    EXPECT_EQ(lines.back(), "line 99");
}

TEST(KeyTableText, WindowGoesToTheBottomRightOnAMultipleOf8)
{
    struct Case {
        int screenWidth, screenHeight, width, height;
        KeyTableOrigin origin;
    } cases[] = {
        {1024, 768, 300, 200, {728, 548}},
        {1366, 768, 301, 250, {1064, 498}},
        {200, 100, 300, 200, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyTableWindowOrigin(c.screenWidth, c.screenHeight, c.width, c.height), c.origin)
            << c.screenWidth << " x " << c.screenHeight;
}

} // namespace
