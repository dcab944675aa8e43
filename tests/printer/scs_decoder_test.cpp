/*
 * Feeds SCS records to the decoder and compares the resulting print stream with the expected text.
 * Most cases are rows of one table: a row gives the records of a whole job, and a single
 * parameterised test decodes them in turn and joins the output. Two separate tests look at the
 * format left behind by the horizontal and vertical format controls, where the limits on tab stops
 * and channels don't show in the stream. Text in the records is EBCDIC, so the code page has to be
 * selected before records are built and before they are decoded.
 */
#include "printer/scs_decoder.h"

#include "core/wnd_data.h"
#include "host/code_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes E(const std::string& text)
{
    SelectCodePage(10013); // the cases are built before any test runs
    Bytes b(text.begin(), text.end());
    AsciiToEbcdic(b.data(), int(b.size()));
    return b;
}

// Takes ints so that control bytes and decimal parameters can be listed without a cast for each
// one.
Bytes B(std::initializer_list<int> bytes) { return Bytes(bytes.begin(), bytes.end()); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int k = 0; k < n; ++k)
        out += s;
    return out;
}

// Writes bytes outside printable ASCII as hex, for example a carriage return as <0D>, so that a
// failed comparison can be read. The test passes both sides through it.
std::string Printable(const std::string& s)
{
    std::string out;
    // The unsigned type matters: a byte such as 0xC1 could otherwise be negative and print as more
    // than two hex digits, too many for the small buffer.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

struct ScsCase {
    const char* name;
    std::vector<Bytes> records; // one job; the last record ends it
    std::string expected;       // the print stream of the whole job
    // The rows that set this expect an empty stream, even where text comes before the bad control:
    // a record that fails delivers nothing.
    bool formatError = false;   // the last record fails
    // Runs after the default format is set and before the first record, so a row can change the
    // format or the settings for the whole job.
    std::function<void(ScsFormat&, ScsSettings&)> setup = nullptr;
};

const Bytes kSvfChannel2At5 = B({0x2B, 0xC2, 0x05, 66, 1, 66, 5});
const Bytes kSvfChannel2At2 = B({0x2B, 0xC2, 0x05, 66, 1, 66, 2});
const std::string kNL = "\r\n";

void DecodeFormFeeds(ScsFormat& f, ScsSettings&) { f.bDecodeFormFeed = true; }
void TopMargin3(ScsFormat& f, ScsSettings&) { f.nTM = 3; }
void KeepLeadingFF(ScsFormat&, ScsSettings& s) { s.removeLeadingFF = false; }

// Rows that split a control over two records check that the decoder remembers a half-read control
// between calls. A row's name becomes part of its test's name, so it has to be unique and made of
// letters and digits only.
std::vector<ScsCase> Cases()
{
    // Some expected counts worked out: a tab from column 2 to a stop at 10 gives 8 spaces; a new
    // line at bottom margin 60 of a 66-line page gives 66 - 60 + 1 = 7 line ends; a column kept
    // after 200 characters is capped at 132, hence 131 spaces. Literals such as "\xC1\xC2" "B" are
    // split because a hex escape would otherwise take the B as another digit. The row with a NUL
    // gives its length, since the string would end at the NUL without it.
    return {
        {"Data", {E("ABC")}, "ABC"},
        {"NewLine", {Cat({E("AB"), B({0x15}), E("C")})}, "AB\r\nC"},
        {"CarriageReturnOverprints", {Cat({E("ABC"), B({0x0D}), E("XYZ"), B({0x0D, 0x25})})}, "ABC\rXYZ\r\r\n"},
        {"CarriageReturnNewLinePair", {Cat({E("AB"), B({0x0D, 0x15}), E("C")})}, "AB\r\nC"},
        {"CarriageReturnNewLineAcrossRecords", {Cat({E("AB"), B({0x0D})}), Cat({B({0x15}), E("C")})}, "AB\r\nC"},
        {"CarriageReturnBeforeFormFeedDropped", {Cat({E("A"), B({0x0D, 0x0C}), E("B")})}, "A\fB"},
        {"CarriageReturnAtRecordEndThenData", {Cat({E("AB"), B({0x0D})}), E("C")}, "AB\rC"},
        {"LineFeedKeepsColumn", {Cat({E("AB"), B({0x25}), E("C")})}, "AB\r\n  C"},
        {"LineFeedBeforeCarriageReturnNoPadding", {Cat({E("AB"), B({0x25, 0x0D}), E("C")})}, "AB\r\n\rC"},
        {"LeadingFormFeedRemoved", {Cat({B({0x0C}), E("A")})}, "A"},
        {"OnlyTheJobsFirstFormFeedRemoved", {Cat({B({0x0C, 0x0C}), E("A")})}, "\fA"},
        {"LaterRecordsLeadingFormFeedKept", {Cat({B({0x0C}), E("A")}), Cat({B({0x0C}), E("B")})}, "A\fB"},
        {"LeadingFormFeedKeptWhenSettingOff", {Cat({B({0x0C}), E("A")})}, "\fA", false, KeepLeadingFF},
        {"FormFeedDecodedAsLines", {Cat({E("A"), B({0x0C}), E("B")})}, "A" + Repeat(kNL, 66) + "B", false,
         DecodeFormFeeds},
        {"FormFeedLastOfJobEndsThere", {Cat({E("A"), B({0x0C})})}, "\r\n\r\nA\f", false, TopMargin3},
        {"FormFeedAtRecordEndTopMarginNext", {Cat({E("A"), B({0x0C})}), E("B")}, "\r\n\r\nA\f\r\n\r\nB", false,
         TopMargin3},
        {"HorizontalTabWithoutStops", {Cat({E("A"), B({0x05}), E("B")})}, "A B"},
        {"HorizontalTabToStop", {Cat({B({0x2B, 0xC1, 0x05, 0, 0, 0, 10}), E("A"), B({0x05}), E("B")})},
         "A" + std::string(8, ' ') + "B"},
        {"HorizontalTabPastMaximumPosition",
         {Cat({B({0x2B, 0xC1, 0x04, 5, 1, 5}), E("ABCDE"), B({0x05}), E("F")})}, "ABCDE\r\n F"},
        {"ChannelSelect", {Cat({kSvfChannel2At5, E("A"), B({0x04, 0x82}), E("B")})}, "A" + Repeat(kNL, 4) + " B"},
        {"ChannelSelectAcrossRecords", {Cat({kSvfChannel2At5, E("A"), B({0x04})}), Cat({B({0x82}), E("B")})},
         "A" + Repeat(kNL, 4) + " B"},
        {"ChannelUndefinedActsAsLineFeed", {Cat({E("A"), B({0x04, 0x83}), E("B")})}, "A\r\n B"},
        {"ChannelBeforeCurrentLineAdvancesPage",
         {Cat({kSvfChannel2At2, E("A"), B({0x15, 0x15}), E("B"), B({0x04, 0x82}), E("C")})},
         "A\r\n\r\nB" + Repeat(kNL, 63 + 2) + " C"},
        {"ChannelInvalid", {Cat({E("A"), B({0x04, 0x99}), E("B")})}, "", true},
        {"VerticalTabToChannel", {Cat({kSvfChannel2At5, E("A"), B({0x0B}), E("B")})}, "A" + Repeat(kNL, 4) + "B"},
        {"VerticalTabWithoutChannelActsAsLineFeed", {Cat({E("AB"), B({0x0B}), E("C")})}, "AB\r\n  C"},
        {"RightMarginWraps", {Cat({B({0x2B, 0xC1, 0x04, 10, 1, 5}), E("ABCDEFG")})}, "ABCDE\r\nFG"},
        {"LeftMarginPadsNewLines", {Cat({B({0x2B, 0xC1, 0x04, 20, 3, 10}), E("A"), B({0x15}), E("B")})},
         "A\r\n  B"},
        {"ShfExample", {Cat({B({0x2B, 0xC1, 0x04, 0x50, 0x0A, 0x46}), E("A")})}, "A"},
        {"ShfRightMarginNotPastLeft", {Cat({E("A"), B({0x2B, 0xC1, 0x04, 0x50, 0x0A, 0x05}), E("B")})}, "", true},
        {"ShfMaximumPositionAbove132", {Cat({B({0x2B, 0xC1, 0x02, 133})})}, "", true},
        {"ShfLeftMarginPastMaximum", {Cat({B({0x2B, 0xC1, 0x03, 20, 30})})}, "", true},
        {"ShfTabOutsideMargins", {Cat({B({0x2B, 0xC1, 0x05, 80, 10, 70, 5})})}, "", true},
        {"ShfParametersPastRecord", {Cat({E("A"), B({0x2B, 0xC1, 0x04, 0x50})})}, "", true},
        {"FormatControlWithoutCount", {Cat({E("A"), B({0x2B, 0xC1})})}, "", true},
        {"FormatControlAtRecordEnd", {Cat({E("A"), B({0x2B})})}, "", true},
        {"SvfPageLengthZeroIsDefault", {Cat({B({0x2B, 0xC2, 0x02, 0}), E("A")})}, "A"},
        {"SvfPageLength200IsDefault", {Cat({B({0x2B, 0xC2, 0x02, 200}), E("A")})}, "A"},
        {"SvfTopMarginPastPage", {Cat({B({0x2B, 0xC2, 0x03, 66, 70})})}, "", true},
        {"SvfBottomMarginPastPage", {Cat({B({0x2B, 0xC2, 0x04, 40, 1, 50})})}, "", true},
        {"SvfZeroCountReadsSixBytes", {Cat({B({0x2B, 0xC2, 0x00, 66, 1, 66}), E("A")})}, "A"},
        {"BottomMarginNewLineAdvancesPage",
         {Cat({B({0x2B, 0xC2, 0x04, 66, 1, 60}), E("A"), Bytes(59, 0x15), E("B"), B({0x15}), E("C")})},
         "A" + Repeat(kNL, 59) + "B" + Repeat(kNL, 7) + "C"},
        {"LineDensityWithValue", {Cat({B({0x2B, 0xC6, 0x02, 6}), E("A")})}, "A"},
        {"LineDensityWithoutValue", {Cat({B({0x2B, 0xC6, 0x01}), E("A")})}, "A"},
        {"TextOrientationIgnored", {Cat({B({0x2B, 0xD1, 0x03, 0x83, 0}), E("A")})}, "A"},
        {"PrintDensityIgnored", {Cat({B({0x2B, 0xD2, 0x04, 0x29, 0, 10}), E("A")})}, "A"},
        {"PresentationMediaIgnored", {Cat({B({0x2B, 0xD2, 0x02, 0x48}), E("A")})}, "A"},
        {"AsciiTransparentSkipped", {Cat({B({0x2B, 0xFE, 0x04, 0x35, 0x41, 0x42}), E("A")})}, "A"},
        {"FormatControlUndefined", {Cat({B({0x2B, 0xD3, 0x02, 0x00})})}, "", true},
        {"SetAttributeIgnored", {Cat({B({0x28, 0x42, 0xF2}), E("A"), B({0x28, 0x00, 0x00}), E("B")})}, "AB"},
        {"SetAttributeUndefined", {Cat({E("A"), B({0x28, 0x99, 0x00})})}, "", true},
        {"SetAttributePastRecord", {Cat({E("A"), B({0x28, 0x42})})}, "", true},
        {"GraphicEscapeDropsNextByte", {Cat({B({0x08, 0xC1}), E("B")})}, "B"},
        {"TransparentData", {Cat({B({0x35, 0x03, 0xC1, 0x15, 0xC3, 0x0D}), E("D")})}, "\xC1\x15\xC3\rD"},
        {"TransparentCountAcrossRecords", {Cat({E("A"), B({0x35})}), Cat({B({0x02, 0xC1, 0xC2}), E("B")})},
         "A\xC1\xC2" "B"},
        {"TransparentDataAcrossRecords", {Cat({B({0x35, 0x02, 0xC1})}), Cat({B({0xC2}), E("B")})}, "\xC1\xC2" "B"},
        {"BackSpace", {Cat({E("AB"), B({0x16, 0x16}), E("__")})}, "AB\b\b__"},
        {"BackSpaceAtFirstColumn", {Cat({B({0x16}), E("A")})}, "A"},
        {"NulKeepsTheRestOfTheRecord", {Cat({E("A"), B({0x00}), E("B")})}, std::string("A\0B", 3)},
        {"InterRecordSeparator", {Cat({E("A"), B({0x1E}), E("B")})}, "A\r\nB"},
        {"PresentationControlsIgnored", {Cat({E("A"), B({0x14, 0x24}), E("B")})}, "AB"},
        {"BellPrintsNothing", {Cat({E("A"), B({0x2F}), E("B")})}, "AB"},
        {"UndefinedControlIsData", {Cat({B({0x01}), E("A")})}, "\x01" "A"},
        {"KeptColumnCappedAtMaximumPosition", {Cat({Bytes(200, 0xC1), B({0x25}), E("X")})},
         std::string(200, 'A') + kNL + std::string(131, ' ') + "X"},
        {"LeftMarginBeyondRightMarginCannotLoop",
         {Cat({B({0x2B, 0xC1, 0x04, 132, 1, 70}), B({0x2B, 0xC1, 0x03, 132, 100}), E("A"), B({0x15}), E("B")})},
         "A\r\n" + std::string(69, ' ') + "B"},
        {"BottomMarginAboveTopMarginCannotLoop",
         {Cat({B({0x2B, 0xC2, 0x04, 66, 5, 1}), E("A"), B({0x0C}), E("B")})}, "A\f\r\n\r\n\r\n\r\nB"},
    };
}

class ScsDecoderTable : public ::testing::TestWithParam<ScsCase> {
protected:
    // The selected code page is shared state and not part of the decoder, so it is set again
    // before each row.
    void SetUp() override { SelectCodePage(10013); }
};

TEST_P(ScsDecoderTable, RecordsToPrintStream)
{
    const ScsCase& c = GetParam();
    ScsSettings settings;
    settings.printToPrinter = false;
    ScsDecoder decoder(settings);
    decoder.BeginJob();
    SetDefaultFormat(decoder.Format());
    // Set after the defaults so that they can't replace it, and before the row's setup, which may
    // turn it on again.
    decoder.Format().bDecodeFormFeed = false; // the forms file's default
    if (c.setup) {
        c.setup(decoder.Format(), settings);
        // The setup edits the format in place but the settings only in this local variable, so
        // they have to be handed to the decoder again.
        decoder.SetSettings(settings);
    }
    std::string stream;
    ScsDecoder::Result last = ScsDecoder::Result::Ok;
    for (std::size_t r = 0; r < c.records.size(); ++r) {
        // Starts with a stray byte that no row expects. If the decoder added to the buffer without
        // clearing it first, <EE> would appear in the stream, also for records that fail or print
        // nothing.
        Bytes out{0xEE};
        // The last record of the row also ends the job. Some rows depend on this: a form feed at
        // the end of the job writes no top margin after it, while one at the end of an earlier
        // record does.
        last = decoder.DecodeFormatControl(c.records[r].data(), c.records[r].size(), r + 1 == c.records.size(), out);
        stream.append(out.begin(), out.end());
    }
    EXPECT_EQ(last, c.formatError ? ScsDecoder::Result::FormatError : ScsDecoder::Result::Ok);
    EXPECT_EQ(Printable(stream), Printable(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Controls, ScsDecoderTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScsDecoder, ShfKeepsTheFirst131TabStopsAscending)
{
    // The count covers itself, the three parameters and the 133 stops: 4 + 133 = 137.
    Bytes shf = {0x2B, 0xC1, std::uint8_t(4 + 133), 132, 1, 132};
    for (int k = 0; k < 133; ++k)
        shf.push_back(std::uint8_t(132 - k % 132)); // 132 down to 1, then 132 again
    ScsDecoder decoder;
    decoder.BeginJob();
    Bytes out;
    ASSERT_EQ(decoder.DecodeFormatControl(shf.data(), shf.size(), false, out), ScsDecoder::Result::Ok);
    const ScsFormat& f = decoder.Format();
    ASSERT_EQ(f.nTabs, 131);
    // The first 131 stops sent run from 132 down to 2. The later 1 and the second 132 are dropped,
    // so after sorting the smallest is 2 and the largest 132. The array is used from index 1.
    EXPECT_EQ(f.anTabs[1], 2);
    EXPECT_EQ(f.anTabs[131], 132);
    for (int k = 2; k <= 131; ++k)
        EXPECT_LE(f.anTabs[k - 1], f.anTabs[k]);
}

TEST(ScsDecoder, SvfKeepsTwelveChannelsAndEarlierLines)
{
    Bytes svf = {0x2B, 0xC2, std::uint8_t(4 + 14), 66, 1, 66};
    for (int k = 0; k < 14; ++k)
        svf.push_back(std::uint8_t(k == 3 ? 70 : 10 + k)); // channel 5 outside the margins
    ScsDecoder decoder;
    decoder.BeginJob();
    Bytes out;
    ASSERT_EQ(decoder.DecodeFormatControl(svf.data(), svf.size(), false, out), ScsDecoder::Result::Ok);
    // A reference to the decoder's own format, so the checks after the second control see the
    // updated values without fetching it again.
    const ScsFormat& f = decoder.Format();
    EXPECT_EQ(f.nChannels, 12);
    EXPECT_EQ(f.anChannelLine[2], 10);
    EXPECT_EQ(f.anChannelLine[5], 0);
    // Channel 12 comes from step 10, so its line is 10 + 10 = 20. The values for the three
    // channels beyond it are not kept.
    EXPECT_EQ(f.anChannelLine[12], 20);

    // A count of 5 leaves room for one channel line only, so channel 2 moves to 30 and channel 3
    // keeps the 11 from before.
    const Bytes shorter = {0x2B, 0xC2, 0x05, 66, 1, 66, 30};
    ASSERT_EQ(decoder.DecodeFormatControl(shorter.data(), shorter.size(), false, out), ScsDecoder::Result::Ok);
    EXPECT_EQ(f.anChannelLine[2], 30);
    EXPECT_EQ(f.anChannelLine[3], 11) << "channels after the last one given keep their lines";
}

} // namespace
