/*
 * Queues typed items in a ring of 16-bit slots in Wnd.TypeAhead. AddTypeAhead writes at nHead,
 * TakeTypeAhead reads at nTail, and both step on with Advance. Equal positions mean an empty ring
 * unless bFull is set. ResetTypeAhead sets the limit that both sides wrap at.
 */
#include "terminal/type_ahead.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"

#include <algorithm>

namespace {

// Goes back to 0 when fewer than four slots remain. With limit 10 the positions are 0 and 4; 8
// would leave two slots, so the ring holds two items.
std::uint16_t Advance(std::uint16_t pos, std::uint16_t limit)
{
    pos = static_cast<std::uint16_t>(pos + kTypeAheadItemSlots);
    return limit - pos < kTypeAheadItemSlots ? 0 : pos;
}

} // namespace

bool TypeAheadInUse()
{
    return Wnd.bTypeAhead && !Wnd.bStartedByOle && !Wnd.bHllapiMode && !Wnd.bMacroRecording;
}

void ResetTypeAhead(int size)
{
    TypeAheadBuffer& r = Wnd.TypeAhead;
    r.nStart = r.nHead = r.nTail = r.bFull = r.nCount = 0;
    r.nLimit = static_cast<std::uint16_t>(std::clamp(size, 0, kTypeAheadSlots));
}

int AddTypeAhead(const TypeAheadItem& item)
{
    TypeAheadBuffer& r = Wnd.TypeAhead;
    // A limit below one item's slots holds nothing.
    if ((r.nHead == r.nTail && r.bFull) || r.nLimit < kTypeAheadItemSlots) {
        if (Wnd.bTrace)
            WriteAuditLog("**WARNING**: Keyboard type ahead buffer is full");
        return 1;
    }
    std::uint16_t* s = r.wSlots + r.nHead;
    // The modifier takes the high byte: code 0x41 with modifier 0x10 is stored as 0x1041.
    s[0] = static_cast<std::uint16_t>(item.nCode | (item.nModifier << 8));
    s[1] = item.nRepeat;
    s[2] = item.nFlags;
    s[3] = item.bIsKey ? 1 : 0;
    r.nHead = Advance(r.nHead, r.nLimit);
    ++r.nCount;
    if (r.nHead == r.nTail)
        r.bFull = 1;
    return 0;
}

int TakeTypeAhead(TypeAheadItem& item, int& remaining)
{
    TypeAheadBuffer& r = Wnd.TypeAhead;
    if (r.nHead == r.nTail && !r.bFull)
        return 0;
    --r.nCount;
    const std::uint16_t* s = r.wSlots + r.nTail;
    item.nCode = static_cast<std::uint8_t>(s[0] & 0xFF);
    item.nModifier = static_cast<std::uint8_t>(s[0] >> 8);
    item.nRepeat = s[1];
    item.nFlags = s[2];
    item.bIsKey = s[3] != 0;
    r.nTail = Advance(r.nTail, r.nLimit);
    // Taking an item frees a place, so equal positions now mean empty.
    r.bFull = 0;
    remaining = r.nCount;
    return 1;
}
