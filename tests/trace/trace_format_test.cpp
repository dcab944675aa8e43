/*
 * Pins the exact text and bytes that the trace functions produce: hex dump lines of sixteen bytes,
 * the text block and file header around them, and binary records made of a type, a length and
 * data. The text tests feed in fixed bytes and times and compare strings exactly, so one changed
 * space fails them. The binary tests build records by hand and read them back through
 * TraceRecordReader, whose Read answers the data length, or 0 for a record that is cut short or
 * does not fit.
 */
#include "host/trace_format.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// "ABCDEFGHIJKLMNOPQRST" in EBCDIC.
std::vector<std::uint8_t> Letters(std::size_t n)
{
    // The codes jump from C9 to D1 and from D9 to E2, so the letters cannot be made by counting
    // up. The table has 20 entries, and n must not exceed that.
    static const std::uint8_t codes[] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1,
                                         0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xE2, 0xE3};
    return {codes, codes + n};
}

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

// Comes to 51 characters before the closing slash: 1 slash, 32 hex digits, 12 single spaces and 3
// double ones.
const std::string kFull = "/C1 C2 C3 C4  C5 C6 C7 C8  C9 D1 D2 D3  D4 D5 D6 D7";

struct DumpCase {
    std::size_t length;
    std::string lines;
};

class DumpLines : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpLines, AreFormattedByteForByte)
{
    const auto data = Letters(GetParam().length);
    EXPECT_EQ(TraceDumpLines(data.data(), data.size()), GetParam().lines);
}

// The display column starts at the same place whatever the length: one byte gives 5 characters of
// hex part plus 48 spaces, 15 bytes give 50 plus 3, both 53. A semicolon after the slash marks the
// last line of a block. A short last line is followed by a blank line, a last line of exactly 16
// bytes is not.
INSTANTIATE_TEST_SUITE_P(
    BlockLengths, DumpLines,
    ::testing::Values(
        DumpCase{1, "/C1/;" + Spaces(48) + "    <A" + Spaces(15) + ">\r\n\r\n"},
        DumpCase{15, "/C1 C2 C3 C4  C5 C6 C7 C8  C9 D1 D2 D3  D4 D5 D6/;" + Spaces(3) + "    <ABCDEFGHIJKLMNO >\r\n\r\n"},
        DumpCase{16, kFull + "/;    <ABCDEFGHIJKLMNOP>\r\n"},
        DumpCase{17, kFull + "/     <ABCDEFGHIJKLMNOP>\r\n" + "/D8/;" + Spaces(48) + "    <Q" + Spaces(15) + ">\r\n\r\n"},
        DumpCase{20, kFull + "/     <ABCDEFGHIJKLMNOP>\r\n" + "/D8 D9 E2 E3/;" + Spaces(39) + "    <QRST" + Spaces(12) +
                         ">\r\n\r\n"}),
    [](const auto& info) { return "Length" + std::to_string(info.param.length); });

TEST(TraceText, FullScreenBlockHasOneLinePerSixteenBytesAndMarksTheLast)
{
    // The 1920 bytes alone would fill 120 lines exactly; the 3 before and 2 after them make the
    // block end in a short line.
    std::vector<std::uint8_t> screen(3 + 1920 + 2, 0x40);
    screen[0] = 0xF5;
    const std::string dump = TraceDumpLines(screen.data(), screen.size());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < dump.size();) {
        std::size_t end = dump.find("\r\n", at);
        lines.push_back(dump.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 121u + 1u); // 120 full lines, one of 5 bytes, the blank line
    EXPECT_EQ(lines.back(), "");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].substr(53, 5), "    <") << i;
        EXPECT_EQ(lines[i].size(), 53u + 5 + 16 + 1) << i;
        if (i + 2 < lines.size())
            EXPECT_EQ(lines[i].substr(51, 2), "/ ") << i;
    }
    EXPECT_EQ(lines[0], "/F5 40 40 40  40 40 40 40  40 40 40 40  40 40 40 40/     <5" + Spaces(15) + ">");
    EXPECT_EQ(lines[120], "/40 40 40 40  40/;" + Spaces(35) + "    <     " + Spaces(11) + ">");
}

TEST(TraceText, DisplayCharactersFollowTheTable)
{
    // The table is neither plain ASCII nor plain EBCDIC: 0x41 and 0x4F show as the ASCII A and O,
    // 0x81 and 0xF9 as the EBCDIC a and 9.
    const std::pair<std::uint8_t, char> cases[] = {{0x00, '.'}, {0x1F, '.'}, {0x20, ' '}, {0x41, 'A'}, {0x4F, 'O'},
                                                   {0x5F, '^'}, {0x6A, '|'}, {0x7F, '!'}, {0x80, '.'}, {0x81, 'a'},
                                                   {0x8A, '.'}, {0xA1, '~'}, {0xB5, '.'}, {0xC0, '{'}, {0xD0, '}'},
                                                   {0xE0, '\\'}, {0xE1, '.'}, {0xF9, '9'}, {0xFA, '.'}, {0xFF, '.'}};
    for (auto [byte, shown] : cases) {
        const std::string line = TraceDumpLines(&byte, 1);
        // Column 58 is the first display character, after 53 columns of hex part, four spaces and
        // the opening bracket.
        EXPECT_EQ(line[58], shown) << std::hex << int(byte);
    }
}

