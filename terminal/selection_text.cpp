/*
 * Reads a rectangle of the screen as text, blanks the unprotected cells of one, and plans where
 * pasted text goes. Only BlankUnprotectedCells changes the presentation space; PlanPaste returns a
 * list of positions and characters and leaves the typing to its caller. Addresses count cells row
 * by row, so row * cols + column is used throughout.
 */
#include "terminal/selection_text.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint32_t kCharSetBits = 0xFF;

bool NumericChar(std::uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.'; }

// Line ends of pasted text: CR LF, a CR alone and a LF alone each count once.
std::size_t SkipLineEnd(std::string_view text, std::size_t i)
{
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
}

std::size_t NextLine(std::string_view text, std::size_t i)
{
    // Stops on the line end, not behind it, so that PlanPaste's loop still sees it and moves to
    // the next line.
    const std::size_t end = text.find_first_of("\r\n", i);
    return end == std::string_view::npos ? text.size() : end;
}

std::uint8_t CellText(const CPresentationSpace& ps, std::uint32_t a, SelectionLayout layout)
{
    const CellAttr& attr = ps.m_pAttrs[a];
    // These cells become blanks instead of being dropped, which keeps the columns aligned and
    // hidden text out of the result.
    if ((attr.nAttr & ATTR_FIELD) || ps.m_pChars[a] == 0 || ps.IsNonDisplay(a))
        return kBlank;
    // Such bytes are not plain text. Other layouts keep the byte, and the attributes handed out
    // beside it tell how to read it.
    if (layout == kLayoutClipboard && ((attr.nAttr & ATTR_GE) || (attr.nSet & kCharSetBits)))
        return kBlank;
    return ps.m_pChars[a];
}

} // namespace

CellRange RangeOfAddresses(std::uint32_t from, std::uint32_t to, std::uint32_t cols)
{
    // The corners may come in any order, but cols must not be zero. With 80 columns, 165 (row 2,
    // column 5) and 90 (row 1, column 10) give columns 5 to 10 and rows 1 to 2.
    const std::uint32_t c0 = from % cols, r0 = from / cols, c1 = to % cols, r1 = to / cols;
    return {std::min(c0, c1), std::min(r0, r1), std::max(c0, c1), std::max(r0, r1)};
}

std::string SelectionText(const CPresentationSpace& ps, CellRange range, SelectionLayout layout,
                          std::vector<CellAttr>* attrs)
{
    const std::uint32_t rows = ps.m_nRows, cols = ps.m_nCols;
    std::string text;
    // Comes before the clamping because cols - 1 and rows - 1 would wrap round at zero.
    if (rows == 0 || cols == 0 || range.top >= rows || range.left >= cols)
        return text;
    range.right = std::min(range.right, cols - 1);
    range.bottom = std::min(range.bottom, rows - 1);
    const std::uint32_t width = range.right - range.left + 1;
    const std::uint32_t lineLength = layout == kLayoutClipboard ? width + 2 : cols;
    text.reserve(static_cast<std::size_t>(range.bottom - range.top + 1) * lineLength);
    const CellAttr padding = ps.GetDefaultAttr();
    // Adds to text and attributes together so that they stay parallel; attrs is appended to, not
    // cleared first.
    auto put = [&](std::uint8_t ch, const CellAttr& attr) {
        text.push_back(static_cast<char>(ch));
        if (attrs)
            attrs->push_back(attr);
    };
    for (std::uint32_t row = range.top; row <= range.bottom; ++row) {
        // Outside the clipboard layout every row is padded to full width, so each character keeps
        // its screen column.
        if (layout != kLayoutClipboard)
            for (std::uint32_t c = 0; c < range.left; ++c)
                put(kBlank, padding);
        for (std::uint32_t c = range.left; c <= range.right; ++c) {
            const std::uint32_t a = row * cols + c;
            put(CellText(ps, a, layout), ps.m_pAttrs[a]);
        }
        if (layout == kLayoutClipboard) {
            put('\r', padding);
            put('\n', padding);
        } else {
            for (std::uint32_t c = range.right + 1; c < cols; ++c)
                put(kBlank, padding);
        }
    }
    return text;
}

