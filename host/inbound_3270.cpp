// Inbound 3270 records: Short Read, Read Modified, Read Buffer and the pending-read answer.
#include "host/inbound_3270.h"

#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/outbound_3270.h"
#include "host/presentation_space.h"
#include "host/trace_masking.h"
#include "terminal/oia.h"

namespace {

// Indexed by a six-bit value, hence 64 entries. EncodeBufferAddress masks each index with 0x3F, so
// a lookup cannot leave the table.
constexpr std::uint8_t kAddressCodes[64] = {
    0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
};

// Reply modes held in m_nReplyMode. SetReplyMode refuses a value above 2, so the builders below
// meet only these three.
constexpr std::uint8_t kReplyField = 0;
constexpr std::uint8_t kReplyExtended = 1;
constexpr std::uint8_t kReplyCharacter = 2;

// The session when it is an LU-LU session; otherwise a read is refused with input-inhibit
// state 3 and the answer is nullptr.
IHostSession* LuLuSessionOrRefuse()
{
    IHostSession* session = HostSession();
    if (session && session->m_nSessionState == kSessionLuLu)
        return session;
    Wnd.nKeyboardLock = kLockNoSession;
    UpdateOIA(OIA_INPUT_INHIBIT);
    return nullptr;
}

// The keyboard stays locked until the host answers the record being sent.
void LockUntilAnswered(IHostSession* session)
{
    Wnd.nKeyboardLock = kLockSystem;
    UpdateOIA(OIA_INPUT_INHIBIT);
    // This replaces a pending state such as RS_READ_MODIFIED. AnswerPendingRead does nothing for
    // RS_DATA_SENT, so the same read is not answered a second time.
    session->m_nReadState = RS_DATA_SENT;
}

} // namespace

// Below 4,096 the address is split into two six-bit halves and each is looked up: 1919 is 29 * 64
// + 63 and goes as 5D 7F. From 4,096 on it goes as plain binary: 5000 is 0x1388 and goes as 13 88.
// The mask on the high byte leaves 14 bits, so 16,383 is the largest address that survives.
void EncodeBufferAddress(std::uint8_t out[2], std::uint32_t address)
{
    if (address < 4096) {
        out[0] = kAddressCodes[(address >> 6) & 0x3F];
        out[1] = kAddressCodes[address & 0x3F];
    } else {
        out[0] = static_cast<std::uint8_t>((address >> 8) & 0x3F);
        out[1] = static_cast<std::uint8_t>(address & 0xFF);
    }
}

void ShortRead(std::uint8_t aid)
{
    IHostSession* session = LuLuSessionOrRefuse();
    if (!session)
        return;
    // Called after the session check, so a key that was refused is not reported to the macro hook.
    DataStreamHooks().MacroAidKeySent();
    LockUntilAnswered(session);
    HostLog("Sending Short Read from ShortRead");
    // The single byte goes straight from the parameter; m_Inbound is not used and no cursor
    // address follows the AID.
    session->Send(&aid, 1);
}

// Writes the three bytes that open a record: AID and cursor address. AID_NONE stands for the last
// key sent, so with nLastAid at 7D a read the host asked for goes out with 7D. A real AID is
// remembered for that purpose.
void CPresentationSpace::AppendAid(std::uint8_t aid)
{
    if (Wnd.nConnection != 2) { // trace playback keeps the recorded AIDs
        if (aid == AID_NONE)
            aid = Wnd.nLastAid;
        else
            Wnd.nLastAid = aid;
    }
    m_Inbound.push_back(aid);
    std::uint8_t address[2];
    EncodeBufferAddress(address, m_nCursor);
    m_Inbound.insert(m_Inbound.end(), address, address + 2);
}

// A data cell, after the SA orders its attributes need.
void CPresentationSpace::AppendCell(std::uint32_t address, CellAttr& running)
{
    AddSetAttributeOrders(running, address);
    AppendHostChar(address);
}

