// The 3270 Write: orders and data of a Write, Erase/Write or Erase/Write Alternate.
#include "core/helpers.h"
#include "core/message_box.h"
#include "core/print_job_state.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/outbound_3270.h"
#include "host/presentation_space.h"
#include "terminal/messages.h"
#include "platform/ui_sink.h"

#include <algorithm>
#include <array>

namespace {

using OrderTable = std::array<bool, 256>;

// Marks the byte values that count as orders. The printer table adds FF, CR, NL and EM to the ten
// that both share; on a display those four stay data. WriteItem uses the table to tell orders from
// data, and WriteDataRun uses it to end a run.
constexpr OrderTable MakeOrderTable(bool printer)
{
    OrderTable t{};
    for (std::uint8_t o : {ORDER_SBA, ORDER_SF, ORDER_SFE, ORDER_MF, ORDER_SA, ORDER_IC, ORDER_PT, ORDER_RA,
                           ORDER_EUA, ORDER_GE})
        t[o] = true;
    if (printer)
        for (std::uint8_t o : {ORDER_FF, ORDER_CR, ORDER_NL, ORDER_EM})
            t[o] = true;
    return t;
}

constexpr OrderTable kDisplayOrders = MakeOrderTable(false);
constexpr OrderTable kPrinterOrders = MakeOrderTable(true);

constexpr std::uint8_t WCC_RESET_MDT = 0x01;
constexpr std::uint8_t WCC_KEYBOARD_RESTORE = 0x02;
constexpr std::uint8_t WCC_ALARM = 0x04;
constexpr std::uint8_t WCC_START_PRINTER = 0x08;
constexpr std::uint8_t WCC_PRINT_LINE = 0x30;

void SetPrintLineLength(std::uint8_t wcc)
{
    static constexpr std::int16_t kLengths[4] = {0, 40, 64, 80};
    static constexpr const char* kTexts[4] = {"specified by NL/CR", "40 characters", "64 characters", "80 characters"};
    // Two bits give an index from 0 to 3, which fits both arrays: a WCC of 0x20 gives 0x20 >> 4 =
    // 2, a line of 64 characters. Index 0 means no fixed length.
    const int index = (wcc & WCC_PRINT_LINE) >> 4;
    Wnd.nDSCLineLength = kLengths[index];
    HostLog("Print line is %s", kTexts[index]);
}

} // namespace

// What one Write carries from order to order. The next byte is at p, and addr is the cell the next
// item applies to; it must stay below m_nSize, since the cells are indexed without a check.
struct CPresentationSpace::WriteState {
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint32_t addr;
    CellAttr cur;
    const OrderTable* orders;
    bool display;
    bool afterData = false; // the last item was data or GE
    bool ptWrapped = false; // the last item was a PT that filled and wrapped
    bool ended = false;     // an invalid address ended the Write
    std::size_t Left() const { return static_cast<std::size_t>(end - p); }
};

// Returns false when the print job cannot start or an address is out of range. FinishWrite is then
// skipped, so there is no alarm, keyboard restore or end of the print record, while cells written
// before a bad address keep their new contents.
bool CPresentationSpace::Write(const std::uint8_t* record, std::size_t length, bool bBeginOfJob, bool bEndOfJob)
{
    IHostSession& session = *HostSession();
    const bool luLu = session.m_nSessionState == kSessionLuLu;
    Wnd.bPrintBufferPrinted = 0;
    m_nCharSet = 0;
    m_nHighWater = 0;

    WriteState w;
    w.end = record + length;
    w.cur = m_RecordAttr;
    w.display = Wnd.nSessionType == 2;
    w.orders = w.display ? &kDisplayOrders : &kPrinterOrders;
    // A Write starts at the cursor; an erase has put it at 0.
    w.addr = m_nCursor < m_nSize ? m_nCursor.load() : 0;
    std::uint8_t wcc = 0;
    if (luLu) {
        wcc = length > 1 ? record[1] : 0;
        // The second byte is the WCC and the orders follow it. The minimum keeps p from passing
        // end: a record of one byte gives a WCC of 0 and no orders.
        w.p = record + std::min<std::size_t>(length, 2);
        if (wcc & WCC_RESET_MDT)
            ResetAllMDT();
    } else {
        w.p = record; // SSCP-LU text: no WCC
    }

    if (!w.display) {
        if (wcc & WCC_START_PRINTER)
            HostLog("Start Printer (WCC)");
        if ((bBeginOfJob || (wcc & WCC_START_PRINTER)) && !DataStreamHooks().StartPrintJob(bBeginOfJob)) {
            SetSenseCode(0x0801, "**ERROR**  Failed to start print operation, sending sense code 0x0801");
            return false;
        }
        SetPrintLineLength(wcc);
    }

    // Only an invalid address sets ended. An order cut off by the end of the record merely stops
    // the loop, and the Write still finishes and returns true.
    WriteOrders(w);
    if (w.ended)
        return false;
    FinishWrite(w, wcc, luLu, bEndOfJob);
    return true;
}

