// The type-ahead ring in Wnd.TypeAhead: keys and characters typed while type-ahead is on
// wait here until the player can send them. An item takes four slots and is stored only
// where all four lie below the limit, so the ring holds limit / 4 items.
#pragma once

#include <cstdint>

struct TypeAheadItem {
    std::uint8_t nCode = 0;
    std::uint8_t nModifier = 0; // virtual key of the modifier that was down
    std::uint16_t nRepeat = 0;
    std::uint16_t nFlags = 0;   // key flags: scan code, extended bit
    bool bIsKey = false;        // a key, not a character
};

inline constexpr int kTypeAheadItemSlots = 4;

// Type-ahead is on and nothing bypasses the ring: neither automation, WinHLLAPI mode nor
// macro recording.
bool TypeAheadInUse();

// Empties the ring with the limit min(size, 1000).
void ResetTypeAhead(int size);

// 0 when stored, 1 when the ring is full.
int AddTypeAhead(const TypeAheadItem& item);

// 1 with the oldest item and the number still queued; 0 when the ring is empty.
int TakeTypeAhead(TypeAheadItem& item, int& remaining);
