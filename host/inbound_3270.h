// Inbound 3270 records that are not built from the presentation space's fields.
#pragma once

#include <cstdint>

// AIDs of the keys that answer with a Short Read, and the stand-in for the last AID sent.
inline constexpr std::uint8_t AID_NONE = 0x60;
inline constexpr std::uint8_t AID_ENTER = 0x7D;
inline constexpr std::uint8_t AID_CLEAR = 0x6D;
inline constexpr std::uint8_t AID_PA1 = 0x6C;
inline constexpr std::uint8_t AID_PA2 = 0x6E;
inline constexpr std::uint8_t AID_PA3 = 0x6B;
inline constexpr std::uint8_t AID_SYSREQ = 0x70;
inline constexpr std::uint8_t AID_QUERY_REPLY = 0x88;

// Keyboard lock values the data stream sets.
inline constexpr std::int32_t kLockNoSession = 3; // no LU-LU session for a read
inline constexpr std::int32_t kLockSystem = 6;    // waiting for the host

// Two address bytes for a buffer address: 12-bit coded below 4,096, else 14-bit binary.
void EncodeBufferAddress(std::uint8_t out[2], std::uint32_t address);

// Sends the AID byte alone (Clear, PA1-PA3).
void ShortRead(std::uint8_t aid);