void CPresentationSpace::WriteOrders(WriteState& w)
{
    while (w.p < w.end && !w.ended) {
        WriteItem(w);
        m_nHighWater = std::max<std::int32_t>(m_nHighWater, static_cast<std::int32_t>(w.addr));
    }
}

// Handles one order or one run of data. Each path moves p forward or sets ended, which lets the
// loop in WriteOrders finish. A case that returns has dealt with p itself; one that breaks reaches
// the last line, which drops the rest of the record.
void CPresentationSpace::WriteItem(WriteState& w)
{
    const std::uint8_t order = *w.p;
    if (!(*w.orders)[order]) {
        WriteDataRun(w);
        w.afterData = true;
        w.ptWrapped = false;
        return;
    }
    // PT is handled first because WriteProgramTab needs both flags as the previous item left them;
    // the other orders clear them below.
    if (order == ORDER_PT) {
        WriteProgramTab(w);
        w.afterData = false;
        ++w.p;
        return;
    }
    w.afterData = false;
    w.ptWrapped = false;
    switch (order) {
    case ORDER_SBA: {
        std::uint32_t address;
        if (DecodeAddress(w, address))
            w.addr = address;
        return;
    }
    case ORDER_SF:
        if (w.Left() < 2)
            break;
        StartFieldCharacterSet(w);
        m_pAttrs[w.addr] = m_RecordAttr;
        m_pAttrs[w.addr].nAttr |= ATTR_FIELD;
        FieldAttributeToAttr(m_pAttrs[w.addr], w.p[1]);
        w.addr = Next(w.addr);
        w.p += 2;
        return;
    case ORDER_SFE:
    case ORDER_MF:
        WriteFieldOrder(w, order == ORDER_MF);
        return;
    case ORDER_SA:
        if (w.Left() < 3)
            break;
        WriteSetAttribute(w);
        w.p += 3;
        return;
    case ORDER_IC:
        m_nCursor = w.addr;
        ++w.p;
        return;
    case ORDER_RA:
        WriteRepeatToAddress(w);
        return;
    case ORDER_EUA:
        WriteEraseUnprotected(w);
        return;
    case ORDER_GE:
        if (w.Left() < 2)
            break;
        // The byte is stored untranslated, whatever character set is in force, and counts as data
        // for a PT that follows.
        m_pChars[w.addr] = w.p[1];
        m_pAttrs[w.addr] = w.cur;
        m_pAttrs[w.addr].nAttr |= ATTR_GE;
        w.addr = Next(w.addr);
        w.p += 2;
        w.afterData = true;
        return;
    default:
        WritePrinterOrder(w, order);
        ++w.p;
        return;
    }
    w.p = w.end; // an order cut off by the end of the record
}

// A field's character set governs that field only: a new field starts in the set of the
// character attribute (SA), the base set unless SA chose another.
void CPresentationSpace::StartFieldCharacterSet(const WriteState& w)
{
    m_nCharSet = static_cast<std::uint8_t>(GetCharacterSet(w.cur));
}

// The current character attribute in the character set in force.
CellAttr CPresentationSpace::CharacterAttr(const WriteState& w) const
{
    CellAttr attr = w.cur;
    attr.nSet = (attr.nSet & ~0xFFu) | m_nCharSet;
    return attr;
}

