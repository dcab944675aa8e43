// Host code pages: the 19 selectable EBCDIC code pages and the two active translation
// tables (PC to host, host to PC) that every data path uses. PC characters are the bytes
// of the Windows character set (ISO 8859-1, ISO 8859-8 positions for the Hebrew letters).
#pragma once

#include <cstdint>
#include <string>

struct CodePageEntry {
    std::uint16_t nHostCCSID;
    std::uint16_t nPCCodePage;
    std::uint32_t nID;            // stored as [Connection] HostCodePageID; also its name's string id
    const std::uint8_t* pPcToHost; // 256 bytes, indexed by the PC character byte
    std::uint32_t nReserved;
};

inline constexpr int kCodePageCount = 19;
inline constexpr std::uint32_t kDefaultCodePageID = 10009;
extern const CodePageEntry CodePageTable[kCodePageCount];

// Makes the entry with this id current (the CCSID 500 table when no entry has it) by
// building Wnd.PcToHost and its inverse Wnd.HostToPc.
void SelectCodePage(std::uint32_t id);

// The character a PC byte stands for under the active code page, as a Unicode code point:
// ISO 8859-1, except that the Hebrew code page puts its letters at their ISO 8859-8
// positions (E0 to FA).
char16_t PcCharToUnicode(std::uint8_t pc);
// The PC byte of a typed Unicode character under the active code page; -1 when it has none.
int UnicodeToPcChar(char16_t u);

// Translate a buffer in place through the active tables; a length of 0 or less does nothing.
void AsciiToEbcdic(std::uint8_t* buffer, int length);
void EbcdicToAscii(std::uint8_t* buffer, int length);

// The entry's host CCSID; 37 when no entry has the id.
std::uint16_t GetHostCCSID(std::uint32_t id);
// The first entry with this host CCSID and the given PC code page (GetPCCodePage by
// default); 10008 when none.
std::uint32_t CodePageFromCCSID(std::uint16_t ccsid);
std::uint32_t CodePageFromCCSID(std::uint16_t ccsid, std::uint16_t pcCodePage);
// The PC code page the system works in. Linux has no OEM code page: 850, the multilingual one.
std::uint16_t GetPCCodePage();
// The id of entry `index` for 0 to 18, else 0.
std::uint32_t CodePageFromIndex(int index);
// The id of the first entry whose display name (its resource string) equals `name`;
// 10009 when none.
std::uint32_t CodePageFromName(const std::string& name);
