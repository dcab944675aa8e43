// Telnet command bytes, option numbers and TN3270E subnegotiation codes used by the
// TN3270 transport.
#pragma once

#include <cstdint>

namespace telnet {

inline constexpr std::uint8_t IAC = 0xFF;
inline constexpr std::uint8_t DONT = 0xFE;
inline constexpr std::uint8_t DO = 0xFD;
inline constexpr std::uint8_t WONT = 0xFC;
inline constexpr std::uint8_t WILL = 0xFB;
inline constexpr std::uint8_t SB = 0xFA;
inline constexpr std::uint8_t AO = 0xF5;
inline constexpr std::uint8_t IP = 0xF4;
inline constexpr std::uint8_t SE = 0xF0;
inline constexpr std::uint8_t EOR = 0xEF;

inline constexpr std::uint8_t OPT_BINARY = 0;
inline constexpr std::uint8_t OPT_ECHO = 1;
inline constexpr std::uint8_t OPT_SGA = 3;
inline constexpr std::uint8_t OPT_TTYPE = 24;
inline constexpr std::uint8_t OPT_EOR = 25;
inline constexpr std::uint8_t OPT_TN3270E = 40;

// TTYPE subnegotiation
inline constexpr std::uint8_t TTYPE_IS = 0;
inline constexpr std::uint8_t TTYPE_SEND = 1;

// TN3270E subnegotiation
inline constexpr std::uint8_t TN_ASSOCIATE = 0;
inline constexpr std::uint8_t TN_CONNECT = 1;
inline constexpr std::uint8_t TN_DEVICE_TYPE = 2;
inline constexpr std::uint8_t TN_FUNCTIONS = 3;
inline constexpr std::uint8_t TN_IS = 4;
inline constexpr std::uint8_t TN_REASON = 5;
inline constexpr std::uint8_t TN_REJECT = 6;
inline constexpr std::uint8_t TN_REQUEST = 7;
inline constexpr std::uint8_t TN_SEND = 8;

// TN3270E functions, by their bit in the function mask
inline constexpr std::uint8_t FN_BIND_IMAGE = 0;
inline constexpr std::uint8_t FN_DATA_STREAM_CTL = 1;
inline constexpr std::uint8_t FN_RESPONSES = 2;
inline constexpr std::uint8_t FN_SCS_CTL_CODES = 3;
inline constexpr std::uint8_t FN_SYSREQ = 4;
inline constexpr unsigned kFunctionCount = 5;

// The name of an option as the log writes it; nullptr for an option without a name.
const char* OptionName(std::uint8_t option);

} // namespace telnet

// TN3270E header data types
enum : std::uint8_t {
    TN_HEADER_3270_DATA = 0,
    TN_HEADER_SCS_DATA = 1,
    TN_HEADER_RESPONSE = 2,
    TN_HEADER_BIND_IMAGE = 3,
    TN_HEADER_UNBIND = 4,
    TN_HEADER_NVT_DATA = 5,
    TN_HEADER_REQUEST = 6,
    TN_HEADER_SSCP_LU_DATA = 7,
    TN_HEADER_PRINT_EOJ = 8,
};

// Response flags of a received header
enum : std::uint8_t { TN_RQN = 0, TN_RQE = 1, TN_RQD = 2 };