void CPresentationSpace::WriteDataRun(WriteState& w)
{
    // Only an order can change the set or the attribute, and an order ends the run, so both are
    // worked out once. Bytes are translated only in the base set, 0.
    const bool translate = m_nCharSet == 0;
    const CellAttr cell = CharacterAttr(w);
    const std::uint8_t* hostToPc = Wnd.HostToPc;
    std::uint32_t addr = w.addr;
    const std::uint8_t* p = w.p;
    for (; p < w.end && !(*w.orders)[*p]; ++p) {
        const std::uint8_t c = translate ? hostToPc[*p] : *p;
        if (c == 0x0C || c == 0x0D) { // NL, FF or CR: nulls to the start of the next row
            // With 80 columns and address 85 this is (85 / 80 + 1) * 80 = 160, so cells 85 to 159
            // are cleared. After the last row the address returns to 0.
            std::uint32_t rowEnd = std::min((addr / m_nCols + 1) * m_nCols, m_nSize);
            std::fill(m_pChars.begin() + addr, m_pChars.begin() + rowEnd, 0);
            std::fill(m_pAttrs.begin() + addr, m_pAttrs.begin() + rowEnd, cell);
            addr = rowEnd < m_nSize ? rowEnd : 0;
        } else if (c != 0x0A) {
            m_pChars[addr] = c;
            m_pAttrs[addr] = cell;
            addr = Next(addr);
        }
    }
    w.addr = addr;
    w.p = p;
}

// Moves to the next unprotected field and may clear what it passes. It clears only right after
// data, GE or a PT that itself cleared and wrapped, so a tab after an SBA or SF leaves the old
// text in place.
void CPresentationSpace::WriteProgramTab(WriteState& w)
{
    const std::uint32_t from = w.addr;
    const std::uint32_t here = m_pAttrs[from].nAttr;
    if ((here & ATTR_FIELD) && !(here & ATTR_PROTECTED)) {
        w.addr = Next(from);
        w.ptWrapped = false;
        return;
    }
    std::uint32_t target = NextUnprotectedField(from, true);
    bool wrapped = false;
    // A target not beyond the start means the search passed the end of the buffer; the tab then
    // stops at address 0.
    if (target <= from) {
        target = 0;
        const std::uint32_t last = m_pAttrs[m_nSize - 1].nAttr;
        // When the last cell is the attribute of an unprotected field, address 0 is that field's
        // first character, so the next PT must not go on clearing, unless this one began at 0.
        wrapped = from == 0 || !(last & ATTR_FIELD) || (last & ATTR_PROTECTED);
    }
    if (w.afterData || w.ptWrapped) {
        const std::uint8_t fill = w.display ? 0x00 : 0x20;
        const std::uint32_t stop = target > from ? target : m_nSize;
        for (std::uint32_t a = from; a < stop && !IsFieldAttribute(a); ++a) {
            m_pChars[a] = fill;
            m_pAttrs[a] = m_RecordAttr;
        }
        w.ptWrapped = wrapped;
    } else {
        w.ptWrapped = false;
    }
    w.addr = target;
}

// The two address bytes after an SBA, RA or EUA order; false when the order is cut off
// (the record ends) or the address is outside the buffer (the Write ends).
bool CPresentationSpace::DecodeAddress(WriteState& w, std::uint32_t& address)
{
    // RA has one more byte, the character to repeat. Counting it here lets WriteRepeatToAddress
    // read it without a check of its own.
    const std::size_t size = w.p[0] == ORDER_RA ? 4 : 3;
    if (w.Left() < size) {
        w.p = w.end;
        return false;
    }
    const std::uint8_t b1 = w.p[1], b2 = w.p[2];
    // A first byte below 0x40 means a plain binary address; otherwise each byte gives its low six
    // bits. Both 0x07 0x7F and 0x5D 0x7F give 1919, the last cell of a 24 by 80 screen.
    address = b1 < 0x40 ? (static_cast<std::uint32_t>(b1) << 8 | b2) : ((b1 & 0x3Fu) << 6 | (b2 & 0x3Fu));
    if (address >= m_nSize) {
        SetSenseCode(0x1005,
                     "**ERROR**  Invalid address [0x%02X 0x%02X] in Set Buffer Address(), setting sense code to: 0x1005",
                     b1, b2);
        w.ended = true;
        return false;
    }
    w.p += 3;
    return true;
}

