// Presentation space: size, attribute conversions, field scanning, text and colours.
#include "host/presentation_space.h"

#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "terminal/color_scheme.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Holds the terminal screen as two parallel arrays, one character byte and one attribute pair per
// cell, and works out everything about fields from the attribute cells themselves. A cell's field
// is found by scanning backwards to the nearest field attribute, its extent by scanning forwards
// to the next one, both wrapping at the buffer's end. The lookups that take any cell address
// depend on m_bFormatted, so UpdateFlags has to run after attribute cells are added or removed.
// Colours are resolved last, from the cell's own attributes, then its field's, then the colour
// scheme and blink state.
CPresentationSpace PS;

namespace {
constexpr std::uint32_t kMaxCells = 16384; // 14-bit buffer addressing
// Intensity belongs to this set because highlight value F8 is stored as ATTR_INTENSIFIED, so
// setting a highlight also replaces the intensity taken from a field attribute.
constexpr std::uint32_t kHighlightBits = ATTR_UNDERSCORE | ATTR_REVERSE | ATTR_BLINK | ATTR_DEFAULT_HIGHLIGHT | ATTR_INTENSITY;
constexpr std::uint32_t kBaseEntries = 8; // colour entries chosen by protection, numeric and intensity
// Fixed colours for colour values 8 to 15, which are not looked up in the scheme.
constexpr std::uint32_t kExtraForeground = 0x00FF00;
constexpr std::uint32_t kExtraBackground = 0x000000;

// Values compared with Wnd.nBlink. kBlinkUnderline changes no colours in ResolveColors;
// IsUnderlined acts on it instead.
enum BlinkMode { kBlink = 0, kInverseBlink = 1, kBlinkUnderline = 2, kInverse = 4 };
} // namespace

// The initialisers read m_nSize, which works because the class declares it, with its default of 24
// * 80, ahead of both vectors.
CPresentationSpace::CPresentationSpace()
    : m_pChars(m_nSize, 0), m_pAttrs(m_nSize, DefaultAttr()), m_RecordAttr(DefaultAttr())
{
    SetQueryList(nullptr, 0);
}

CPresentationSpace::~CPresentationSpace() = default;

// Leaves m_bFormatted and m_bBlinkPresent as they were; they follow the new contents only at the
// next UpdateFlags.
void CPresentationSpace::Clear(bool bProtected)
{
    CellAttr attr = GetDefaultAttr();
    // GetDefaultAttr derives protection from m_bFormatted, so the bit is set or cleared here to
    // let the caller's choice win.
    attr.nAttr = bProtected ? (attr.nAttr | ATTR_PROTECTED) : (attr.nAttr & ~ATTR_PROTECTED);
    std::fill(m_pChars.begin(), m_pChars.end(), 0);
    std::fill(m_pAttrs.begin(), m_pAttrs.end(), attr);
    m_nCursor = 0;
    Wnd.bScreenBitmapValid = 0;
}

bool CPresentationSpace::Resize(std::uint32_t rows, std::uint32_t cols)
{
    // Each dimension is bounded before the multiplication, so the product is at most 16384 * 16384
    // = 2^28 and cannot overflow 32 bits.
    if (rows == 0 || cols == 0 || rows > kMaxCells || cols > kMaxCells || rows * cols > kMaxCells)
        return false;
    m_nRows = rows;
    m_nCols = cols;
    m_nSize = rows * cols;
    // Cells keep their linear address, not their row and column: cell 80 is row 1, column 0 at 80
    // columns but row 0, column 80 at 132.
    m_pChars.resize(m_nSize, 0);
    m_pAttrs.resize(m_nSize, DefaultAttr());
    if (m_nCursor >= m_nSize)
        m_nCursor = 0;
    return true;
}

void CPresentationSpace::ResetDisplaySize()
{
    const IHostSession* session = HostSession();
    std::uint32_t rows = 0, cols = 0;
    if (session && session->GetScreenSize(rows, cols))
        SetDisplaySize(rows, cols);
}

void CPresentationSpace::SetDisplaySize(std::uint32_t rows, std::uint32_t cols)
{
    // Compared before Resize, which overwrites the old dimensions.
    const bool changed = rows != m_nRows || cols != m_nCols;
    if (!Resize(rows, cols))
        return;
    if (IHostSession* session = HostSession(); session && session->m_nSSCPInputStart >= m_nSize)
        session->m_nSSCPInputStart = 0; // the SSCP-LU input start is an address on the screen too
    HostLog("Display size reset to %u x %u", rows, cols);
    if (changed)
        m_bRefitFont = 1;
}

