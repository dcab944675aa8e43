/*
 * Turns SCS records into printer bytes, expanding margins, tabs, channels and page moves into
 * blanks and line ends. DecodeFormatControl creates a Run for the record; Record first settles
 * what the previous record left open, then hands bytes to Control, whose handlers write through
 * StuffChar. Position, margins and pending flags live in the ScsFormat, which outlasts the Run, so
 * a control split between two records is completed by the second. BeginJob resets that state
 * between jobs. A FormatError drops the record's output, while format changes already made stay.
 */
#include "printer/scs_decoder.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"

#include <algorithm>
#include <new>
#include <strings.h>

namespace {

constexpr std::uint8_t kVCS = 0x04, kHT = 0x05, kGE = 0x08, kVT = 0x0B, kFF = 0x0C, kCR = 0x0D, kENP = 0x14,
                       kNL = 0x15, kBS = 0x16, kIRS = 0x1E, kINP = 0x24, kLF = 0x25, kSA = 0x28, kFMT = 0x2B,
                       kBEL = 0x2F, kTRN = 0x35, kBlank = 0x40;
constexpr std::uint8_t kSHF = 0xC1, kSVF = 0xC2, kSLD = 0xC6;

// A control that cannot be decoded: the rest of the record is dropped.
struct FormatError {};

} // namespace

ScsSettings ScsSettingsOf(const CWndData& w)
{
    ScsSettings s;
    s.translateNonTransparent = w.bTranslateNonTransparent != 0;
    s.translateTransparent = w.bTranslateTransparent != 0;
    s.removeLeadingFF = w.bRemoveLeadingFF != 0;
    s.printToPrinter = strcasecmp(w.szPrintTo, "Printer") == 0;
    s.beepEnable = w.bBeepEnable != 0;
    return s;
}

// One record's decoding: the primitives work on the decoder's format and this output.
class ScsDecoder::Run {
public:
    // Holds references, so the settings, format and output must outlive the Run;
    // DecodeFormatControl uses it as a temporary.
    Run(const ScsSettings& s, ScsFormat& f, std::vector<std::uint8_t>& out) : s(s), f(f), out(out) {}

    void Record(const std::uint8_t* data, std::size_t length, bool bEndJob);

private:
    // Tells NewLine which control asked: a line feed takes no left margin, and a tab counts the
    // page move without the current line.
    enum NewLineKind { ForNL, ForLF, ForHT };

    void StuffChar(std::uint8_t byte, bool bAdvance, bool bTranslate);
    void Stuff(std::uint8_t byte, bool bAdvance) { StuffChar(byte, bAdvance, s.translateNonTransparent); }
    void NextLine(bool bPadLeft, bool bDeferPad, bool bEmit, bool bNoPageCheck);
    void NextPage(bool bInclusive);
    void AlignMargins(bool bForce);
    void BackSpace();
    void SetNextTabIndex();
    void Blanks(int count);
    int PadLimit() const;
    void NewLine(NewLineKind kind);
    void KeepColumn(int column, int nextTab, bool nextIsCR);
    void Lines(int count);
    void Channel(std::uint8_t code, bool nextIsCR);
    void LineFeed(bool nextIsCR);
    void VerticalTab(bool nextIsCR);
    void HorizontalTab();
    void FormFeed(bool last, bool bEndJob);
    std::size_t Control(const std::uint8_t* p, std::size_t left, bool bEndJob);
    std::size_t FormatControl(const std::uint8_t* p, std::size_t left);
    void HorizontalFormat(const std::uint8_t* params, int count);
    void VerticalFormat(const std::uint8_t* params, int count);
    void OtherFormat(std::uint8_t type, const std::uint8_t* params, int count);

    const ScsSettings& s;
    ScsFormat& f;
    std::vector<std::uint8_t>& out;
};

