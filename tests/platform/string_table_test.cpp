/*
 * Loads string tables from text and looks texts up by number, checking escapes, length limits and
 * that a refused table leaves the loaded one in place.
 */
#include "platform/string_table.h"

#include "../support/string_table_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, ReadsIdsTextsAndEscapes)
{
    ASSERT_TRUE(LoadStringTable("# comment\r\n7\tSeven\r\n8\tTwo\\nlines\\tand \\\\ one\n"));
    EXPECT_EQ(LoadResString(7), "Seven");
    EXPECT_EQ(LoadResString(8), "Two\nlines\tand \\ one");
    // The limit of 4 includes the terminating null, leaving three characters.
    EXPECT_EQ(LoadResString(8, 4), "Two");
    EXPECT_FALSE(LoadResString(9).has_value());
}

TEST(StringTable, RefusesMalformedTablesAndKeepsTheOldOne)
{
    ASSERT_TRUE(LoadStringTable("1\tone\n"));
    // The last row begins with a valid line and fails on the repeated id.
    const char* bad[] = {"x\tno id\n", "12 no tab\n", "\tno id\n", "3\tthree\n3\tagain\n"};
    for (const char* text : bad) {
        EXPECT_FALSE(LoadStringTable(text)) << text;
        EXPECT_EQ(LoadResString(1), "one");
    }
}

TEST(StringTable, TheProgramsTableLoads)
{
    EXPECT_TRUE(LoadSourceStringTable()); // every id once, every line well formed
}

} // namespace