// A character in host code: Graphic Escape cells as GE and their code, cells of another
// character set untranslated, the rest through the active code page.
void CPresentationSpace::AppendHostChar(std::uint32_t address)
{
    const std::uint8_t c = m_pChars[address];
    const CellAttr& attr = m_pAttrs[address];
    // Records the offset the character byte is about to get. A GE cell puts its order byte first,
    // so at size 10 the character lands at 11, not 10.
    if (m_bInboundSecret)
        m_InboundSecret.push_back(m_Inbound.size() + ((attr.nAttr & ATTR_GE) ? 1 : 0));
    if (attr.nAttr & ATTR_GE) {
        m_Inbound.push_back(ORDER_GE);
        m_Inbound.push_back(c);
    } else {
        m_Inbound.push_back(GetCharacterSet(attr) ? c : Wnd.PcToHost[c]);
    }
}

// Starts at the cell after the attribute and stops at the next attribute, or back at fa when the
// screen has only one field. Nulls are left out, so A, null, B is sent as AB. No SA orders are
// written on this path.
void CPresentationSpace::AppendFieldText(std::uint32_t fa)
{
    for (std::uint32_t a = Next(fa); a != fa && !IsFieldAttribute(a); a = Next(a))
        if (m_pChars[a] != 0)
            AppendHostChar(a);
}

// Writes an SA order only where a cell differs from the running attribute, then updates the
// latter, and returns the number of bytes added. With colour named by the host and running colour
// 0, cells coloured F2, F2, 0 give SA 42 F2 before the first, nothing before the second and SA 42
// 00 before the third.
std::size_t CPresentationSpace::AddSetAttributeOrders(CellAttr& running, std::uint32_t address)
{
    if (m_nReplyMode != kReplyCharacter)
        return 0;
    const CellAttr& cell = m_pAttrs[address];
    std::size_t written = 0;
    // Only the attribute types the host listed in its Set Reply Mode field are reported.
    auto named = [this](std::uint8_t type) {
        for (std::uint32_t i = 0; i < m_nReplyTypeCount; ++i)
            if (m_ReplyTypes[i] == type)
                return true;
        return false;
    };
    auto put = [&](std::uint8_t type, std::uint8_t value) {
        const std::uint8_t order[3] = {ORDER_SA, type, value};
        m_Inbound.insert(m_Inbound.end(), order, order + 3);
        written += 3;
    };
    if (named(ATTR_TYPE_HIGHLIGHT) && GetHighlight(cell) != GetHighlight(running)) {
        put(ATTR_TYPE_HIGHLIGHT, GetHighlight(cell));
        SetHighlight(running, GetHighlight(cell));
    }
    if (named(ATTR_TYPE_COLOR) && GetColor(cell) != GetColor(running)) {
        put(ATTR_TYPE_COLOR, GetColor(cell));
        SetColor(running, GetColor(cell));
    }
    if (named(ATTR_TYPE_CHARSET) && GetCharacterSet(cell) != GetCharacterSet(running)) {
        put(ATTR_TYPE_CHARSET, GetCharacterSet(cell));
        // The character set is the low byte of nSet; the other bits of the running value are kept.
        running.nSet = (running.nSet & ~0xFFu) | GetCharacterSet(cell);
    }
    return written;
}

void CPresentationSpace::SendInbound(const char* logText)
{
    HostLog("%s", logText);
    // Must be built before the offsets are cleared below, since it is given them, and stays in
    // scope until Send has returned.
    TracedInboundRecord traced(m_Inbound, m_InboundSecret);
    m_InboundSecret.clear();
    // StartInbound does not reset this flag, so a mark left set here would carry over into the
    // next record.
    m_bInboundSecret = false;
    if (IHostSession* session = HostSession())
        session->Send(m_Inbound.data(), m_Inbound.size());
}

void CPresentationSpace::StartInbound(std::uint8_t aid)
{
    m_Inbound.clear();
    m_InboundSecret.clear();
    AppendAid(aid);
}