// Rows and columns count from zero: at 80 columns address 85 is row 1, column 5. Resize refuses
// zero columns, which keeps the division valid.
void CPresentationSpace::AddressToRowCol(std::uint32_t address, std::uint32_t& row, std::uint32_t& col) const
{
    col = address % m_nCols;
    row = address / m_nCols;
}

// The two default bits mean "take it from the field": ResolveColors and Highlight look at the
// field's attributes when they are set.
CellAttr CPresentationSpace::DefaultAttr()
{
    return {ATTR_DEFAULT_COLOR | ATTR_DEFAULT_HIGHLIGHT, 0};
}

// Stands in for a field's attributes when no field is found. An unformatted screen therefore
// counts as unprotected throughout.
CellAttr CPresentationSpace::GetDefaultAttr() const
{
    CellAttr attr = DefaultAttr();
    if (m_bFormatted)
        attr.nAttr |= ATTR_PROTECTED;
    return attr;
}

namespace {
void SetBit(std::uint32_t& word, std::uint32_t bit, bool on)
{
    word = on ? (word | bit) : (word & ~bit);
}
} // namespace

// Changes only the bits a field attribute carries; ATTR_FIELD, colour and the other highlight bits
// stay. For example 0x28 gives protected (0x20) and intensified (display bits 0x08).
void CPresentationSpace::FieldAttributeToAttr(CellAttr& attr, std::uint8_t fa)
{
    std::uint8_t display = fa & 0x0C;
    SetBit(attr.nAttr, ATTR_PROTECTED, fa & 0x20);
    SetBit(attr.nAttr, ATTR_NUMERIC, fa & 0x10);
    attr.nAttr = (attr.nAttr & ~ATTR_INTENSITY) | (display == 0x08 ? ATTR_INTENSIFIED : 0);
    SetBit(attr.nAttr, ATTR_NONDISPLAY, display == 0x0C);
    SetBit(attr.nAttr, ATTR_MDT, fa & 0x01);
}

// Not an exact inverse of FieldAttributeToAttr: the top two bits come back as zero, and display
// bits 0x04 come back as 0x00, so 0xE4 returns as 0x20.
std::uint8_t CPresentationSpace::AttrToFieldAttribute(const CellAttr& attr)
{
    std::uint8_t fa = 0;
    if (attr.nAttr & ATTR_PROTECTED)
        fa |= 0x20;
    if (attr.nAttr & ATTR_NUMERIC)
        fa |= 0x10;
    // Non-display and intensified share the same two bits, so non-display has to be tested first.
    if (attr.nAttr & ATTR_NONDISPLAY)
        fa |= 0x0C;
    else if ((attr.nAttr & ATTR_INTENSITY) == ATTR_INTENSIFIED)
        fa |= 0x08;
    if (attr.nAttr & ATTR_MDT)
        fa |= 0x01;
    return fa;
}

bool CPresentationSpace::SetHighlight(CellAttr& attr, std::uint8_t value)
{
    // Cleared before the value is checked, so a value without a case returns false with none of
    // these bits left, not even ATTR_DEFAULT_HIGHLIGHT.
    attr.nAttr &= ~kHighlightBits;
    switch (value) {
    case 0x00: attr.nAttr |= ATTR_DEFAULT_HIGHLIGHT; return true;
    case 0xF1: attr.nAttr |= ATTR_BLINK; return true;
    case 0xF2: attr.nAttr |= ATTR_REVERSE; return true;
    case 0xF4: attr.nAttr |= ATTR_UNDERSCORE; return true;
    case 0xF8: attr.nAttr |= ATTR_INTENSIFIED; return true;
    default: return false;
    }
}

// One code comes back even if several bits are set, with blink first. Default highlighting and no
// highlighting both give 0x00.
std::uint8_t CPresentationSpace::GetHighlight(const CellAttr& attr)
{
    if (attr.nAttr & ATTR_BLINK)
        return 0xF1;
    if (attr.nAttr & ATTR_REVERSE)
        return 0xF2;
    if (attr.nAttr & ATTR_UNDERSCORE)
        return 0xF4;
    if ((attr.nAttr & ATTR_INTENSITY) == ATTR_INTENSIFIED)
        return 0xF8;
    return 0x00;
}

bool CPresentationSpace::SetColor(CellAttr& attr, std::uint8_t value)
{
    if (value == 0x00) {
        attr.nAttr = (attr.nAttr & ~ATTR_COLOR) | ATTR_DEFAULT_COLOR;
        return true;
    }
    if (value < 0xF0)
        return false;
    // Keeps the low four bits, so 0xF2 is stored as 2. 0xF0 is stored as 0 without the default
    // bit, and ResolveColors then falls back to the field's colour entry by type.
    attr.nAttr = (attr.nAttr & ~(ATTR_COLOR | ATTR_DEFAULT_COLOR)) | (value & 0x0F);
    return true;
}