TEST(TraceText, BlockLineHeaderAndRule)
{
    std::tm t {};
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    const auto data = Letters(1);
    const std::string rule = std::string(79, '-') + "\r\n";
    // Milliseconds are padded to three digits, so 7 becomes 007. The blank line before the rule
    // comes from the dump itself.
    EXPECT_EQ(TraceTextBlock(true, t, 7, data.data(), 1),
              "13:05:09.007: SEND" + Spaces(39) + "1 bytes\r\n\r\n" + TraceDumpLines(data.data(), 1) + rule);
    EXPECT_EQ(TraceTextBlock(false, t, 120, data.data(), 1).substr(0, 31), "13:05:09.120: RECV" + Spaces(13));
}

TEST(TraceText, FileHeaderHasTheVersionAndTheEnglishDate)
{
    // std::tm counts months from 0 and years from 1900, so 2 is March and 124 is 2024.
    std::tm t {};
    t.tm_wday = 2;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 8;
    t.tm_min = 4;
    t.tm_sec = 3;
    t.tm_year = 124;
    EXPECT_EQ(TraceTextHeader("1.0.5", t), "Orvane TN Trace File v1.0.5\r\n\r\nTuesday March 5 08:04:03 2024\r\n\r\n" +
                                               std::string(79, '-') + "\r\n");
}

TEST(TraceRecords, AreLittleEndianTypeLengthAndData)
{
    const std::uint8_t data[] = {0xAB, 0xCD};
    EXPECT_EQ(TraceRecordBytes(TRACE_RECV, data, 2), (std::vector<std::uint8_t>{3, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xCD}));
    const TraceGeometry g{1, 24, 80, 27, 132};
    const auto bytes = TraceGeometryData(g);
    ASSERT_EQ(bytes.size(), kTraceGeometryBytes);
    // Each of the five values takes four bytes, low byte first, so byte 16 opens the fifth, the
    // alternate columns.
    EXPECT_EQ(bytes[16], 132);
    const TraceGeometry back = TraceGeometryFromData(bytes.data());
    EXPECT_EQ(back.alternateRows, 27u);
    EXPECT_EQ(back.alternateCols, 132u);
    EXPECT_EQ(back.alternateSize, 1u);
}

struct ReadCase {
    const char* name;
    std::vector<std::uint8_t> file;
    std::uint32_t capacity;
    bool withBuffer;
    // 0 where the record must be refused; type and position are then left unchecked.
    std::uint32_t answer;
};

class ReadTraceRecord : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTraceRecord, AnswersTheLengthOnlyForWholeRecordsThatFit)
{
    TempDir dir;
    const auto& c = GetParam();
    const std::string path = dir.Write("t.trc", std::string(c.file.begin(), c.file.end()));
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    TraceRecordReader reader(fd);
    std::uint8_t buffer[8] = {};
    // No case has 99 in its file, so the 3 expected below must come from the record's header.
    std::uint32_t type = 99;
    EXPECT_EQ(reader.Read(type, c.capacity, c.withBuffer ? buffer : nullptr), c.answer);
    if (c.answer) {
        EXPECT_EQ(type, 3u);
        EXPECT_EQ(reader.Position(), c.file.size());
    }
    ::close(fd);
}

// A null buffer skips the data and the capacity does not count: Skipped answers 2 with capacity 0.
// SkipPastTheEnd claims 0xFFFFFFFF bytes with one present, which a bare seek would accept, since
// seeking past the end of a file succeeds. LongerThanTheCapacity has all its 9 bytes in place, so
// only the limit of 8 refuses it.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadTraceRecord,
    ::testing::Values(ReadCase{"Whole", {3, 0, 0, 0, 2, 0, 0, 0, 1, 2}, 8, true, 2},
                      ReadCase{"Skipped", {3, 0, 0, 0, 2, 0, 0, 0, 1, 2}, 0, false, 2},
                      ReadCase{"Empty", {}, 8, true, 0},
                      ReadCase{"ShortHeader", {3, 0, 0, 0, 2, 0}, 8, true, 0},
                      ReadCase{"ShortData", {3, 0, 0, 0, 4, 0, 0, 0, 1, 2}, 8, true, 0},
                      ReadCase{"SkipPastTheEnd", {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0, false, 0},
                      ReadCase{"LongerThanTheCapacity", {3, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 8, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
