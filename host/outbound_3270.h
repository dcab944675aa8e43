// Codes of the 3270 data stream: commands and orders.
#pragma once

#include <cstdint>

// The dispatcher compares against these values; on TN3270 streams TranslateTnCommand first turns
// the short codes into them.
inline constexpr std::uint8_t CMD_WRITE = 0xF1;
inline constexpr std::uint8_t CMD_ERASE_WRITE = 0xF5;
inline constexpr std::uint8_t CMD_ERASE_WRITE_ALTERNATE = 0x7E;
inline constexpr std::uint8_t CMD_ERASE_ALL_UNPROTECTED = 0x6F;
inline constexpr std::uint8_t CMD_READ_BUFFER = 0xF2;
inline constexpr std::uint8_t CMD_READ_MODIFIED = 0xF6;
inline constexpr std::uint8_t CMD_READ_MODIFIED_ALL = 0x6E;
inline constexpr std::uint8_t CMD_WRITE_STRUCTURED_FIELD = 0xF3;

// Followed by the two address bytes that EncodeBufferAddress writes.
inline constexpr std::uint8_t ORDER_SBA = 0x11;
inline constexpr std::uint8_t ORDER_SF = 0x1D;
// Followed by a count of pairs, then that many type and value bytes; SF carries a single attribute
// byte instead.
inline constexpr std::uint8_t ORDER_SFE = 0x29;
inline constexpr std::uint8_t ORDER_MF = 0x2C;
// Followed by exactly one type and value pair.
inline constexpr std::uint8_t ORDER_SA = 0x28;
inline constexpr std::uint8_t ORDER_IC = 0x13;
inline constexpr std::uint8_t ORDER_PT = 0x05;
inline constexpr std::uint8_t ORDER_RA = 0x3C;
inline constexpr std::uint8_t ORDER_EUA = 0x12;
// Applies to the one character code after it.
inline constexpr std::uint8_t ORDER_GE = 0x08;
inline constexpr std::uint8_t ORDER_FF = 0x0C; // printer sessions only
inline constexpr std::uint8_t ORDER_CR = 0x0D;
inline constexpr std::uint8_t ORDER_NL = 0x15;
inline constexpr std::uint8_t ORDER_EM = 0x19;

// Attribute types of SFE, MF and SA.
inline constexpr std::uint8_t ATTR_TYPE_RESET = 0x00;
inline constexpr std::uint8_t ATTR_TYPE_HIGHLIGHT = 0x41;
inline constexpr std::uint8_t ATTR_TYPE_COLOR = 0x42;
inline constexpr std::uint8_t ATTR_TYPE_CHARSET = 0x43;
// The pair that carries the basic field attribute; ReadBuffer writes it first in each SFE.
inline constexpr std::uint8_t ATTR_TYPE_FIELD = 0xC0;
