/*
 * Compares the code page tables with the system's iconv conversions, then checks what is built on
 * them: the active tables in Wnd, translation of buffers in place, lookups of ids, and the mapping
 * between PC bytes and Unicode. SelectCodePage leaves its result in Wnd, which the tests share, so
 * a test that translates first selects the page it needs. The table comparisons read the entries
 * directly and do not depend on the selected page.
 */
#include "host/code_page.h"

#include "core/wnd_data.h"
#include "../support/string_table_fixture.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>

namespace {

// The system's conversion of one byte, or nothing when iconv has no mapping for it.
std::optional<std::uint8_t> IconvByte(const char* from, const char* to, std::uint8_t byte)
{
    // iconv_open takes the target charset first, the reverse of this function's parameter order.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in = static_cast<char>(byte), out[8];
    char* pin = &in;
    char* pout = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    std::size_t rc = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    // A conversion that fails, or that does not give exactly one byte, counts as no mapping. One
    // output byte leaves 7 of the 8 in the buffer.
    if (rc == static_cast<std::size_t>(-1) || sizeof out - outLeft != 1)
        return std::nullopt;
    return static_cast<std::uint8_t>(out[0]);
}

// One table to compare: its id, the iconv names of its two charsets, and the PC codes at which the
// two are expected to disagree.
struct IconvCase {
    std::uint32_t id;
    const char* pcCharset;
    const char* hostCharset;
    // PC code -> host code where the table deliberately differs from the system's table
    std::map<std::uint8_t, std::uint8_t> differences;
};

const CodePageEntry& Entry(std::uint32_t id)
{
    for (const CodePageEntry& e : CodePageTable)
        if (e.nID == id)
            return e;
    // An unknown id fails the test but still returns a valid reference, so the caller can run on
    // to its own checks.
    ADD_FAILURE() << "no entry " << id;
    return CodePageTable[0];
}

TEST(CodePage, TablesAgreeWithTheSystemConversionsExceptTheirOwnChanges)
{
    const IconvCase cases[] = {
        {10013, "ISO-8859-1", "IBM037", {}},
        {10009, "ISO-8859-1", "IBM037",
         {{0x5B, 0xAD}, {0x5D, 0xBD}, {0x5E, 0x5F}, {0xA8, 0xBB}, {0xAC, 0xB0}, {0xDD, 0xBA}}},
        {10008, "ISO-8859-1", "IBM500", {}},
        {10001, "ISO-8859-1", "IBM273", {{0xB8, 0x6B}}},
        {10002, "ISO-8859-1", "IBM277",
         {{0x23, 0x7B}, {0x24, 0x5B}, {0x40, 0x7C}, {0x5B, 0xAD}, {0x5D, 0xBD}, {0x7B, 0xC0},
          {0x7D, 0xD0}, {0x7E, 0xA1}, {0xA2, 0x4A}, {0xA4, 0x9F}, {0xA6, 0x6A}, {0xA8, 0xBB},
          {0xCC, 0xFC}, {0xDD, 0xBA}}},
        {10003, "ISO-8859-1", "IBM278", {{0x5C, 0x71}, {0xC9, 0xE0}}},
        {10004, "ISO-8859-1", "IBM280", {}},
        {10005, "ISO-8859-1", "IBM284", {}},
        {10006, "ISO-8859-1", "IBM285", {{0x00, 0x20}}},
        {10007, "ISO-8859-1", "IBM297", {}},
        {10038, "ISO-8859-1", "IBM871", {{0xDE, 0x4A}, {0xFE, 0xC0}}},
        {10039, "ISO-8859-8", "IBM424",
         {{0x5B, 0xAD}, {0x5D, 0xBD}, {0x5E, 0x5F}, {0xA0, 0x41}, {0xA8, 0xBB}, {0xAA, 0x9A},
          {0xAC, 0xB0}, {0xBA, 0x9B}}},
    };
    for (const IconvCase& c : cases) {
        const CodePageEntry& e = Entry(c.id);
        int compared = 0;
        for (int pc = 0; pc < 256; ++pc) {
            auto system = IconvByte(c.pcCharset, c.hostCharset, static_cast<std::uint8_t>(pc));
            auto diff = c.differences.find(static_cast<std::uint8_t>(pc));
            // A listed code must hold the listed value, and iconv must not give that value. For
            // 10009, PC 5B must go to AD here and to something else, or nothing, in iconv; once
            // the two agree, the entry is reported as stale.
            if (diff != c.differences.end()) {
                EXPECT_EQ(e.pPcToHost[pc], diff->second) << c.hostCharset << " pc " << pc;
                EXPECT_NE(system, std::optional<std::uint8_t>(diff->second)) << "stale difference " << pc;
            } else if (system) {
                EXPECT_EQ(e.pPcToHost[pc], *system) << c.hostCharset << " pc " << pc;
                ++compared;
            }
        }
        // Without this check, a charset unknown to iconv would pass unnoticed: IconvByte would
        // return nothing for all 256 codes and nothing would be compared. Listed differences are
        // not counted, so 10002 with its 14 can reach 242 at most.
        EXPECT_GT(compared, 200) << c.hostCharset << " is missing from the system";
    }
}

TEST(CodePage, EntriesSharingATableGiveTheSameTranslation)
{
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {
        {10002, 10012}, {10003, 10010}, {10005, 10014}, {10008, 10018}, {10009, 10017}, {10011, 10016}};
    for (auto [a, b] : pairs)
        EXPECT_EQ(Entry(a).pPcToHost, Entry(b).pPcToHost) << a << " " << b;
}

TEST(CodePage, SelectBuildsBothActiveTables)
{
    SelectCodePage(10013);
    EXPECT_EQ(Wnd.HostToPc[0xC1], 'A');
    EXPECT_EQ(Wnd.PcToHost[0x41], 0xC1);
    EXPECT_EQ(Wnd.HostToPc[0x15], 0x0C); // NL moves to the next row
    EXPECT_EQ(Wnd.HostToPc[0x25], 0x0A);
    // Getting each of these codes back after a round trip also shows that no two of them share a
    // host code.
    for (int pc = 0; pc < 256; ++pc) {
        if (pc != 0x85) { // PC 85 goes to host NL, which reads as 0C
            EXPECT_EQ(Wnd.HostToPc[Wnd.PcToHost[pc]], pc) << pc;
        }
    }

    // This page sends both PC 00 and PC 80 to host 20, so the reverse table can restore only one
    // of them, and PC 00 does not survive a round trip. Host 00 is left without a source and reads
    // as a PC blank, 20.
    SelectCodePage(10006);
    EXPECT_EQ(Wnd.PcToHost[0x00], 0x20);
    EXPECT_EQ(Wnd.PcToHost[0x80], 0x20);
    EXPECT_EQ(Wnd.HostToPc[0x20], 0x80); // the highest PC code wins
    EXPECT_EQ(Wnd.HostToPc[0x00], 0x20); // reached by no PC code
}

TEST(CodePage, UnknownIdSelectsCcsid500)
{
    SelectCodePage(4711);
    const CodePageEntry& t500 = Entry(10008);
    for (int pc = 0; pc < 256; ++pc)
        EXPECT_EQ(Wnd.PcToHost[pc], t500.pPcToHost[pc]);
    // The two fallbacks differ: an unknown id translates with the CCSID 500 table but reports
    // CCSID 37.
    EXPECT_EQ(GetHostCCSID(4711), 37);
    EXPECT_EQ(GetHostCCSID(10039), 424);
}

TEST(CodePage, TranslatesBuffersBothWaysAndIgnoresEmptyLengths)
{
    SelectCodePage(10013);
    std::uint8_t text[] = {'H', 'i', '!', 0};
    // The length leaves out the terminating NUL, which stays untranslated, so the buffer can still
    // be compared as a C string.
    AsciiToEbcdic(text, 3);
    EXPECT_EQ(text[0], 0xC8);
    EXPECT_EQ(text[1], 0x89);
    EXPECT_EQ(text[2], 0x5A);
    EbcdicToAscii(text, 3);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "Hi!");
    AsciiToEbcdic(text, 0);
    // A negative length must do nothing; taken as an unsigned count it would run far beyond the
    // four-byte array.
    EbcdicToAscii(text, -5);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "Hi!");
}

