/*
 * Builds a zero-filled byte array that holds a status line followed by indicator bits. Each status
 * symbol is a Cell with both of its codes, and Put picks one by the code set asked for; the group
 * bytes from 81 on are OR-ed with the same bits in either set. BuildCopyOiaData runs one writer
 * per part, and these fill separate ranges, so their order does not matter.
 */
#include "automation/hllapi_oia.h"

#include <string>

namespace {

enum : std::size_t { kGroupOwner = 81, kGroupInsert = 87, kGroupLock = 89, kGroupProtected = 90, kGroupCheck = 96 };

struct Cell {
    std::uint8_t oia; // 3270 OIA code set
    std::uint8_t ascii;
};

// There is no bounds check: `at` plus the number of cells must stay within kCopyOiaSize. Four
// cells put at 21 fill 21 to 24.
void Put(std::array<std::uint8_t, kCopyOiaSize>& out, std::size_t at, std::initializer_list<Cell> cells, bool oiaCodeSet)
{
    for (const Cell& c : cells)
        out[at++] = oiaCodeSet ? c.oia : c.ascii;
}

// Digits and blanks of numbers: the character, or the character + 0xF0 in the OIA set.
std::uint8_t NumberChar(char c, bool oiaCodeSet)
{
    // The outer cast drops the carry: '0' is 0x30, and 0x30 + 0xF0 = 0x120 becomes 0x20.
    return oiaCodeSet ? static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + 0xF0) : static_cast<std::uint8_t>(c);
}

void PutOwner(std::array<std::uint8_t, kCopyOiaSize>& out, const OiaInputs& in, bool set)
{
    const bool tn3270 = in.connection == 1;
    Put(out, 1, {tn3270 ? Cell{0xB3, 'T'} : Cell{0xF4, '4'}}, set);
    if (!in.connected)
        return;
    Put(out, 2, {tn3270 ? Cell{0xAD, 'N'} : Cell{0xCD, 'B'}}, set);
    if (!in.active || in.sessionState <= 1) {
        Put(out, 3, {{0xF1, '?'}}, set);
        // An inactive session shows the same '?' but leaves the group byte alone; state 1 sets
        // 0x0C, state 0 only 0x04.
        if (in.active)
            out[kGroupOwner] |= static_cast<std::uint8_t>(0x04 | (in.sessionState == 1 ? 0x08 : 0));
    } else if (in.sessionState <= 3) {
        Put(out, 3, {{0xF0, 0x02}}, set);
        out[kGroupOwner] |= 0x04 | 0x20;
    } else {
        Put(out, 3, {{0xCF, 0xDB}}, set);
        out[kGroupOwner] |= 0x04 | 0x10;
    }
}

void PutLock(std::array<std::uint8_t, kCopyOiaSize>& out, int lock, bool set)
{
    if (lock < 1 || lock > 6)
        return;
    Put(out, 9, {{0xC6, 'X'}}, set);
    switch (lock) {
    case 1:
        Put(out, 11, {{0xC8, 0x1B}, {0xE4, 0x01}, {0xE2, 0x1A}}, set);
        out[kGroupProtected] |= 0x08;
        break;
    case 2:
        Put(out, 11, {{0xE4, 0x01}}, set);
        // Position 12 is skipped and keeps the zero the array started with.
        Put(out, 13, {{0xAD, 'N'}, {0xB4, 'U'}, {0xAC, 'M'}}, set);
        break;
    case 3:
        Put(out, 11, {{0x31, '-'}, {0x85, 'f'}}, set);
        out[kGroupLock] |= 0x10;
        break;
    case 4:
        Put(out, 11, {{0xE4, 0x01}, {0xE2, '>'}}, set);
        out[kGroupLock] |= 0x08;
        break;
    default:
        Put(out, 11, {{0xC4, '('}, {0xC5, ')'}}, set);
        out[kGroupLock] |= 0x40;
        break;
    }
}

void PutCommCheck(std::array<std::uint8_t, kCopyOiaSize>& out, int code, bool set)
{
    if (code == 0)
        return;
    Put(out, 21, {{0xC1, 0x2D}, {0xC0, 0x2B}, {0xC2, 0x7A}, {0xC3, 0x5F}}, set);
    const std::string digits = std::to_string(code);
    // Positions 25 to 27 hold three digits at most, so 1234 would show as 123.
    for (std::size_t i = 0; i < digits.size() && 25 + i <= 27; ++i)
        out[25 + i] = NumberChar(digits[i], set);
    out[kGroupCheck] |= 0x80;
}

void PutCursor(std::array<std::uint8_t, kCopyOiaSize>& out, const OiaInputs& in, bool set)
{
    const std::string text = FormatCursorPosition(in.cursorAddress, in.columns);
    // The slash has its own OIA code, 0x14; NumberChar would turn its 0x2F into 0x1F.
    for (std::size_t i = 0; i < text.size() && 75 + i <= 80; ++i)
        out[75 + i] = text[i] == '/' ? (set ? 0x14 : '/') : NumberChar(text[i], set);
}

} // namespace

std::array<std::uint8_t, kCopyOiaSize> BuildCopyOiaData(const OiaInputs& in, int commCheckCode, bool oiaCodeSet)
{
    std::array<std::uint8_t, kCopyOiaSize> out{};
    out[0] = 0x31;
    PutOwner(out, in, oiaCodeSet);
    PutLock(out, in.keyboardLock, oiaCodeSet);
    PutCommCheck(out, commCheckCode, oiaCodeSet);
    if (in.displaySession && in.insertMode) {
        Put(out, 52, {{0xD0, '^'}}, oiaCodeSet);
        out[kGroupInsert] |= 0x80;
    }
    if (in.displaySession)
        PutCursor(out, in, oiaCodeSet);
    return out;
}