// Writes one byte. An advancing byte that would land beyond the right margin first starts a new
// line: with a right margin of 80, the byte at column 81 goes to the left margin of the next line.
// Controls are written without advancing, so they neither wrap nor move the column.
void ScsDecoder::Run::StuffChar(std::uint8_t byte, bool bAdvance, bool bTranslate)
{
    if (bAdvance && f.bHorizontalFormatSet && f.nColumn > f.nRM)
        NextLine(true, false, true, false);
    // The decoder's own CR, LF and blanks are host codes too, so they go through the same table as
    // the data.
    out.push_back(bTranslate ? Wnd.HostToPc[byte] : byte);
    if (bAdvance) {
        ++f.nColumn;
        SetNextTabIndex();
    }
}

// Padding never reaches past the line: the maximum print position, or the right margin
// when the host set one (which would wrap again).
int ScsDecoder::Run::PadLimit() const
{
    int limit = std::min(f.nMPP, kMaxPrintPosition);
    if (f.bHorizontalFormatSet)
        limit = std::min(limit, f.nRM);
    return std::max(limit, 1);
}

void ScsDecoder::Run::Blanks(int count)
{
    // At column 130 with a limit of 132, a request for 10 writes 2. A zero or negative count
    // writes nothing.
    count = std::min(count, PadLimit() - f.nColumn);
    for (int k = 0; k < count; ++k)
        Stuff(kBlank, true);
}

// Starts a new line at column 1. Without bEmit no line end is written and the line is not counted,
// which serves when the paper is already in place. bDeferPad leaves the left margin to the next
// byte through bAlignPending, so a trailing empty line gets no blanks. bNoPageCheck is for
// NextPage and the loop in AlignMargins, which would otherwise re-enter the page check from here.
void ScsDecoder::Run::NextLine(bool bPadLeft, bool bDeferPad, bool bEmit, bool bNoPageCheck)
{
    f.nColumn = 1;
    if (bEmit) {
        Stuff(kCR, false);
        Stuff(kLF, false);
        if (f.bVerticalFormatSet && (f.nLine >= f.nMPL || f.nLine == f.nBM + 1) && !bNoPageCheck) {
            NextPage(false);
            if (f.bAlignPending) {
                AlignMargins(false);
                f.bAlignPending = false;
            }
        }
        ++f.nLine;
    }
    f.nNextTab = 1;
    f.nColumn = 1;
    if (bPadLeft && f.nLM > 1) {
        if (bDeferPad) {
            f.bAlignPending = true;
            f.bFormFeedAtRecordEnd = false;
        } else {
            Blanks(f.nLM - 1);
        }
    }
}

void ScsDecoder::Run::NextPage(bool bInclusive)
{
    int n = f.nMPL - f.nLine + (bInclusive ? 1 : 0);
    if (bInclusive)
        n = std::max(n, 1); // a page beyond its length still moves to a new line
    n = std::max(n, 0);
    HostLog("NextPage is inserting %d lines", n);
    for (int k = 0; k < n; ++k)
        NextLine(false, true, true, true);
    f.nNextChannel = 1;
    f.nLine = 1;
    f.bFormFeedAtRecordEnd = false;
    // The margins of the new page wait for the next byte; a caller that goes on at once applies
    // them and clears the flag itself.
    f.bAlignPending = true;
}

// Brings the print position to the top and left margins. A top margin of 4 takes three line ends,
// and the left margin is padded on the last of them.
void ScsDecoder::Run::AlignMargins(bool bForce)
{
    // When the line is already at or below the top margin, the column alone is aligned. After a
    // real form feed that test cannot be used, because nLine still counts the old page; bForce and
    // bFormFeedAtRecordEnd override it.
    if (f.nTM < 2 || (f.nTM <= f.nLine && !f.bFormFeedAtRecordEnd && !bForce)) {
        NextLine(true, false, false, false);
    } else {
        for (int k = 1; k < f.nTM; ++k) // no page check: a bottom margin above the top cannot loop
            NextLine(k == f.nTM - 1, false, true, true);
    }
    f.nNextChannel = 1;
    if (f.bFormFeedAtRecordEnd || bForce || f.nLine < f.nTM)
        f.nLine = f.nTM;
    f.bFormFeedAtRecordEnd = false;
}