TEST(CodePage, LooksUpIdsByCcsidIndexAndName)
{
    // The PC code page decides between entries with the same host CCSID: 37 gives 10009 with 437
    // but 10013 with 850. Each lookup has its own answer for no match: 10008 by CCSID, 0 by index
    // and 10009 by name.
    EXPECT_EQ(CodePageFromCCSID(37, 437), 10009u);
    EXPECT_EQ(CodePageFromCCSID(37, 850), 10013u);
    EXPECT_EQ(CodePageFromCCSID(871, 850), 10008u);
    EXPECT_EQ(CodePageFromCCSID(278), 10008u); // 278 exists only for PC code page 865
    EXPECT_EQ(CodePageFromIndex(0), 10001u);
    EXPECT_EQ(CodePageFromIndex(18), 10039u);
    EXPECT_EQ(CodePageFromIndex(19), 0u);
    EXPECT_EQ(CodePageFromIndex(-1), 0u);

    ASSERT_TRUE(LoadSourceStringTable());
    for (int i = 0; i < kCodePageCount; ++i) {
        std::optional<std::string> name = LoadResString(CodePageTable[i].nID, 51);
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(name) << CodePageTable[i].nID;
        EXPECT_EQ(CodePageFromName(*name), CodePageTable[i].nID);
    }
    EXPECT_EQ(CodePageFromName("Atlantis (999)"), 10009u);
}

} // namespace

TEST(CodePage, PcBytesShowAsLatin1OrAsHebrewLettersUnderTheHebrewCodePage)
{
    struct Case {
        std::uint32_t id;
        std::uint8_t pc;
        char16_t shown;
    };
    const Case cases[] = {
        {10039, 0xE0, u'\u05D0'}, // alef
        {10039, 0xFA, u'\u05EA'}, // tav
        {10039, 0xDF, u'\u00DF'}, // outside the letters: Latin-1
        {10039, 0xFB, u'\u00FB'},
        {10039, 'A', u'A'},
        {10009, 0xE0, u'\u00E0'}, // any other code page: Latin-1
        {10008, 0xFA, u'\u00FA'},
    };
    for (const Case& c : cases) {
        // The mapping follows the active page, so each case selects its own before the check.
        SelectCodePage(c.id);
        EXPECT_EQ(PcCharToUnicode(c.pc), c.shown) << c.id << " " << int(c.pc);
    }
    SelectCodePage(10039);
    EXPECT_EQ(PcCharToUnicode(Wnd.HostToPc[0x41]), u'\u05D0'); // host alef reaches the screen as alef
    EXPECT_EQ(UnicodeToPcChar(u'\u05D0'), 0xE0);                // and a typed alef goes back as PC E0
    EXPECT_EQ(UnicodeToPcChar(u'\u05EA'), 0xFA);
    EXPECT_EQ(UnicodeToPcChar(u'\u00E9'), 0xE9);
    EXPECT_EQ(UnicodeToPcChar(u'\u20AC'), -1);
    // With another page active, the letter that gave E0 above has no PC code and yields -1.
    SelectCodePage(kDefaultCodePageID);
    EXPECT_EQ(UnicodeToPcChar(u'\u05D0'), -1);
}