void CPresentationSpace::WriteRepeatToAddress(WriteState& w)
{
    std::uint32_t stop;
    if (!DecodeAddress(w, stop))
        return;
    std::uint8_t c = *w.p++;
    CellAttr attr = w.cur;
    if (c == ORDER_GE) {
        if (w.p >= w.end) {
            w.p = w.end;
            return;
        }
        c = *w.p++;
        attr.nAttr |= ATTR_GE;
    } else {
        attr = CharacterAttr(w);
        if (m_nCharSet == 0) {
            c = Wnd.HostToPc[c];
            attr.nAttr &= ~ATTR_GE;
        }
    }
    std::uint32_t a = w.addr;
    // The test comes after the write, so a stop address equal to the start fills the whole buffer.
    // From 1900 to 10 in 1920 cells it fills 1900 to 1919 and 0 to 9, not the stop cell. Field
    // attributes on the way are overwritten.
    do {
        m_pChars[a] = c;
        m_pAttrs[a] = attr;
        a = Next(a);
    } while (a != stop);
    w.addr = stop;
}

void CPresentationSpace::WriteEraseUnprotected(WriteState& w)
{
    std::uint32_t stop;
    if (!DecodeAddress(w, stop))
        return;
    // The start may lie inside a field, so its protection is looked up once and then updated at
    // each attribute passed. The attributes themselves stay.
    bool prot = IsProtected(w.addr);
    std::uint32_t a = w.addr;
    do {
        if (IsFieldAttribute(a)) {
            prot = m_pAttrs[a].nAttr & ATTR_PROTECTED;
        } else if (!prot) {
            m_pChars[a] = 0;
            m_pAttrs[a] = m_RecordAttr;
        }
        a = Next(a);
    } while (a != stop);
    w.addr = stop;
}

// SFE and MF: a count and that many type/value pairs (as many as the record holds).
void CPresentationSpace::WriteFieldOrder(WriteState& w, bool bModify)
{
    if (w.Left() < 2) {
        w.p = w.end;
        return;
    }
    // A count of 3 with only five bytes after it gives min(3, 5 / 2) = 2 pairs. Those two are
    // applied, and the rest of the record is dropped below.
    const std::size_t pairs = std::min<std::size_t>(w.p[1], (w.Left() - 2) / 2);
    const std::uint8_t* list = w.p + 2;
    if (!bModify) {
        StartFieldCharacterSet(w);
        // SFE builds a new attribute, so types not listed get the default; MF edits the existing
        // one, so types not listed keep their value.
        CellAttr attr = GetDefaultAttr();
        attr.nAttr |= ATTR_FIELD;
        ApplyFieldPairs(attr, list, pairs, false);
        m_pAttrs[w.addr] = attr;
    } else if (IsFieldAttribute(w.addr)) {
        ApplyFieldPairs(m_pAttrs[w.addr], list, pairs, true);
    } else {
        SetSenseCode(0x1005, "**ERROR**  Address does not specify a field in Modify Field order, setting sense code to: 0x1005");
    }
    w.p = pairs < w.p[1] ? w.end : list + 2 * pairs;
    w.addr = Next(w.addr);
}

// An intensified field attribute stays intensified whatever highlight pair comes with it
// (the highlight and the field's intensity share the attribute's intensity bits).
void CPresentationSpace::ApplyFieldPairs(CellAttr& attr, const std::uint8_t* pairs, std::size_t count, bool bModify)
{
    bool intensified = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t type = pairs[2 * i], value = pairs[2 * i + 1];
        switch (type) {
        case ATTR_TYPE_HIGHLIGHT:
            SetHighlight(attr, value);
            break;
        case ATTR_TYPE_COLOR:
            if (!SetColor(attr, value))
                SetSenseCode(0x1003, bModify ? "**ERROR**  Invalid color specified in Modify Field order, setting sense code to: 0x1003"
                                             : "**ERROR**  Invalid color in Start Field Extended order, setting sense code to: 0x1003");
            break;
        case ATTR_TYPE_CHARSET:
            SetCharacterSet(attr, value);
            break;
        case ATTR_TYPE_FIELD:
            FieldAttributeToAttr(attr, value);
            // Of the bits in 0x0C, 0xC8 has 0x08 and is intensified, while 0xCC has 0x0C and is
            // not. The intensity is set after the loop, so a highlight pair later in the list
            // cannot remove it.
            intensified = (value & 0x0C) == 0x08;
            break;
        default:
            SetSenseCode(0x1003, bModify ? "**ERROR**  Unknown type of attribute specified in Modify Field order, setting sense code to: 0x1003"
                                         : nullptr);
            break;
        }
    }
    if (intensified)
        attr.nAttr = (attr.nAttr & ~ATTR_INTENSITY) | ATTR_INTENSIFIED;
}