bool BlankUnprotectedCells(CPresentationSpace& ps, CellRange range)
{
    bool changed = false;
    const std::uint32_t cols = ps.m_nCols;
    const std::uint32_t bottom = std::min(range.bottom, ps.m_nRows - 1), right = std::min(range.right, cols - 1);
    for (std::uint32_t row = range.top; row <= bottom; ++row) {
        for (std::uint32_t c = range.left; c <= right; ++c) {
            const std::uint32_t a = row * cols + c;
            if (ps.IsFieldAttribute(a) || ps.IsProtected(a))
                continue;
            // An empty hidden cell stays null and does not by itself mark its field as modified.
            if (ps.m_pChars[a] == 0 && ps.IsNonDisplay(a))
                continue;
            ps.m_pChars[a] = kBlank;
            // Without clearing these bits the new blank would still be taken as a code of another
            // character set.
            ps.m_pAttrs[a].nAttr &= ~ATTR_GE;
            ps.m_pAttrs[a].nSet &= ~kCharSetBits;
            ps.SetMDT(a);
            // Set even for a cell that was already blank, since its field is now marked as
            // modified.
            changed = true;
        }
    }
    return changed;
}

bool IsTypeableChar(std::uint8_t ch, const std::uint8_t* pcToHost)
{
    const bool printable = (ch >= 0x20 && ch < 0x7F) || ch >= 0xA0;
    // pcToHost is indexed with any byte, so it needs 256 entries; host codes below 0x40 are
    // controls in EBCDIC.
    const std::uint8_t host = pcToHost[ch];
    return printable && host >= 0x40 && host != 0xFF;
}

std::vector<PasteWrite> PlanPaste(const CPresentationSpace& ps, std::uint32_t start, std::string_view text,
                                  const std::uint8_t* pcToHost)
{
    std::vector<PasteWrite> writes;
    const std::uint32_t size = ps.m_nSize, cols = ps.m_nCols;
    const bool formatted = ps.m_bFormatted != 0;
    if (start >= size || (formatted && (ps.IsFieldAttribute(start) || ps.IsProtected(start))))
        return writes;
    std::uint32_t pos = start;
    std::uint32_t lineRow = start / cols; // unformatted: the row the text line is typed into
    std::size_t i = 0;
    while (i < text.size() && pos < size) {
        const auto ch = static_cast<std::uint8_t>(text[i]);
        if (ch == 0)
            break;
        if (ch == '\r' || ch == '\n') {
            i = SkipLineEnd(text, i);
            if (formatted) {
                // Stops when there is no further field beyond the start; going on would put later
                // lines over cells already planned.
                const std::uint32_t next = ps.NextUnprotectedField(pos, false);
                if (next == pos || next <= start)
                    break;
                pos = next;
            } else {
                // Continues at column 0 whatever the starting column: from 85 on 80 columns the
                // second line goes to 160.
                pos = ++lineRow * cols;
            }
            continue;
        }
        // Consumed before the tests, so an untypeable character is skipped without moving the
        // position.
        ++i;
        if (!IsTypeableChar(ch, pcToHost))
            continue;
        const bool lineGoesOn =
            formatted ? !ps.IsFieldAttribute(pos) && !ps.IsProtected(pos) : pos < (lineRow + 1) * cols;
        if (!lineGoesOn) {
            // The rest of a line that does not fit is dropped rather than wrapped into the next
            // field or row.
            i = NextLine(text, i);
            continue;
        }
        // A character refused by a numeric field still uses up its cell: "1a2" at 100 gives writes
        // at 100 and 102.
        if (!formatted || !ps.IsNumeric(pos) || NumericChar(ch))
            writes.push_back({pos, ch});
        ++pos;
    }
    return writes;
}