std::uint8_t CPresentationSpace::GetColor(const CellAttr& attr)
{
    if (attr.nAttr & ATTR_DEFAULT_COLOR)
        return 0x00;
    return static_cast<std::uint8_t>(0xF0 | (attr.nAttr & ATTR_COLOR));
}

// Also records the set in m_nCharSet, which is why this conversion is not static. The upper bytes
// of nSet are kept.
void CPresentationSpace::SetCharacterSet(CellAttr& attr, std::uint8_t set)
{
    attr.nSet = (attr.nSet & ~0xFFu) | set;
    m_nCharSet = set;
}

std::uint8_t CPresentationSpace::GetCharacterSet(const CellAttr& attr)
{
    return static_cast<std::uint8_t>(attr.nSet & 0xFF);
}

// The scan starts at the address itself, so an attribute cell belongs to its own field. With 1920
// cells and the only attribute at 1900, address 5 goes back to 0, wraps to 1919 and stops at 1900.
// On false, fa is left unset.
bool CPresentationSpace::FindFieldAttribute(std::uint32_t address, std::uint32_t& fa) const
{
    if (!m_bFormatted || address >= m_nSize)
        return false;
    std::uint32_t a = address;
    for (std::uint32_t i = 0; i < m_nSize; ++i, a = Prev(a)) {
        if (IsFieldAttribute(a)) {
            fa = a;
            return true;
        }
    }
    return false;
}

CellAttr CPresentationSpace::GetFieldAttr(std::uint32_t address) const
{
    std::uint32_t fa;
    return FindFieldAttribute(address, fa) ? m_pAttrs[fa] : GetDefaultAttr();
}

// Counts data cells only, without the attribute. The test against fa ends the loop when the field
// wraps the whole screen: a lone field in 1920 cells has length 1919. Without bAllCells null cells
// are left out, which matches the length of GetFieldText.
std::uint32_t CPresentationSpace::GetFieldLength(std::uint32_t fa, bool bAllCells) const
{
    if (fa >= m_nSize || !IsFieldAttribute(fa))
        return 0;
    std::uint32_t length = 0;
    for (std::uint32_t a = Next(fa); a != fa && !IsFieldAttribute(a); a = Next(a))
        if (bAllCells || m_pChars[a] != 0)
            ++length;
    return length;
}

bool CPresentationSpace::FirstField(std::uint32_t& fa) const
{
    for (std::uint32_t a = 0; a < m_nSize; ++a) {
        if (IsFieldAttribute(a)) {
            fa = a;
            return true;
        }
    }
    return false;
}

// Returns the address itself when there is no other field. The address must lie inside the screen:
// the wrap never reaches a larger one, so without any field the loop would not end.
std::uint32_t CPresentationSpace::NextField(std::uint32_t address) const
{
    for (std::uint32_t a = Next(address); a != address; a = Next(a))
        if (IsFieldAttribute(a))
            return a;
    return address;
}

// Steps back twice, first to the attribute of the field holding the address, then to the one
// before it. With attributes at 10 and 50, address 60 finds 50 and returns 10; a lone field
// returns itself.
std::uint32_t CPresentationSpace::PreviousField(std::uint32_t address) const
{
    std::uint32_t fa, previous;
    if (!FindFieldAttribute(address, fa) || !FindFieldAttribute(Prev(fa), previous))
        return address;
    return previous;
}

// The first data position of the first unprotected field whose attribute is at or after
// `address`; false when there is none.
bool CPresentationSpace::FindUnprotectedField(std::uint32_t address, bool bIncludeEmpty, std::uint32_t& start) const
{
    std::uint32_t a = address;
    for (std::uint32_t i = 0; i < m_nSize; ++i, a = Next(a)) {
        const std::uint32_t attr = m_pAttrs[a].nAttr;
        // A field is empty when its attribute is directly followed by another, as with attributes
        // at 10 and 11; it has no cell to type in.
        if ((attr & ATTR_FIELD) && !(attr & ATTR_PROTECTED) && (bIncludeEmpty || !IsFieldAttribute(Next(a)))) {
            start = Next(a);
            return true;
        }
    }
    return false;
}

std::uint32_t CPresentationSpace::NextUnprotectedField(std::uint32_t address, bool bIncludeEmpty) const
{
    std::uint32_t start;
    return FindUnprotectedField(address, bIncludeEmpty, start) ? start : address;
}