void CPresentationSpace::WriteSetAttribute(WriteState& w)
{
    const std::uint8_t type = w.p[1], value = w.p[2];
    switch (type) {
    case ATTR_TYPE_RESET: // back to the record's attribute, base character set included
        w.cur = m_RecordAttr;
        m_nCharSet = 0;
        break;
    case ATTR_TYPE_HIGHLIGHT:
        SetHighlight(w.cur, value);
        break;
    case ATTR_TYPE_COLOR:
        SetColor(w.cur, value);
        break;
    case ATTR_TYPE_CHARSET:
        SetCharacterSet(w.cur, value);
        break;
    default:
        SetSenseCode(0x1003, "**ERROR**  Invalid attribute type specified in Set Attribute order, setting sense code to: 0x1003");
        break;
    }
}

void CPresentationSpace::WritePrinterOrder(WriteState& w, std::uint8_t order)
{
    switch (order) {
    case ORDER_FF:
    case ORDER_CR:
        HostLog(order == ORDER_FF ? "ORDER_FF received" : "ORDER_CR received");
        m_pChars[w.addr] = order;
        break;
    case ORDER_NL:
        if (Wnd.nSessionType == 3 && w.addr == 0)
            m_bLeadingNewLine = 1;
        else
            m_pChars[w.addr] = ORDER_NL;
        break;
    case ORDER_EM:
        HostLog("ORDER_EM received");
        // For an EM at 100 printing to a file, 0x0D goes to 100, 0x0A to 101 and nulls to 102 and
        // 103, and the hook gets 102. Otherwise the nulls start at 100.
        if (PrintsToFile()) {
            m_pChars[w.addr] = 0x0D;
            w.addr = Next(w.addr);
            m_pChars[w.addr] = 0x0A;
            w.addr = Next(w.addr);
        }
        m_pChars[w.addr] = 0;
        m_pChars[Next(w.addr)] = 0;
        DataStreamHooks().FlushPrintBuffer(w.addr);
        return; // the address stays where the terminators begin
    default:
        return;
    }
    w.addr = Next(w.addr);
}

void CPresentationSpace::FinishWrite(const WriteState& w, std::uint8_t wcc, bool luLu, bool bEndOfJob)
{
    if (w.display) {
        UpdateFlags();
        if (m_bBlinkPresent) {
            m_bBlinkPhase = 1;
            UiSink().StartTimer(UiTarget::View, IDT_TEXT_BLINK, static_cast<unsigned>(GetBlinkPeriod()));
        } else {
            UiSink().StopTimer(UiTarget::View, IDT_TEXT_BLINK);
        }
    }
    if (Wnd.nSessionType == 3)
        DataStreamHooks().FinishPrintRecord(w.addr, bEndOfJob && EndsPrintJobOnEB());
    if (!luLu) {
        // SSCP-LU text leaves the cursor behind it, where input starts. In an LU-LU session the
        // cursor stays where IC put it, or where it was.
        m_nCursor = w.addr;
        HostSession()->m_nSSCPInputStart = w.addr;
    } else {
        if (Wnd.bBeepEnable && (wcc & WCC_ALARM))
            BeepAsync();
        if (wcc & WCC_KEYBOARD_RESTORE) {
            Wnd.nLastAid = 0x60; // before the macro step that RestoreKeyboard posts
            RestoreKeyboard("WCC_KEYBOARD_RESTORE");
        }
    }
    NoteScreenUpdate();
}
