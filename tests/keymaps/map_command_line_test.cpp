/*
 * Checks the parsing of the switches /p, /e and /n into a folder, a file name and an edit or new
 * flag, and the writing of a text into a folder. A table of argument lists drives one
 * parameterised test; the parser is given a lookup function in place of the disk, so a fixed set
 * of paths decides which maps exist. Errors end the parse with a message number, while warnings
 * leave the arguments usable. The writing tests use a real temporary folder.
 */
#include "keymaps/map_command_line.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Case {
    const char* label;
    std::vector<std::string> argv;
    // 0 means success; with another value the folder, file and flags below are not compared.
    unsigned nError;
    std::vector<unsigned> warnings;
    std::string strFolder;
    std::string strFile;
    bool bEdit;
    bool bNew;
};

// These are full paths, so a lookup succeeds only after the parser has added a missing final slash
// to the folder and a missing .kmp to the name.
const std::set<std::string> kExisting = {"/maps/Finance.kmp", "/My Maps/Host keys.kmp", "/maps/__Default.kmp"};

// Order matters in these rows. Stray words before /p are skipped, while after the folder they are
// an error. /n right after /p or /e is not taken as a value, so /p /n reports an empty folder, but
// after /n the unknown /x counts as a value and only warns. Editing a missing map turns into a new
// one with a warning, except for __Default.kmp, which does so silently. Giving /e twice is an
// error even with equal names; giving /n twice is not.
const Case kCases[] = {
    {"only the program", {"/usr/bin/keyscribe"}, MAP_MSG_BAD_ARGUMENTS, {}, "", "", false, false},
    {"edit an existing map", {"/usr/bin/keyscribe", "/p", "/maps/", "/e", "Finance.kmp"}, 0, {}, "/maps/", "Finance.kmp", true, false},
    {"name without extension", {"keyscribe", "/p", "/maps/", "/e", "Finance"}, 0, {}, "/maps/", "Finance.kmp", true, false},
    {"folder without final slash", {"keyscribe", "/p", "/maps", "/e", "Finance.kmp"}, 0, {}, "/maps/", "Finance.kmp", true, false},
    {"folder and name with spaces", {"/opt/x y/keyatlas", "/p", "/My Maps", "/e", "Host keys.kmp"}, 0, {}, "/My Maps/", "Host keys.kmp", true, false},
    {"new map", {"keyscribe", "/p", "/maps/", "/n"}, 0, {}, "/maps/", "__Default.kmp", false, true},
    {"new map, switch first", {"keyscribe", "/n", "/p", "/maps/"}, 0, {}, "/maps/", "__Default.kmp", false, true},
    {"new with a value", {"keyscribe", "/p", "/maps/", "/n", "x.kmp"}, 0, {MAP_MSG_NEW_WITH_VALUE}, "/maps/", "__Default.kmp", false, true},
    {"new twice", {"keyscribe", "/p", "/maps/", "/n", "/n"}, 0, {}, "/maps/", "__Default.kmp", false, true},
    {"missing map becomes new", {"keyscribe", "/p", "/maps/", "/e", "Gone.kmp"}, 0, {MAP_MSG_MAP_MISSING}, "/maps/", "__Default.kmp", false, true},
    {"default map by name, missing", {"keyscribe", "/p", "/empty/", "/e", "__Default.kmp"}, 0, {}, "/empty/", "__Default.kmp", false, true},
    {"default map by name, present", {"keyscribe", "/p", "/maps/", "/e", "__Default.kmp"}, 0, {}, "/maps/", "__Default.kmp", true, false},
    {"folder twice", {"keyscribe", "/p", "/a/", "/p", "/b/", "/n"}, MAP_MSG_FOLDER_TWICE, {}, "", "", false, false},
    {"edit twice, same name", {"keyscribe", "/p", "/maps/", "/e", "Finance.kmp", "/e", "Finance.kmp"}, MAP_MSG_EDIT_TWICE, {}, "", "", false, false},
    {"new after edit", {"keyscribe", "/p", "/maps/", "/e", "/n"}, MAP_MSG_NEW_AFTER_EDIT, {}, "", "", false, false},
    {"new then edit", {"keyscribe", "/p", "/maps/", "/n", "/e", "Finance.kmp"}, MAP_MSG_NEW_AND_EDIT, {}, "", "", false, false},
    {"neither edit nor new", {"keyscribe", "/p", "/maps/"}, MAP_MSG_NO_EDIT_OR_NEW, {}, "", "", false, false},
    {"edit with empty name", {"keyscribe", "/p", "/maps/", "/e", ""}, MAP_MSG_EMPTY_NAME, {}, "", "", false, false},
    {"edit without a value", {"keyscribe", "/p", "/maps/", "/e"}, MAP_MSG_EMPTY_NAME, {}, "", "", false, false},
    {"no folder", {"keyscribe", "/e", "Finance.kmp"}, MAP_MSG_NO_FOLDER, {}, "", "", false, false},
    {"empty folder", {"keyscribe", "/p", "", "/e", "Finance.kmp"}, MAP_MSG_EMPTY_FOLDER, {}, "", "", false, false},
    {"folder switch without value", {"keyscribe", "/p", "/n"}, MAP_MSG_EMPTY_FOLDER, {}, "", "", false, false},
    {"stray word before the folder", {"keyscribe", "extra", "/x", "/p", "/maps/", "/n"}, 0, {}, "/maps/", "__Default.kmp", false, true},
    {"stray word after the folder", {"keyscribe", "/p", "/maps/", "extra", "/n"}, MAP_MSG_BAD_ARGUMENTS, {}, "", "", false, false},
    {"upper-case switch is stray", {"keyscribe", "/p", "/maps/", "/N"}, MAP_MSG_BAD_ARGUMENTS, {}, "", "", false, false},
    {"stray after new", {"keyscribe", "/n", "/p", "/maps/", "word"}, MAP_MSG_BAD_ARGUMENTS, {}, "", "", false, false},
    {"other switch is the new value", {"keyscribe", "/p", "/maps/", "/n", "/x"}, 0, {MAP_MSG_NEW_WITH_VALUE}, "/maps/", "__Default.kmp", false, true},
    {"name with a slash", {"keyscribe", "/p", "/maps/", "/e", "../etc/passwd"}, MAP_MSG_BAD_NAME, {}, "", "", false, false},
    {"name with dots", {"keyscribe", "/p", "/maps/", "/e", "..kmp"}, MAP_MSG_BAD_NAME, {}, "", "", false, false},
};

