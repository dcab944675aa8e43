/*
 * Checks the key map editor's model by loading a map, moving functions between keys, saving, and
 * reading the result back with CKeyMapFile, the key table parser or a second model. The model
 * links functions to places, a place being a state and a key row: Column gives the function at a
 * place and Place the reverse. Both directions have to agree after each change. The fixture gives
 * each test its own default map in a temporary folder, so saving over it is harmless to the
 * others.
 */
#include "keymaps/key_map_editor.h"
#include "keymaps/keyboard_layouts.h"
#include "terminal/key_translation.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// kRowF1 is a key row, while kPF1, kPF13 and kPA1 are function numbers. They lie 12 apart: PF13 is
// 12 + 12 = 24, and PA1 follows at 24 + 12 = 36. The last two constants are states.
constexpr int kRowF1 = 2;
constexpr int kPF1 = 12;
constexpr int kPF13 = 24;
constexpr int kPA1 = 36;
constexpr int kNormal = 0;
constexpr int kShift = 1;

class KeyMapEditorTest : public ::testing::Test {
protected:
    TempDir dir;
    // Written by a member initializer, so dir must stay declared above it.
    std::string defaultMap = dir.Write("__Default.kmp", LayoutText(kKeyboard101));
    CKeyMapEditorModel editor;

    // Finds a key by its scan code, so tests do not depend on the order of keys in the file.
    // ADD_FAILURE does not leave the function, hence the return of 0, which lets the test go on
    // but fail.
    std::uint32_t KeyIndexOf(const CKeyMapFile& map, std::uint32_t code)
    {
        for (std::uint32_t k = 0; k < map.GetKeyCount(); ++k)
            if (map.ReadKey(k).nCode == code)
                return k;
        ADD_FAILURE() << "no key " << code;
        return 0;
    }
};

TEST_F(KeyMapEditorTest, SaveWithoutChangesWritesTheDefaultMapRecordByRecord)
{
    editor.LoadMap(defaultMap);
    ASSERT_TRUE(editor.SaveMap(dir.File("Copy.kmp")));
    // Records are compared instead of raw text, so a difference in layout alone is allowed.
    CKeyMapFile a(defaultMap), b(dir.File("Copy.kmp"));
    ASSERT_EQ(b.GetKeyCount(), a.GetKeyCount());
    ASSERT_EQ(b.GetStateCount(), a.GetStateCount());
    EXPECT_EQ(b.GetTitle(), a.GetTitle());
    for (std::uint32_t k = 0; k < a.GetKeyCount(); ++k) {
        EXPECT_EQ(b.ReadKey(k).strName, a.ReadKey(k).strName);
        EXPECT_EQ(b.ReadKey(k).rect, a.ReadKey(k).rect);
        EXPECT_EQ(b.ReadKey(k).nCode, a.ReadKey(k).nCode);
        for (std::uint32_t s = 0; s < a.GetStateCount(); ++s) {
            EXPECT_EQ(b.ReadKeyState(k, s).defaultFace, a.ReadKeyState(k, s).defaultFace) << k << "/" << s;
            EXPECT_EQ(b.ReadKeyState(k, s).currentFace, a.ReadKeyState(k, s).currentFace) << k << "/" << s;
        }
    }
}

TEST_F(KeyMapEditorTest, AssigningPF13ToF1TakesPF1AwayAndSavesItsCode)
{
    editor.LoadMap(defaultMap);
    EXPECT_EQ(editor.FunctionAt(kNormal, kRowF1), kPF1);
    editor.Assign(kPF13, kRowF1, kNormal);
    // A default EditorPlace means the function sits on no key: F1 holds one function per state, so
    // PF13 pushes PF1 out.
    EXPECT_EQ(editor.Place(kPF1), EditorPlace{});
    EXPECT_EQ(editor.Column(kRowF1, kShift), kColumnNone);
    EXPECT_EQ(editor.Column(kRowF1, kNormal), kPF13);
    ASSERT_TRUE(editor.SaveMap(defaultMap));
    CKeyMapFile saved(defaultMap);
    std::uint32_t f1 = KeyIndexOf(saved, 0x3B);
    // 0x70 is F1's own code and 0x7C = 0x70 + 12 is the one for PF13. The current face changes,
    // while the default face keeps the original code.
    EXPECT_EQ(saved.ReadKeyState(f1, kNormal).currentFace.nCode, 0x7Cu);
    EXPECT_EQ(saved.ReadKeyState(f1, kNormal).defaultFace.nCode, 0x70u);
    // The shifted place holds no function by now, yet 0x7C is still written for it.
    EXPECT_EQ(saved.ReadKeyState(f1, kShift).currentFace.nCode, 0x7Cu);
    KeyTableSet t(kKeyTable101Entries);
    // Parses the saved file into key tables as well, where scan code 0x3B must now give 0x7C in
    // the first table.
    ASSERT_EQ(ParseKeyMapFile(defaultMap, t.tables[0], t.tables[1], t.tables[2]), 1);
    EXPECT_EQ(t.tables[0][0x3B], 0x7C);
}