// Builds AID and cursor address, then for each modified field an SBA order with its address and
// its text. With no modified field the record is just the first three bytes. An unformatted screen
// sends its non-null characters in order, without addresses.
void CPresentationSpace::ReadModified(std::uint8_t aid, bool bReadAll)
{
    (void)bReadAll; // Read Modified All is answered with the same record
    IHostSession* session = LuLuSessionOrRefuse();
    if (!session)
        return;
    LockUntilAnswered(session);
    StartInbound(aid);
    if (m_bFormatted) {
        std::uint32_t first;
        if (FirstModifiedField(first)) {
            std::uint32_t fa = first;
            // The walk ends when it comes round to the first field; the bound of m_nSize ends it
            // even if that never happens.
            for (std::uint32_t n = 0; n < m_nSize; ++n) {
                std::uint8_t address[3] = {ORDER_SBA, 0, 0};
                EncodeBufferAddress(address + 1, FieldStart(fa));
                m_Inbound.insert(m_Inbound.end(), address, address + 3);
                m_bInboundSecret = (m_pAttrs[fa].nAttr & ATTR_NONDISPLAY) != 0;
                AppendFieldText(fa);
                fa = NextModifiedField(fa);
                if (fa == first)
                    break;
            }
        }
    } else {
        CellAttr running = DefaultAttr();
        for (std::uint32_t a = 0; a < m_nSize; ++a)
            if (m_pChars[a] != 0)
                AppendCell(a, running);
    }
    SendInbound("Sending modified screen from ReadModified");
}

// Sends every cell in order, nulls included, with each field attribute as an SF or SFE order in
// its place.
void CPresentationSpace::ReadBuffer(std::uint8_t aid)
{
    StartInbound(aid);
    m_bInboundSecret = m_bFormatted && IsNonDisplay(0); // the cells before the first field
    CellAttr running = DefaultAttr();
    for (std::uint32_t a = 0; a < m_nSize; ++a) {
        if (!IsFieldAttribute(a)) {
            AppendCell(a, running);
            continue;
        }
        const CellAttr& attr = m_pAttrs[a];
        // Holds for the cells that follow, until the next attribute cell sets it anew.
        m_bInboundSecret = (attr.nAttr & ATTR_NONDISPLAY) != 0;
        const std::uint8_t fa = AttrToFieldAttribute(attr);
        if (m_nReplyMode == kReplyField) {
            m_Inbound.push_back(ORDER_SF);
            m_Inbound.push_back(fa);
            continue;
        }
        m_Inbound.push_back(ORDER_SFE);
        // The count byte is kept as an index because push_back may move the vector's storage. It
        // starts at 1 for the field pair and grows with each extra pair: no highlight and colour
        // F2 give 29 02 C0, the attribute, 42 F2.
        const std::size_t countAt = m_Inbound.size();
        m_Inbound.push_back(1);
        m_Inbound.push_back(ATTR_TYPE_FIELD);
        m_Inbound.push_back(fa);
        if (m_nReplyMode == kReplyExtended) {
            for (auto [type, value] : {std::pair{ATTR_TYPE_HIGHLIGHT, GetHighlight(attr)}, std::pair{ATTR_TYPE_COLOR, GetColor(attr)}}) {
                if (value == 0)
                    continue;
                m_Inbound.push_back(type);
                m_Inbound.push_back(value);
                ++m_Inbound[countAt];
            }
        }
    }
    SendInbound("Sending entire screen from ReadBuffer");
}

// Sends the answer to a read that StartRead only noted in m_nReadState. States with no answer due,
// such as RS_NONE and RS_DATA_SENT, fall through to the default.
void CPresentationSpace::AnswerPendingRead()
{
    IHostSession* session = HostSession();
    if (!session)
        return;
    switch (session->m_nReadState) {
    case RS_QUERY:
        QueryReply();
        break;
    case RS_FILE_TRANSFER:
        if (Wnd.nConnection != 1 || Wnd.nSessionType == 2) // TN3270: display sessions only
            DataStreamHooks().SendFileTransferReply();
        break;
    case RS_READ_BUFFER:
        ReadBuffer(AID_NONE);
        break;
    case RS_READ_MODIFIED:
    case RS_READ_MODIFIED_ALL:
        ReadModified(AID_NONE, session->m_nReadState == RS_READ_MODIFIED_ALL);
        break;
    default:
        break;
    }
}
