/*
 * Exercises CFmiBinding against real shared libraries copied into a temporary program folder, with
 * a client configuration that names three LUs. Load binds the libraries and reads the LU record;
 * its results show up in its return value, in the flags and counts of the global Wnd, and in the
 * message boxes the sink collects. The tests remove or replace single libraries, or rewrite the
 * configuration, before calling Load. A last table checks how return codes map to message ids.
 */
#include "core/wnd_data.h"
#include "host/fmi_binding.h"
#include "platform/string_table.h"
#include "string_table_fixture.h"
#include "temp_dir.h"
#include "timer_ui_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kLibraries[] = {"libfmistr.so", "libfmibridge.so", "libsnadmod.so"};

// The fallback is not empty because an empty string would be found in any box text and let a
// search for a missing message pass.
std::string Text(unsigned id) { return LoadResString(id).value_or("?"); }

class FmiBindingTest : public ::testing::Test {
protected:
    TempDir dir;
    TimerUiSink sink;
    std::string program;

    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        // Wnd is global, so flags and LU counts left by an earlier test are wiped before the
        // display session type 2 is set.
        Wnd = CWndData();
        Wnd.nSessionType = 2;
        SetUiSink(&sink);
        // The trailing slash matters: library names are appended to this string directly.
        program = (dir.path() / "bin").string() + "/";
        fs::create_directories(program);
        // Every test works on its own copies, so deleting or overwriting one leaves the build
        // folder intact.
        for (const char* name : kLibraries)
            fs::copy_file(fs::path(ORVANE_BINARY_DIR) / "bin" / name, program + name);
        fs::create_directories(dir.path() / "cfg/orvane");
        // The printer sits between the two displays on purpose: only sorting by kind gives DISP1,
        // DISP2, PRT1 instead of the file order.
        dir.Write("cfg/orvane/snaclient.ini", "[LU 1]\nName=DISP1\nLink=test\n[LU 2]\nName=PRT1\nType=printer\n"
                                              "Link=test\n[LU 3]\nName=DISP2\nLink=test\n");
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "cfg").c_str(), 1);
    }
    void TearDown() override
    {
        // The sink is a member that dies with the fixture, so the global pointer to it is cleared
        // first.
        SetUiSink(nullptr);
        ::unsetenv("XDG_CONFIG_HOME");
    }
};

TEST_F(FmiBindingTest, BindsTheTenEntryPointsAndReadsTheLusByKind)
{
    CFmiBinding binding;
    ASSERT_TRUE(binding.Load(program));
    EXPECT_TRUE(Wnd.bFmiBound);
    EXPECT_TRUE(binding.HasTextFunction());
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_EQ(Wnd.nDisplayLUCount, 2);
    EXPECT_EQ(Wnd.nPrinterLUCount, 1);
    // displays first (in file order), then the printer table at byte 226
    EXPECT_EQ(binding.GetLUEntry(0, false)->name, "DISP1");
    // One index runs over both tables: 0 and 1 are the displays, 2 is the printer and 3 is past
    // the end. The flag must match the kind of the entry, otherwise nothing is returned.
    EXPECT_EQ(binding.GetLUEntry(1, false)->name, "DISP2");
    EXPECT_FALSE(binding.GetLUEntry(2, false)) << "a printer LU in a display session's list";
    EXPECT_FALSE(binding.GetLUEntry(0, true)) << "a display LU in a printer session's list";
    auto printer = binding.GetLUEntry(2, true);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->name, "PRT1");
    EXPECT_EQ(printer->type, FMI_LU_PRINTER);
    EXPECT_FALSE(binding.GetLUEntry(3, true)) << "past the printer count";
    EXPECT_FALSE(binding.GetLUEntry(-1, false));
    binding.Unload();
    EXPECT_FALSE(Wnd.bFmiBound);
    EXPECT_EQ(Wnd.nDisplayLUCount, 0);
    EXPECT_FALSE(binding.GetLUEntry(0, false));
}

struct MissingCase {
    const char* library;
    // The id of the text specific to this library; the box must also contain text 10929, which is
    // the same in all cases.
    unsigned message;
    bool secondBinds; // the next attempt binds, without the missing library's part
};

class MissingLibraryTest : public FmiBindingTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingLibraryTest, IsReportedOnceAndTriedAgainOnTheNextRequest)
{
    const MissingCase c = GetParam();
    fs::remove(program + c.library);
    CFmiBinding binding;
    EXPECT_FALSE(binding.Load(program));
    EXPECT_TRUE(Wnd.bSnaUnavailable);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find(Text(10929)), std::string::npos);
    EXPECT_NE(sink.Boxes()[0].find(Text(c.message)), std::string::npos);

    // The second attempt goes on without the library. Lacking libfmistr.so costs only the text
    // function, so Load succeeds; without either of the other two it fails again, but silently.
    EXPECT_EQ(binding.Load(program), c.secondBinds);
    EXPECT_EQ(sink.Boxes().size(), 1u) << "reported once";
    EXPECT_FALSE(binding.HasTextFunction() && std::string(c.library) == "libfmistr.so");
    // the binding has now run to its end: restoring the library changes nothing
    fs::copy_file(fs::path(ORVANE_BINARY_DIR) / "bin" / c.library, program + c.library);
    EXPECT_EQ(binding.Load(program), c.secondBinds);
}