void ScsDecoder::Run::BackSpace()
{
    // Column 1 has nothing to its left, so no backspace is written.
    if (f.nColumn == 1)
        return;
    Stuff(kBS, false);
    --f.nColumn;
    SetNextTabIndex();
}

// Finds the first stop to the right of the column, but never goes past the last index. With stops
// 10, 20 and 30, column 12 gives index 2 and column 35 gives index 3, a stop already passed, which
// HorizontalTab handles.
void ScsDecoder::Run::SetNextTabIndex()
{
    f.nNextTab = 1;
    if (f.nTabs > 1)
        while (f.nNextTab < f.nTabs && f.anTabs[f.nNextTab] <= f.nColumn)
            ++f.nNextTab;
}

void ScsDecoder::Run::NewLine(NewLineKind kind)
{
    // On the bottom margin or the last line, the move goes to the next page instead of into the
    // margin.
    if (f.bVerticalFormatSet && (f.nLine == f.nBM || f.nLine == f.nMPL))
        NextPage(kind != ForHT);
    else
        NextLine(kind != ForLF, true, true, false);
}

// A line feed or channel move keeps the print column, so blanks lead back to it: column 10 takes
// nine. A following CR would undo that, so the padding is then left out.
void ScsDecoder::Run::KeepColumn(int column, int nextTab, bool nextIsCR)
{
    if (nextIsCR)
        return;
    Blanks(column - 1);
    f.nNextTab = nextTab;
}

void ScsDecoder::Run::Lines(int count)
{
    // The left margin is requested for the last line only, so the lines passed over carry no
    // blanks.
    for (int k = 1; k <= count; ++k)
        NextLine(k == count, true, true, false);
}

void ScsDecoder::Run::LineFeed(bool nextIsCR)
{
    const int column = f.nColumn, tab = f.nNextTab;
    NewLine(ForLF);
    KeepColumn(column, tab, nextIsCR);
}

void ScsDecoder::Run::Channel(std::uint8_t code, bool nextIsCR)
{
    int channel = 0;
    // 0x81 to 0x89 are channels 1 to 9, and 0x7A to 0x7C are 10 to 12, so 0x7B selects channel 11.
    if (code >= 0x81 && code <= 0x89)
        channel = code - 0x80;
    else if (code >= 0x7A && code <= 0x7C)
        channel = code - 0x7A + 10;
    else {
        HostLog("**ERROR** Invalid channel number [0x%02X]", code);
        throw FormatError{};
    }
    const int line = f.anChannelLine[channel];
    if (line == 0) {
        HostLog("Channel %d undefined, performing LF", channel);
        LineFeed(nextIsCR);
        return;
    }
    const int column = f.nColumn, tab = f.nNextTab;
    // A target on the current line counts as passed, so it is reached on the next page.
    if (line > f.nLine) {
        Lines(line - f.nLine);
    } else {
        NextPage(false);
        if (f.bAlignPending) {
            AlignMargins(false);
            f.bAlignPending = false;
        }
        f.nLine = 0;
        HostLog("Channel %d precedes current print line, advancing page", channel);
        Lines(line);
    }
    KeepColumn(column, tab, nextIsCR);
}

void ScsDecoder::Run::VerticalTab(bool nextIsCR)
{
    int index = f.nNextChannel;
    while (index <= f.nChannels && f.anChannelLine[index] <= f.nLine)
        ++index;
    if (index > f.nChannels) {
        LineFeed(nextIsCR);
        return;
    }
    f.nNextChannel = index + 1;
    Lines(f.anChannelLine[index] - f.nLine);
}

