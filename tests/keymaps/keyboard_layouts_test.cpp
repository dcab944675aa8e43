/*
 * Ties the keyboard layouts to the code that consumes them. The layout text is written to a
 * temporary file and read back, either into translation tables that must equal the built-in ones
 * or through CKeyMapFile to be held against the editor's rows. The in-memory layout keys are also
 * checked against the size of the key bitmap.
 */
#include "keymaps/editor_tables.h"
#include "keymaps/keyboard_layouts.h"
#include "terminal/key_translation.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyboardLayouts, DefaultMapReadsAsTheBuiltIn101KeyTables)
{
    TempDir dir;
    std::string path = dir.Write("__Default.kmp", LayoutText(kKeyboard101));
    KeyTableSet read(kKeyTable101Entries);
    ASSERT_EQ(ParseKeyMapFile(path, read.tables[0], read.tables[1], read.tables[2]), 1);
    KeyTableSet builtIn = BuiltInKeyTables(kKeyboard101);
    for (int t = 0; t < 3; ++t)
        for (std::size_t i = 0; i < kKeyTable101Entries; ++i)
            EXPECT_EQ(read.tables[t][i], builtIn.tables[t][i]) << "table " << t << " index " << i;
}

TEST(KeyboardLayouts, The122KeyLayoutReadsAsThe122KeyTables)
{
    TempDir dir;
    std::string path = dir.Write("122-key keyboard.ini", LayoutText(kKeyboard122));
    KeyTableSet read(kKeyTable122Entries);
    ASSERT_EQ(ParseKeyMapFile(path, read.tables[0], read.tables[1], read.tables[2]), 1);
    EXPECT_EQ(read, BuiltInKeyTables(kKeyboard122));
    EXPECT_TRUE(CKeyMapFile(path).ReadAltMaps(*std::make_unique<std::vector<AltFace>>()));
}

bool Inside(const KeyRect& r, int w, int h)
{
    // Right and bottom may equal the bitmap size because they lie one past the last pixel. An
    // empty rectangle passes, a reversed one does not.
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left <= r.right && r.top <= r.bottom;
}

TEST(KeyboardLayouts, EveryFaceLiesInsideTheKeyBitmapAndHasItsKeysSize)
{
    FaceBitmapSize size = KeyFaceBitmapSize();
    KeyRect tile{size.nWidth - 22, size.nHeight - 22, size.nWidth, size.nHeight};
    for (std::int32_t type : {kKeyboard101, kKeyboard122})
        for (const LayoutKey& k : LayoutKeys(type))
            for (std::uint32_t s = 0; s < kLayoutStates; ++s) {
                const KeyRect& f = k.faces[s].rect;
                EXPECT_TRUE(Inside(f, size.nWidth, size.nHeight)) << k.strName << " state " << s;
                EXPECT_EQ(f.right - f.left, k.rect.right - k.rect.left) << k.strName;
                EXPECT_EQ(f.bottom - f.top, k.rect.bottom - k.rect.top) << k.strName;
                // Strict comparisons let a face touch the 22 by 22 corner tile without counting as
                // overlap, and the last test leaves out faces without width.
                bool overlapsTile = f.right > tile.left && f.bottom > tile.top && f.right > f.left;
                EXPECT_FALSE(overlapsTile) << k.strName;
            }
}

TEST(KeyboardLayouts, EveryAssignableDefaultCodeHasAnEditorRow)
{
    TempDir dir;
    CKeyMapFile map(dir.Write("__Default.kmp", LayoutText(kKeyboard101)));
    int assignable = 0;
    for (std::uint32_t k = 0; k < map.GetKeyCount(); ++k)
        for (std::uint32_t s = 0; s < map.GetStateCount(); ++s) {
            KeyStateRecord rec = map.ReadKeyState(k, s);
            if (!rec.defaultFace.nAssignable)
                continue;
            ++assignable;
            std::uint32_t d = rec.defaultFace.nCode;
            // The right Ctrl key carries 0xFF06 as its default in the map, but its editor row is
            // looked up under 0xA3, so the code is swapped first.
            if (map.ReadKey(k).nCode == 0x11D && d == 0xFF06)
                d = 0xA3;
            // A negative row means no match; the fatal assertion stops the test before the row is
            // used as an index.
            int row = PcKeyRowOfCode(d);
            ASSERT_GE(row, 0) << "key " << k << " state " << s;
            EXPECT_NE(EditorPcKeyTable[row].columns[s], kColumnNotAssignable) << "key " << k << " state " << s;
        }
    // A map that could not be read would give zero keys and leave the loops with nothing to check;
    // this lower bound makes that case fail.
    EXPECT_GT(assignable, 40); // F1-F12 in two states, Esc, Pause, the cursor block, Enter
}

TEST(KeyboardLayouts, OnlyTheRightCtrlDiffersFromItsDefaultInTheDefaultMap)
{
    TempDir dir;
    CKeyMapFile map(dir.Write("m.kmp", LayoutText(kKeyboard101)));
    for (std::uint32_t k = 0; k < map.GetKeyCount(); ++k) {
        KeyRecord key = map.ReadKey(k);
        if (key.rect == KeyRect{})
            continue; // a key the tables hold but no picture shows
        for (std::uint32_t s = 0; s < 3; ++s)
            EXPECT_EQ(map.ReadKeyState(k, s).IsRemapped(), key.nCode == 0x11D && s == 0) << key.strName << "/" << s;
    }
}

} // namespace
