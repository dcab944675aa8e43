// The IND$FILE settings block. Macro files embed these 856 bytes as they lie in memory, so
// the layout is fixed: 32-bit little-endian integers, NUL-terminated fixed text fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct FileTransferBlock {
    std::int32_t TransactionMonitor = 0; // 0 CMS, 1 TSO, 2 CICS
    char HostFileName[261] = {};
    char PcFileName[261] = {};
    char ProgramName[18] = {};
    char FtpClientPath[261] = {};
    std::uint8_t HostAppend = 0;
    std::uint8_t PcAppend = 0;
    std::uint8_t Reserved = 0;
    std::int32_t Ascii = 0;
    std::int32_t Crlf = 0;
    std::int32_t IssueClear = 0;
    std::int32_t Direction = 0; // 1 send to the host, 0 receive
    std::int32_t StructuredFieldSize = 0;
    std::int32_t RecordLength = 0;
    std::int32_t BlockSize = 0;
    std::int32_t SpaceAllocation = 0;
    std::int32_t SpaceIncrement = 0;
    std::int32_t Timeout = 0;
    std::int32_t RecordFormat = 0; // 0 none, 1 F, 2 V, 3 U
    std::int32_t SpaceUnits = 0;   // 0 TRACKS, 1 CYLINDERS, 2 AVBLOCK
};

static_assert(sizeof(FileTransferBlock) == 856);
static_assert(offsetof(FileTransferBlock, HostFileName) == 4);
static_assert(offsetof(FileTransferBlock, PcFileName) == 265);
static_assert(offsetof(FileTransferBlock, ProgramName) == 526);
static_assert(offsetof(FileTransferBlock, FtpClientPath) == 544);
static_assert(offsetof(FileTransferBlock, HostAppend) == 805);
static_assert(offsetof(FileTransferBlock, Ascii) == 808);
static_assert(offsetof(FileTransferBlock, Direction) == 820);
static_assert(offsetof(FileTransferBlock, StructuredFieldSize) == 824);
static_assert(offsetof(FileTransferBlock, Timeout) == 844);
static_assert(offsetof(FileTransferBlock, SpaceUnits) == 852);

// A text field of the block up to its NUL, or whole when it has none.
inline std::string BlockText(const char* field, std::size_t size) { return std::string(field, ::strnlen(field, size)); }