void ScsDecoder::Run::HorizontalTab()
{
    if (f.bHorizontalFormatSet && f.nColumn > f.nMPP) {
        NewLine(ForHT);
        Stuff(kBlank, true);
        return;
    }
    // 0 stands for no further stop. A missing or passed stop costs one blank, while a stop at 20
    // seen from column 12 writes eight.
    const int tab = f.nNextTab <= f.nTabs ? f.anTabs[f.nNextTab++] : 0;
    if (tab == f.nColumn)
        return;
    if (tab == 0 || tab < f.nColumn)
        Stuff(kBlank, true);
    else
        Blanks(tab - f.nColumn);
}

void ScsDecoder::Run::FormFeed(bool last, bool bEndJob)
{
    const bool first = !f.bFormFeedSeen;
    f.bFormFeedSeen = true;
    // A leading form feed is dropped if nothing has moved the position beyond the margins. The
    // seen flag is set before this test, so a second one is kept.
    if (s.removeLeadingFF && first && f.nLine <= f.nTM && f.nColumn <= f.nLM)
        return;
    // Here the page change is made of line ends; otherwise the form feed byte itself goes to the
    // output.
    if (f.bDecodeFormFeed) {
        NextPage(true);
        return;
    }
    Stuff(kFF, false);
    // At the very end of the job no data follows, so margins for another page would be wasted.
    if (last && bEndJob)
        return;
    // More records may follow. The flag remembers that the paper is at the top of a page although
    // nLine was not reset.
    if (last) {
        f.bAlignPending = true;
        f.bFormFeedAtRecordEnd = true;
    } else {
        AlignMargins(true);
    }
}

// count includes its own byte: a count of 4 brings three values, the maximum position, left margin
// and right margin, and tab stops start at p[3]. A parameter of 0 selects the default. Values are
// checked in this order against those just set, and the ones before a faulty value remain in
// force.
void ScsDecoder::Run::HorizontalFormat(const std::uint8_t* p, int count)
{
    HostLog("Setting horizontal format (SHF)");
    f.bHorizontalFormatSet = true;
    if (count == 1) {
        HostLog("Setting default horizontal margins and tab stops");
        f.nMPP = f.nRM = kMaxPrintPosition;
        f.nLM = 1;
        for (int k = 1; k <= kMaxPrintPosition; ++k)
            f.anTabs[k] = k;
        return;
    }
    const bool zero = count == 0;
    // A zero count is still followed by three parameters, which FormatControl has included in the
    // size.
    if (zero)
        count = 4;
    // A value in error is not taken.
    if (count >= 2) {
        if (p[0] > kMaxPrintPosition) {
            HostLog("**ERROR** Maximum print position > 132");
            throw FormatError{};
        }
        f.nMPP = p[0] ? p[0] : kMaxPrintPosition;
        if (p[0] == 0)
            HostLog("MPP = %d (default)", f.nMPP);
    }
    if (count >= 3) {
        const int lm = p[1] ? p[1] : 1;
        if (lm > f.nMPP) {
            HostLog("**ERROR** Left margin is past maximum print position");
            throw FormatError{};
        }
        f.nLM = lm;
    }
    if (count >= 4) {
        const int rm = p[2] ? p[2] : kMaxPrintPosition;
        if (rm <= f.nLM || rm > f.nMPP) {
            HostLog("**ERROR** Right margin is past maximum print position");
            throw FormatError{};
        }
        f.nRM = rm;
    }
    if (zero)
        f.nTabs = 0;
    if (count <= 4)
        return;
    f.nTabs = 0;
    for (int k = 3; k < count - 1; ++k) {
        const int tab = p[k];
        if (f.nTabs >= kMaxTabs) {
            HostLog("Maximum number of tabs has been set");
            break;
        }
        if (tab < f.nLM || tab > f.nRM) {
            HostLog("**ERROR** Horizontal tab = %d is outside margins", tab);
            throw FormatError{};
        }
        // Insertion keeps the stops ascending, as SetNextTabIndex needs: 30, 10, 20 are stored as
        // 10, 20, 30.
        int at = f.nTabs + 1;
        while (at > 1 && f.anTabs[at - 1] > tab) {
            f.anTabs[at] = f.anTabs[at - 1];
            --at;
        }
        f.anTabs[at] = tab;
        ++f.nTabs;
        HostLog("Horizontal tab #%d set to %d", at, tab);
    }
}