class MapCommandLineTable : public ::testing::TestWithParam<Case> {};

TEST_P(MapCommandLineTable, GivesTheMessagesAndArguments)
{
    const Case& c = GetParam();
    MapCommandLineResult r =
        ParseMapCommandLine(c.argv, [](const std::string& p) { return kExisting.count(p) != 0; });
    EXPECT_EQ(r.nError, c.nError);
    EXPECT_EQ(r.warnings, c.warnings);
    if (c.nError != 0)
        return;
    EXPECT_EQ(r.args.strFolder, c.strFolder);
    EXPECT_EQ(r.args.strFileName, c.strFile);
    EXPECT_EQ(r.args.bEdit, c.bEdit);
    EXPECT_EQ(r.args.bNew, c.bNew);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapCommandLineTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, so labels must differ in more than
                             // punctuation. The cast keeps isalnum defined for negative char
                             // values.
                             std::string n;
                             for (const char* p = info.param.label; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(MapCommandLine, NewMapAndDefaultByNameNeedTheDefaultMap)
{
    EXPECT_TRUE(NeedsDefaultMap({"/m/", "__Default.kmp", false, true}));
    // The file name decides here even though the map is being edited and not new.
    EXPECT_TRUE(NeedsDefaultMap({"/m/", "__Default.kmp", true, false}));
    EXPECT_FALSE(NeedsDefaultMap({"/m/", "Finance.kmp", true, false}));
}

TEST(ExtractTextFile, ReplacesTheWholeFileAndCreatesTheFolder)
{
    TempDir dir;
    std::string folder = dir.File("maps") + "/";
    // The string is built by length, so the embedded zero and the word after it are passed in; the
    // file must end before the zero.
    const char text[] = "[KeysGeneral]\r\nKeys=1\r\n\0junk";
    ASSERT_TRUE(ExtractTextFile(std::string(text, sizeof text - 1), folder, "__Default.kmp"));
    EXPECT_EQ(dir.Read("maps/__Default.kmp"), "[KeysGeneral]\r\nKeys=1\r\n");
    // If the file were overwritten without being cut to length, the longer old content would leave
    // a tail after the new text.
    dir.Write("maps/__Default.kmp", "old content that is much longer than the new one");
    ASSERT_TRUE(ExtractTextFile(std::string("new"), folder, "__Default.kmp"));
    EXPECT_EQ(dir.Read("maps/__Default.kmp"), "new");
}

TEST(ExtractTextFile, FailsWithoutTextOrWithoutAFolder)
{
    TempDir dir;
    EXPECT_FALSE(ExtractTextFile(std::nullopt, dir.File("") , "a.kmp"));
    // One missing folder level is created, as in the test above, but several missing levels are
    // not, and the call reports failure.
    EXPECT_FALSE(ExtractTextFile(std::string("x"), dir.File("no/such/deep/"), "a.kmp"));
    // Root is not held back by permission bits, so the write could succeed there and the check is
    // skipped. The mode is restored afterwards to make the folder writable again.
    if (::geteuid() != 0) {
        ::chmod(dir.path().c_str(), 0555);
        EXPECT_FALSE(ExtractTextFile(std::string("x"), dir.File(""), "a.kmp"));
        ::chmod(dir.path().c_str(), 0755);
    }
}

} // namespace
