// The query reply to a Read Partition Query and the list of replies it carries.
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/inbound_3270.h"
#include "host/presentation_space.h"

#include <algorithm>

namespace {

// The replies this terminal gives, in the order they are sent.
constexpr std::uint8_t kSupportedQCodes[8] = {0x80, 0x81, 0x85, 0x86, 0x87, 0x88, 0x95, 0xA6};
constexpr std::uint8_t QCODE_SUMMARY = 0x80;
constexpr std::uint8_t QCODE_USABLE_AREA = 0x81;
constexpr std::uint8_t QCODE_CHARACTER_SETS = 0x85;
constexpr std::uint8_t QCODE_COLOR = 0x86;
constexpr std::uint8_t QCODE_HIGHLIGHTING = 0x87;
constexpr std::uint8_t QCODE_REPLY_MODES = 0x88;
constexpr std::uint8_t QCODE_DDM = 0x95;
constexpr std::uint8_t QCODE_IMPLICIT_PARTITION = 0xA6;
// Not in kSupportedQCodes, so a request that names it matches nothing in SetQueryList; it serves
// as the fallback when no other reply is left.
constexpr std::uint8_t QCODE_NULL = 0xFF;
constexpr std::uint8_t SFID_QUERY_REPLY = 0x81;

constexpr std::uint8_t kColorBody[] = {0x00, 0x08, 0x00, 0xF4, 0xF1, 0xF1, 0xF2, 0xF2, 0xF3,
                                       0xF3, 0xF4, 0xF4, 0xF5, 0xF5, 0xF6, 0xF6, 0xF7, 0xF7};
constexpr std::uint8_t kHighlightBody[] = {0x04, 0x00, 0xF0, 0xF1, 0xF1, 0xF2, 0xF2, 0xF4, 0xF4};
constexpr std::uint8_t kReplyModesBody[] = {0x00, 0x01, 0x02};

void Put(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

// N is deduced from the array, so a body table can grow or shrink without a separate length to
// keep in step.
template <std::size_t N>
void Put(std::vector<std::uint8_t>& out, const std::uint8_t (&bytes)[N])
{
    out.insert(out.end(), bytes, bytes + N);
}

// High byte first, and only the low 16 bits survive: 1920 goes out as 07 80.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The model's real screen: the alternate size of the session (24 x 80 without one).
void AlternateSize(std::uint32_t& rows, std::uint32_t& cols)
{
    rows = 24;
    cols = 80;
    if (const IHostSession* session = HostSession()) {
        rows = session->m_nAlternateRowSize;
        cols = session->m_nAlternateColumnSize;
    }
}

} // namespace

// Keeps the codes that are both supported and asked for; a null `list` asks for all of them.
// Walking kSupportedQCodes rather than `list` fixes the sending order and drops unknown codes and
// duplicates, so at most eight entries are stored: a request of 86 81 86 becomes 81 86.
void CPresentationSpace::SetQueryList(const std::uint8_t* list, std::size_t length)
{
    m_nQueryCount = 0;
    for (std::uint8_t q : kSupportedQCodes)
        if (!list || std::find(list, list + length, q) != list + length)
            m_QueryList[m_nQueryCount++] = q;
    // The list is never left empty, so a request with no supported code is still answered, with
    // the null reply.
    if (m_nQueryCount == 0)
        m_QueryList[m_nQueryCount++] = QCODE_NULL;
}

// Character sets, colour and highlighting are answered only with extended attributes on;
// DDM only while a file transfer's command is typed and the host has not opened it yet.
bool CPresentationSpace::QueryReplyPresent(std::uint8_t qcode) const
{
    if (qcode == QCODE_CHARACTER_SETS || qcode == QCODE_COLOR || qcode == QCODE_HIGHLIGHTING)
        return Wnd.bAcceptEAB != 0;
    if (qcode == QCODE_DDM)
        return DataStreamHooks().FileTransferStarting();
    return true;
}

// Appends one structured field to m_Inbound: two length bytes, SFID_QUERY_REPLY, the code, then
// the body. A code that QueryReplyPresent turns down adds nothing, which QueryReply relies on to
// notice an empty answer.
void CPresentationSpace::AddQueryReply(std::uint8_t qcode)
{
    if (!QueryReplyPresent(qcode))
        return;
    std::vector<std::uint8_t>& out = m_Inbound;
    // An index rather than an iterator, because the appends below may reallocate the vector. The
    // two zero bytes put here hold the place of the length.
    const std::size_t start = out.size();
    Put(out, {0x00, 0x00, SFID_QUERY_REPLY, qcode});
    std::uint32_t rows, cols;
    switch (qcode) {
    case QCODE_SUMMARY:
        // The same test that guards each reply filters the summary, so it doesn't announce a reply
        // that this function would then leave out.
        for (std::uint32_t i = 0; i < m_nQueryCount; ++i)
            if (QueryReplyPresent(m_QueryList[i]))
                out.push_back(m_QueryList[i]);
        break;
    case QCODE_USABLE_AREA:
        // Columns go before rows, then their product as the buffer size: 24 x 80 gives 00 50, 00
        // 18 and, further on, 07 80.
        AlternateSize(rows, cols);
        Put(out, {0x01, 0x00});
        Put16(out, cols);
        Put16(out, rows);
        Put(out, {0x00, 0x00, 0x02, 0x00, 0x89, 0x00, 0x02, 0x00, 0x85, 0x09, 0x10});
        Put16(out, rows * cols);
        break;
    case QCODE_CHARACTER_SETS:
        Put(out, {0x82, 0x00, 0x09, 0x10, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x65});
        Put16(out, GetHostCCSID(static_cast<std::uint32_t>(Wnd.nHostCodePageID)));
        Put(out, {0x01, 0x00, 0xF1, 0x03, 0xC3, 0x01, 0x36});
        break;
    case QCODE_COLOR:
        Put(out, kColorBody);
        break;
    case QCODE_HIGHLIGHTING:
        Put(out, kHighlightBody);
        break;
    case QCODE_REPLY_MODES:
        Put(out, kReplyModesBody);
        break;
    case QCODE_DDM: {
        const std::uint16_t size = DataStreamHooks().StructuredFieldSize();
        Put(out, {0x00, 0x00});
        Put16(out, size);
        Put16(out, size);
        Put(out, {0x01, 0x01});
        break;
    }
    case QCODE_IMPLICIT_PARTITION:
        AlternateSize(rows, cols);
        // The fixed bytes end with 00 50 00 18, the default 80 columns by 24 rows; the alternate
        // size follows in the same order.
        Put(out, {0x00, 0x00, 0x0B, 0x01, 0x00, 0x00, 0x50, 0x00, 0x18});
        Put16(out, cols);
        Put16(out, rows);
        break;
    default: // the null reply
        break;
    }
    // The length counts its own two bytes and the header: the colour reply is 4 + 18 = 22 bytes,
    // so 00 16 is written, and a null reply has length 4.
    const std::size_t length = out.size() - start;
    out[start] = static_cast<std::uint8_t>(length >> 8);
    out[start + 1] = static_cast<std::uint8_t>(length);
}

void CPresentationSpace::QueryReply()
{
    // The AID must be the first byte of the record, and the size test after the loop counts on it
    // being the only byte before the replies.
    m_Inbound.clear();
    m_Inbound.push_back(AID_QUERY_REPLY);
    for (std::uint32_t i = 0; i < m_nQueryCount; ++i)
        AddQueryReply(m_QueryList[i]);
    if (m_Inbound.size() == 1) // every reply asked for is off: a reply still carries one
        AddQueryReply(QCODE_NULL);
    // The state is set before the send, so the session already shows the query as outstanding
    // while SendInbound runs.
    if (IHostSession* session = HostSession())
        session->m_nReadState = RS_RPQ_OUTSTANDING;
    SendInbound("Sending Query Reply from QueryReply");
}