void ScsDecoder::Run::VerticalFormat(const std::uint8_t* p, int count)
{
    HostLog("Setting vertical format (SVF)");
    f.bVerticalFormatSet = true;
    if (count == 1) {
        HostLog("Setting default vertical margins and tab stops (channels)");
        f.nMPL = f.nBM = 66;
        f.nTM = 1;
        ResetChannels(f);
        return;
    }
    if (count == 0)
        count = 4;
    // A page length of 0 or above the limit falls back to 66 instead of failing the record.
    if (count >= 2)
        f.nMPL = p[0] == 0 || p[0] > kMaxHostPageLength ? 66 : p[0];
    if (count >= 3) {
        const int tm = p[1] ? p[1] : 1;
        if (tm > f.nMPL) {
            HostLog("**ERROR** Top margin is past maximum print line");
            throw FormatError{};
        }
        f.nTM = tm;
        // Channel 1 follows the top margin, and explicit channels are numbered from 2.
        f.anChannelLine[1] = f.nTM;
        f.nChannels = 1;
    }
    if (count >= 4) {
        const int bm = p[2] ? p[2] : 66;
        if (bm > f.nMPL) {
            HostLog("**ERROR** Bottom margin is past maximum line position");
            throw FormatError{};
        }
        f.nBM = bm;
    }
    if (count <= 4)
        return;
    f.nChannels = 1;
    for (int k = 3; k < count - 1; ++k) {
        if (f.nChannels >= kChannels) {
            HostLog("Max channels set, ignoring rest");
            break;
        }
        const int channel = ++f.nChannels;
        const int line = p[k];
        if (line < f.nTM || line > f.nBM) {
            f.anChannelLine[channel] = 0;
            HostLog("Channel setting is outside margin, ignoring");
        } else {
            f.anChannelLine[channel] = line;
            HostLog("Ch%d = %d", channel, line);
        }
    }
}

void ScsDecoder::Run::OtherFormat(std::uint8_t type, const std::uint8_t* p, int count)
{
    // Without a parameter, -1 matches none of the cases, so the control ends in the error branch.
    const int param = count >= 2 ? p[0] : -1;
    if (type == 0xD1 && param == 0x83) {
        HostLog("Set Text Orientation (STO) (ignored)");
    } else if (type == 0xD2 && param == 0x29) {
        if (count == 4)
            HostLog("Set Print Density (SPD): %d characters per inch (ignored)", p[2]);
        else if (count == 2)
            HostLog("Set Print Density (SPD): default (ignored)");
        else
            HostLog("Set Print Density (SPD): Invalid count");
    } else if (type == 0xD2 && param == 0x48) {
        HostLog("Page Presentation Media (PPM) (ignored)");
    } else if (type == 0xFE && param == 0x35) {
        HostLog("ASCII Transparent (ATRN) (ignored)");
    } else {
        HostLog("**ERROR** Undefined type followed FMT code");
        throw FormatError{};
    }
}

