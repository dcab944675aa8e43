// Feeds host records to the 3270 interpreter and answers them with the inbound builders.
// Input: one configuration byte, then records, each a 2-byte big-endian length and its bytes.
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/host_session.h"
#include "host/inbound_3270.h"
#include "host/presentation_space.h"
#include "tests/fuzz/fuzz_records.h"
#include "tests/support/recording_session.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Model {
    std::uint32_t rows, cols;
};
constexpr Model kAlternate[4] = {{24, 80}, {32, 80}, {43, 80}, {27, 132}};

// Spreads the bits of one byte over the session and Wnd. Bits 3 and 4 together index kAlternate,
// and bit 3 also picks the print target: 0x18 gives index 3, so 27 x 132 with "File", while 0x10
// gives index 2, so 43 x 80 with "Printer".
void Configure(test::FakeSession& session, std::uint8_t flags)
{
    Wnd.nSessionType = (flags & 0x01) ? 3 : 2;
    session.m_nSessionState = (flags & 0x02) ? 3 : kSessionLuLu;
    Wnd.nConnection = (flags & 0x04) ? 0 : 1;
    const Model& alt = kAlternate[(flags >> 3) & 0x03];
    session.m_nAlternateRowSize = alt.rows;
    session.m_nAlternateColumnSize = alt.cols;
    Wnd.bAcceptEAB = (flags & 0x20) != 0;
    session.m_bBracketProtocol = (flags & 0x40) != 0;
    Wnd.nHostCodePageID = (flags & 0x80) ? 10039 : 10013;
    SelectCodePage(static_cast<std::uint32_t>(Wnd.nHostCodePageID));
    SetText(Wnd.szPrintTo, (flags & 0x08) ? "File" : "Printer");
}

// Both cell arrays must match rows times columns and the cursor must lie inside them. A screen of
// size 0 traps as well, since no cursor is below 0.
void CheckInvariants(const CPresentationSpace& ps)
{
    if (ps.m_nSize != ps.m_nRows * ps.m_nCols || ps.m_pChars.size() != ps.m_nSize ||
        ps.m_pAttrs.size() != ps.m_nSize || ps.m_nCursor >= ps.m_nSize)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CPresentationSpace screen;
    CPresentationSpace* ps = &screen;
    test::FakeSession session;
    session.keep = false;
    SetHostSession(&session);
    Configure(session, data[0]);
    ps->Resize(24, 80);
    ps->Clear(false);
    ps->UpdateFlags();
    ps->m_nReplyMode = 0;
    ps->m_nReplyTypeCount = 0;

    ForEachRecord(data + 1, size - 1, [&](const std::uint8_t* record, std::size_t length, bool) {
        // The two flags come from the record's length, so they take no input bytes: length 5 gives
        // true and false, length 6 gives false and true.
        ps->Outbound_3270(record, length, (length & 1) != 0, (length & 2) != 0);
        ps->AnswerPendingRead();
        CheckInvariants(*ps);
    });
    ps->ReadModified(0x7D, false);
    ps->ReadBuffer(0x7D);
    // The registered session is a local object, so the pointer is taken back before it goes out of
    // scope.
    SetHostSession(nullptr);
    return 0;
}