bool CPresentationSpace::FirstUnprotectedField(std::uint32_t& address) const
{
    return FindUnprotectedField(0, false, address);
}

std::uint32_t CPresentationSpace::PreviousUnprotectedField(std::uint32_t address) const
{
    std::uint32_t a = Prev(address);
    for (std::uint32_t i = 0; i < m_nSize; ++i, a = Prev(a)) {
        const std::uint32_t attr = m_pAttrs[a].nAttr;
        // Skips the field whose first data position is the address, so a repeated call moves on to
        // an earlier field. With an attribute at 10, address 15 gives 11, but address 11 looks
        // further back.
        if ((attr & ATTR_FIELD) && !(attr & ATTR_PROTECTED) && Next(a) != address)
            return Next(a);
    }
    return address;
}

bool CPresentationSpace::FirstModifiedField(std::uint32_t& fa) const
{
    std::uint32_t first;
    if (!FirstField(first))
        return false;
    std::uint32_t a = first;
    // NextField returns its argument when there is just one field, so the loop ends after one full
    // round in that case too.
    do {
        if (m_pAttrs[a].nAttr & ATTR_MDT) {
            fa = a;
            return true;
        }
        a = NextField(a);
    } while (a != first);
    return false;
}

// Returns the next field even if no field is modified, so the caller has to check ATTR_MDT on the
// result.
std::uint32_t CPresentationSpace::NextModifiedField(std::uint32_t address) const
{
    const std::uint32_t start = NextField(address);
    std::uint32_t a = start;
    do {
        if (m_pAttrs[a].nAttr & ATTR_MDT)
            return a;
        a = NextField(a);
    } while (a != start);
    return start;
}

// Takes the address of any cell in the field, but the bit lives in the field's attribute cell.
// Nothing happens on an unformatted screen.
void CPresentationSpace::SetMDT(std::uint32_t address)
{
    std::uint32_t fa;
    if (FindFieldAttribute(address, fa))
        m_pAttrs[fa].nAttr |= ATTR_MDT;
}

void CPresentationSpace::ResetMDT(std::uint32_t address)
{
    std::uint32_t fa;
    if (FindFieldAttribute(address, fa))
        m_pAttrs[fa].nAttr &= ~ATTR_MDT;
}

void CPresentationSpace::ResetAllMDT()
{
    for (CellAttr& attr : m_pAttrs)
        attr.nAttr &= ~ATTR_MDT;
}

// Gathers the bits of every cell in one pass. m_bFormatted gates FindFieldAttribute, and
// m_bBlinkPresent gates the blink step in ResolveColors.
void CPresentationSpace::UpdateFlags()
{
    std::uint32_t any = 0;
    for (const CellAttr& attr : m_pAttrs)
        any |= attr.nAttr;
    m_bFormatted = (any & ATTR_FIELD) != 0;
    m_bBlinkPresent = (any & ATTR_BLINK) != 0;
}

// This and the three tests after it read the field's attribute, not the cell's own, and give false
// on an unformatted screen.
bool CPresentationSpace::IsProtected(std::uint32_t address) const
{
    return GetFieldAttr(address).nAttr & ATTR_PROTECTED;
}

bool CPresentationSpace::IsNumeric(std::uint32_t address) const
{
    return GetFieldAttr(address).nAttr & ATTR_NUMERIC;
}

bool CPresentationSpace::IsNonDisplay(std::uint32_t address) const
{
    return GetFieldAttr(address).nAttr & ATTR_NONDISPLAY;
}

bool CPresentationSpace::IsModified(std::uint32_t address) const
{
    return GetFieldAttr(address).nAttr & ATTR_MDT;
}

// The highlight bits of a cell: its field's when it keeps the default highlighting.
std::uint32_t CPresentationSpace::Highlight(std::uint32_t address) const
{
    const CellAttr& own = m_pAttrs[address];
    return (own.nAttr & ATTR_DEFAULT_HIGHLIGHT) ? GetFieldAttr(address).nAttr : own.nAttr;
}

bool CPresentationSpace::IsReverse(std::uint32_t address) const { return (Highlight(address) & ATTR_REVERSE) != 0; }

bool CPresentationSpace::IsUnderlined(std::uint32_t address) const
{
    const std::uint32_t highlight = Highlight(address);
    if (highlight & ATTR_UNDERSCORE)
        return true;
    return Wnd.nBlink == kBlinkUnderline && (highlight & ATTR_BLINK);
}