// A format control at p (0x2B, type, count, parameters); returns the bytes it occupies.
// Parameters that run past the record are a format error.
std::size_t ScsDecoder::Run::FormatControl(const std::uint8_t* p, std::size_t left)
{
    if (left < 3) {
        HostLog("**ERROR** Format control runs past the end of the record");
        throw FormatError{};
    }
    const std::uint8_t type = p[1];
    const int count = p[2];
    // The count covers itself and the parameters, with two bytes in front: a count of 5 occupies 7
    // bytes. The minimum of 3 covers a count of 0.
    std::size_t size = std::max<std::size_t>(3, 2 + std::size_t(count));
    if ((type == kSHF || type == kSVF) && count == 0)
        size = 6;
    else if (type == kSLD)
        size = count == 2 ? 4 : 3;
    // Checked before a handler runs, so the handlers can read their parameters without bounds
    // checks.
    if (size > left) {
        HostLog("**ERROR** Format control runs past the end of the record");
        throw FormatError{};
    }
    const std::uint8_t* params = p + 3;
    if (type == kSHF)
        HorizontalFormat(params, count);
    else if (type == kSVF)
        VerticalFormat(params, count);
    else if (type == kSLD)
        HostLog("Set line density (SLD): %d lines per inch (ignored)",
                count == 2 ? (params[0] ? 72 / params[0] : 6) : 6);
    else
        OtherFormat(type, params, count);
    return size;
}

// The control or data byte at p; returns the bytes it occupies.
std::size_t ScsDecoder::Run::Control(const std::uint8_t* p, std::size_t left, bool bEndJob)
{
    // Looking ahead stops at the end of the record; a control cut off there sets a pending flag
    // that Record resolves with the next record's first byte.
    const bool hasNext = left > 1;
    const std::uint8_t next = hasNext ? p[1] : 0;
    switch (p[0]) {
    case kVCS:
        if (!hasNext) {
            f.bChannelPending = true;
            HostLog("SEL channel pending...");
            return 1;
        }
        Channel(next, left > 2 && p[2] == kCR);
        return 2;
    case kHT:
        HorizontalTab();
        return 1;
    case kGE:
        HostLog("Graphic Escape (ignored)");
        return hasNext ? 2 : 1;
    case kVT:
        VerticalTab(hasNext && next == kCR);
        return 1;
    case kFF:
        FormFeed(!hasNext, bEndJob);
        return 1;
    case kCR:
        if (!hasNext) {
            f.bCRPending = true;
            HostLog("CR pending...");
        } else if (next == kNL) {
            // CR and NL together make one new line, so both bytes are consumed.
            NextLine(true, true, true, false);
            return 2;
        } else if (next == kFF) {
            HostLog("CR-FF encountered, CR ignored");
        } else {
            Stuff(kCR, false);
            f.nColumn = f.nLM;
            SetNextTabIndex();
        }
        return 1;
    case kENP:
        HostLog("Enable Presentation (ENP)");
        return 1;
    case kIRS:
        HostLog("Inter-Record Separator (IRS) code encountered");
        // Reached for an IRS outside a transparent run; inside one, Record has already copied the
        // byte as data.
        f.bTransparent = false;
        [[fallthrough]];
    case kNL:
        if (f.bVerticalFormatSet && (f.nLine == f.nBM || f.nLine == f.nMPL)) {
            // A form feed right behind changes the page itself; doing it here too would add an
            // empty page.
            if (next != kFF || !hasNext)
                NextPage(true);
        } else {
            NextLine(true, true, true, false);
        }
        return 1;
    case kBS:
        BackSpace();
        return 1;
    case kINP:
        HostLog("Inhibit Presentation (INP)");
        return 1;
    case kLF:
        LineFeed(hasNext && next == kCR);
        return 1;
    case kSA:
        if (left < 3) {
            HostLog("**ERROR** Set Attribute runs past the end of the record");
            throw FormatError{};
        }
        switch (p[1]) {
        case 0x00: HostLog("Reset characteristics ignored"); break;
        case 0x41: HostLog("Set highlight ignored"); break;
        case 0x42: HostLog("Set colour ignored"); break;
        case 0x43: HostLog("Set character set ignored"); break;
        default: HostLog("**ERROR** Undefined type followed SA code"); throw FormatError{};
        }
        return 3;
    case kFMT:
        return FormatControl(p, left);
    case kBEL:
        if (s.beepEnable)
            BeepAsync();
        return 1;
    case kTRN:
        if (!hasNext) {
            f.bTransparentCountPending = true;
            return 1;
        }
        f.bTransparent = true;
        // The count may exceed what is left of the record; the rest is then taken from the next
        // one.
        f.nTransparentCount = next;
        return 2;
    default:
        Stuff(p[0], true);
        return 1;
    }
}