INSTANTIATE_TEST_SUITE_P(EachLibrary, MissingLibraryTest,
                         ::testing::Values(MissingCase{"libfmistr.so", 10945, true},
                                           MissingCase{"libfmibridge.so", 10934, false},
                                           MissingCase{"libsnadmod.so", 10934, false}));

TEST_F(FmiBindingTest, ABridgeWithoutOneExportStaysUnboundWithoutABox)
{
    // SetUp has already copied the complete bridge to this name, so the copy must be allowed to
    // overwrite it.
    fs::copy_file(fs::path(ORVANE_BINARY_DIR) / "lib/libfmibridge_partial.so", program + "libfmibridge.so",
                  fs::copy_options::overwrite_existing);
    CFmiBinding binding;
    EXPECT_FALSE(binding.Load(program));
    EXPECT_FALSE(Wnd.bFmiBound);
    // Unlike a missing library, an incomplete one does not mark SNA as unavailable.
    EXPECT_FALSE(Wnd.bSnaUnavailable);
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_FALSE(binding.Entries().sbpusend) << "nothing bound from a partial bridge";
}

TEST_F(FmiBindingTest, NeverLoadsFromARelativeFolder)
{
    fs::path cwd = fs::current_path();
    // With the program folder as current directory, "./" does lead to all three libraries, so the
    // failure can only come from the path being relative.
    fs::current_path(program);
    CFmiBinding binding;
    EXPECT_FALSE(binding.Load("./"));
    // The current directory belongs to the whole process and is put back before the last check.
    fs::current_path(cwd);
    EXPECT_FALSE(Wnd.bFmiBound);
}

TEST_F(FmiBindingTest, ANoDisplayConfigurationLeavesTheCountsEmpty)
{
    // Only a printer is configured while the session type is a display, so Load reports text 10101
    // and leaves even the printer count at 0.
    dir.Write("cfg/orvane/snaclient.ini", "[LU 1]\nName=PRT1\nType=printer\nLink=test\n");
    CFmiBinding binding;
    EXPECT_TRUE(binding.Load(program)) << "the record does not change the binding";
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find(Text(10101)), std::string::npos);
    EXPECT_EQ(Wnd.nPrinterLUCount, 0);
    EXPECT_FALSE(binding.GetLUEntry(0, true));
}

struct RecordCase {
    const char* luBytes; // the size of the record's LU data
    int displays, printers;
};

class OversizedCountTest : public FmiBindingTest, public ::testing::WithParamInterface<RecordCase> {};

// Counts past the tables or the record are cut to the entries that lie wholly inside both.
TEST_P(OversizedCountTest, CountsOnlyTheEntriesTheRecordHolds)
{
    const RecordCase c = GetParam();
    ::setenv("RECORD_BRIDGE_LU_BYTES", c.luBytes, 1);
    // This bridge supplies a record whose LU data size is set by the variable above, which
    // therefore has to be in place before Load and is removed right after it.
    fs::copy_file(fs::path(ORVANE_BINARY_DIR) / "lib/libfmibridge_record.so", program + "libfmibridge.so",
                  fs::copy_options::overwrite_existing);
    CFmiBinding binding;
    EXPECT_TRUE(binding.Load(program));
    ::unsetenv("RECORD_BRIDGE_LU_BYTES");
    EXPECT_TRUE(sink.Boxes().empty());
    EXPECT_EQ(Wnd.nDisplayLUCount, c.displays);
    EXPECT_EQ(Wnd.nPrinterLUCount, c.printers);
    EXPECT_EQ(binding.GetLUEntry(0, false)->name, "ABCDEFGH") << "a name without its NUL is cut at 8";
    // Checks both sides of each limit. With 10 displays and 2 printers, index 9 is the last
    // display, 10 and 11 are printers and 12 is refused; with 2 and 0, index 2 is already refused.
    EXPECT_TRUE(binding.GetLUEntry(c.displays - 1, false));
    EXPECT_FALSE(binding.GetLUEntry(c.displays, false));
    for (int j = 0; j < c.printers; ++j)
        EXPECT_EQ(binding.GetLUEntry(c.displays + j, true)->name, "PRT") << j;
    EXPECT_FALSE(binding.GetLUEntry(c.displays + c.printers, true));
}

INSTANTIATE_TEST_SUITE_P(Records, OversizedCountTest,
                         ::testing::Values(RecordCase{"256", 10, 2}, RecordCase{"100", 2, 0}));

TEST(FmiErrorMessages, FollowTheReturnCodeTable)
{
    // Several codes share a message, such as 6 and 598 with 10106. Codes without an entry of their
    // own, here 0, 10 and 13, fall back to 10125. 0x10001 gives the same message as 1, so the bit
    // above the low 16 does not count.
    const std::pair<std::uint32_t, unsigned> table[] = {
        {1, 10102},   {2, 10103},   {3, 10104},   {4, 10114},   {5, 10105},   {6, 10106},   {598, 10106},
        {7, 10107},   {618, 10107}, {8, 10108},   {625, 10108}, {9, 10109},   {953, 10109}, {14, 10123},
        {15, 10124},  {555, 10115}, {562, 10116}, {563, 10117}, {567, 10118}, {582, 10119}, {596, 10120},
        {616, 10121}, {0, 10125},   {10, 10125},  {13, 10125},  {0x10001, 10102}};
    for (auto [rc, id] : table)
        EXPECT_EQ(FmiErrorMessage(rc), id) << rc;
}

} // namespace