// No value means the address is not a field attribute; a field holding just nulls gives an empty
// string.
std::optional<std::string> CPresentationSpace::GetFieldText(std::uint32_t fa) const
{
    if (fa >= m_nSize || !IsFieldAttribute(fa))
        return std::nullopt;
    std::string text;
    for (std::uint32_t a = Next(fa); a != fa && !IsFieldAttribute(a); a = Next(a))
        if (m_pChars[a] != 0)
            text += static_cast<char>(m_pChars[a]);
    return text;
}

// The caller's buffer needs count + 1 bytes. The copy runs on into the next row if count passes
// the row's end, and null cells are copied as zero bytes.
void CPresentationSpace::CopyRowText(std::uint32_t row, std::uint32_t col, std::uint32_t count, char* out) const
{
    // Clamping the start keeps the subtraction below from wrapping. At 24 x 80, row 23, column 70
    // starts at 1910, so a count of 20 copies 10 cells.
    const std::uint32_t start = std::min(row * m_nCols + col, m_nSize);
    const std::uint32_t n = std::min(count, m_nSize - start);
    std::memcpy(out, m_pChars.data() + start, n);
    out[n] = '\0';
}

void CPresentationSpace::GetCellColors(std::uint32_t address, std::uint32_t& fg, std::uint32_t& bg) const
{
    ResolveColors(GetFieldAttr(address), m_pAttrs[address], fg, bg);
}

void CPresentationSpace::ResolveColors(const CellAttr& field, const CellAttr& cell, std::uint32_t& fg,
                                       std::uint32_t& bg) const
{
    ResolveColors(field, cell, Wnd.ColorScheme.words.data(), fg, bg);
}

void CPresentationSpace::ResolveColors(const CellAttr& field, const CellAttr& cell, const std::uint32_t* scheme,
                                       std::uint32_t& fg, std::uint32_t& bg) const
{
    ResolveColors(field, cell, scheme, m_bBlinkPresent != 0, m_bBlinkPhase != 0, fg, bg);
}

// The other overloads end here after filling in the live scheme and blink flags. The blink mode
// still comes from Wnd.
void CPresentationSpace::ResolveColors(const CellAttr& field, const CellAttr& cell, const std::uint32_t* scheme,
                                       bool blinkPresent, bool blinkPhase, std::uint32_t& fg, std::uint32_t& bg)
{
    std::uint32_t color = 0;
    if (!(cell.nAttr & ATTR_DEFAULT_COLOR))
        color = cell.nAttr & ATTR_COLOR;
    else if (!(field.nAttr & ATTR_DEFAULT_COLOR))
        color = field.nAttr & ATTR_COLOR;

    if (color < kBaseEntries) {
        std::size_t entry = kColorBlue + color - 1; // host F1 to F7: Blue to White
        // Relies on the scheme's order: four consecutive entries for each protection, where
        // numeric adds 2 and intensified adds 1. A protected, numeric, intensified field uses
        // kProtectedAlphaNormal + 3.
        if (color == 0)
            entry = ((field.nAttr & ATTR_PROTECTED) ? kProtectedAlphaNormal : kUnprotectedAlphaNormal) +
                    ((field.nAttr & ATTR_NUMERIC) ? 2 : 0) + ((field.nAttr & ATTR_INTENSITY) == ATTR_INTENSIFIED ? 1 : 0);
        fg = scheme[entry];
        // Either one background serves all entries, or each foreground has its own at the same
        // offset from kBackgroundBase.
        bg = scheme[kSingleBackground] ? scheme[kBackground] : scheme[kBackgroundBase + entry];
    } else {
        fg = kExtraForeground;
        bg = kExtraBackground;
    }
    // Kept from before the reverse swap, so the inverse blink modes set a fixed inverse instead of
    // swapping a reversed cell back to normal.
    const std::uint32_t plainFg = fg, plainBg = bg;

    // Same rule as Highlight, but on the attributes passed in, so it also works for a copy of the
    // screen.
    const std::uint32_t highlight = (cell.nAttr & ATTR_DEFAULT_HIGHLIGHT) ? field.nAttr : cell.nAttr;
    if (highlight & ATTR_REVERSE)
        std::swap(fg, bg);

    if (!blinkPresent || !(cell.nAttr & ATTR_BLINK))
        return;
    const bool offPhase = !blinkPhase;
    switch (Wnd.nBlink) {
    case kBlink:
        // Hides the text by drawing it in the background colour, taken after any reverse swap.
        if (offPhase)
            fg = bg;
        break;
    case kInverseBlink:
        if (offPhase) {
            fg = plainBg;
            bg = plainFg;
        }
        break;
    case kInverse:
        fg = plainBg;
        bg = plainFg;
        break;
    default:
        break;
    }
}