void ScsDecoder::Run::Record(const std::uint8_t* data, std::size_t length, bool bEndJob)
{
    // Makes the first byte of the job start at the margins.
    if (f.bFirstRecord) {
        f.bFirstRecord = false;
        f.bFormFeedAtRecordEnd = false;
        f.bAlignPending = true;
    }
    std::size_t i = 0;
    // The pending states are settled before any margin is applied, because a channel code or
    // transparent count completes an earlier control and must not be read as data. A pending CR
    // not followed by NL lets the current byte go on to normal decoding.
    while (i < length) {
        if (f.bCRPending) {
            f.bCRPending = false;
            if (data[i] == kNL) {
                NextLine(true, true, true, false);
                ++i;
                continue;
            }
            if (data[i] == kFF) {
                HostLog("CR-FF encountered, CR ignored");
            } else {
                Stuff(kCR, false);
                f.nColumn = f.nLM;
                SetNextTabIndex();
            }
        }
        if (f.bChannelPending) {
            f.bChannelPending = false;
            Channel(data[i], i + 1 < length && data[i + 1] == kCR);
            ++i;
            continue;
        }
        if (f.bTransparentCountPending) {
            f.bTransparentCountPending = false;
            f.bTransparent = true;
            f.nTransparentCount = data[i];
            ++i;
            continue;
        }
        // Postponed margins are written now that a byte really follows.
        if (f.bAlignPending) {
            AlignMargins(false);
            f.bAlignPending = false;
        }
        if (f.bTransparent) {
            // Bytes in a transparent run are copied even if they equal control codes. With a count
            // of 10 and 4 bytes left, the other 6 come from the next record.
            if (f.nTransparentCount > 0) {
                --f.nTransparentCount;
                StuffChar(data[i], true, s.translateTransparent);
                ++i;
                continue;
            }
            f.bTransparent = false;
        }
        // Control returns at least 1, so the loop always moves on.
        i += Control(data + i, length - i, bEndJob);
    }
    // A record that ended beyond the right margin has the next one realign its column first,
    // instead of wrapping in StuffChar.
    if (s.printToPrinter && f.bHorizontalFormatSet && f.nColumn > f.nRM)
        f.bAlignPending = true;
}

void ScsDecoder::BeginJob()
{
    m_format.bFirstRecord = true;
    m_format.bCRPending = m_format.bChannelPending = m_format.bTransparentCountPending = false;
    // With the count at 0, a transparent run left open by the last job ends at the first byte.
    m_format.nTransparentCount = 0;
    m_format.bFormFeedSeen = false;
    ResetPrintPosition(m_format);
    // Wrapping at the right margin and page checks stay off until the job sends its own formats.
    m_format.bHorizontalFormatSet = m_format.bVerticalFormatSet = false;
}

ScsDecoder::Result ScsDecoder::DecodeFormatControl(const std::uint8_t* data, std::size_t length, bool bEndJob,
                                                   std::vector<std::uint8_t>& out)
{
    out.clear();
    try {
        // Padding can make the output longer than the record; this is a starting size, and the
        // vector grows if needed. Running out of memory here or later ends in NoMemory with an
        // empty output.
        out.reserve(2 * length);
        Run(m_settings, m_format, out).Record(data, length, bEndJob);
        return Result::Ok;
    } catch (const FormatError&) {
        out.clear();
        return Result::FormatError;
    } catch (const std::bad_alloc&) {
        out.clear();
        return Result::NoMemory;
    }
}