TEST_F(KeyMapEditorTest, UnassignedPF1LeavesF1WithItsOwnCode)
{
    editor.LoadMap(defaultMap);
    // Assigning PA1 first drives PF1 off the key, so removing PA1 leaves F1 with no function. It
    // is then saved with its own code 0x70, not with an empty one.
    editor.Assign(kPA1, kRowF1, kNormal);
    editor.Unassign(kPA1);
    EXPECT_EQ(editor.Column(kRowF1, kNormal), kColumnNone);
    ASSERT_TRUE(editor.SaveMap(dir.File("u.kmp")));
    CKeyMapFile saved(dir.File("u.kmp"));
    EXPECT_EQ(saved.ReadKeyState(KeyIndexOf(saved, 0x3B), kNormal).currentFace.nCode, 0x70u);
}

TEST_F(KeyMapEditorTest, ARemappedKeyLoadsAsItsFunctionsPlace)
{
    editor.LoadMap(defaultMap);
    editor.Assign(kPA1, kRowF1, kNormal);
    ASSERT_TRUE(editor.SaveMap(dir.File("r.kmp")));
    // A new model has nothing but the file to go by, so the assignment must have survived in it.
    CKeyMapEditorModel again;
    again.LoadMap(dir.File("r.kmp"));
    EXPECT_EQ(again.Column(kRowF1, kNormal), kPA1);
    EXPECT_EQ(again.Place(kPA1), (EditorPlace{kNormal, kRowF1}));
}

TEST_F(KeyMapEditorTest, KeyListsLeaveOutKeysThatAreNotAssignable)
{
    editor.LoadMap(defaultMap);
    // The list holds row numbers and skips some of them, yet it still has to reach the last row.
    std::vector<int> normal = editor.KeyList(kNormal);
    ASSERT_FALSE(normal.empty());
    EXPECT_EQ(normal.back(), kEditorLastKeyRow);
    EXPECT_EQ(std::count(normal.begin(), normal.end(), 32), 0); // "Q"
    EXPECT_EQ(std::count(normal.begin(), normal.end(), kRowF1), 1);
}

TEST_F(KeyMapEditorTest, AFailedWriteLeavesTheTargetAndReportsIt)
{
    // Permission bits do not stop the superuser, so the save would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    editor.LoadMap(defaultMap);
    std::string before = dir.Read("__Default.kmp");
    editor.Assign(kPF13, kRowF1, kNormal);
    ::chmod(dir.path().c_str(), 0555);
    // A read-only folder still lets an existing file be written in place but no new one be
    // created. The expected failure thus relies on SaveMap creating a file in that folder before
    // it touches the target.
    bool saved = editor.SaveMap(defaultMap);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_EQ(dir.Read("__Default.kmp"), before);
}

TEST_F(KeyMapEditorTest, ATargetThatCannotBeWrittenIsAFailure)
{
    editor.LoadMap(defaultMap);
    // A folder already has the target's name, so no file can take its place.
    std::filesystem::create_directory(dir.File("Taken.kmp"));
    EXPECT_FALSE(editor.SaveMap(dir.File("Taken.kmp")));
    EXPECT_FALSE(editor.SaveMap(dir.File("no such folder/x.kmp")));
    CKeyMapEditorModel lost;
    // A model whose map could not be loaded must refuse to save, and must not leave an empty file
    // behind.
    lost.LoadMap(dir.File("gone.kmp"));
    EXPECT_FALSE(lost.SaveMap(dir.File("y.kmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("y.kmp")));
}

TEST_F(KeyMapEditorTest, AbsurdCountsAreBounded)
{
    // The counts come from the file and are cut to fixed limits: 4000000000 keys become 1024 and
    // 99 states become 4.
    std::string path = dir.Write("huge.kmp", "[KeysGeneral]\r\nKeys=4000000000\r\nStates=99\r\nSKeys=70000\r\n");
    editor.LoadMap(path);
    std::optional<std::string> text = editor.BuildSavedMap();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Keys=1024"), std::string::npos);
    EXPECT_NE(text->find("States=4"), std::string::npos);
}

TEST(ReservedMapNames, RefusesTheProgramsOwnFilesAndPaths)
{
    // Reserved names match whole and without regard to case, with or without the extension, so
    // "TMP" is refused and "tmp2" allowed. Slashes, ".." and an empty name are refused too.
    for (const char* bad : {"__Default", "__default", "tmp", "TMP", "", "a/b", "..", "x..y", "__Default.kmp",
                            "tmp.kmp"})
        EXPECT_TRUE(IsReservedMapName(bad)) << bad;
    for (const char* good : {"Finance", "tmp2", "__Default2", "Host keys"})
        EXPECT_FALSE(IsReservedMapName(good)) << good;
}

} // namespace
