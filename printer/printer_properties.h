// The printer-properties block of a session file ([Printer] and [PrintScreen]
// PrinterProperties): the Windows DEVMODE layout, so that files round-trip. The device name
// is the first 32 bytes; the fields mask, orientation, paper size and copies sit at their
// offsets; every other byte (a driver's own) is kept as it is.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::int32_t kPropertiesSize = 148;
inline constexpr std::uint32_t kFieldOrientation = 0x1, kFieldPaperSize = 0x2, kFieldCopies = 0x100;
inline constexpr int kPortrait = 1, kLandscape = 2;

struct PrinterProperties {
    std::string device; // at most 31 characters
    std::uint32_t fields = 0;
    int orientation = 0;
    int paperSize = 0;
    int copies = 0;
};

// The fields of `block` (missing bytes read as 0).
PrinterProperties ReadPrinterProperties(const unsigned char* block, std::int32_t size);
// Writes the fields into `block`, grown to the block size when smaller.
void WritePrinterProperties(unsigned char*& block, std::int32_t& size, const PrinterProperties& p);
// A fresh block for `printer` with the copies (at least 1) and the orientation.
void NewPrinterProperties(unsigned char*& block, std::int32_t& size, const std::string& printer, int copies,
                          int orientation);
// Whether the block belongs to `printer` (the first 31 characters compared).
bool PropertiesNamePrinter(const unsigned char* block, std::int32_t size, const std::string& printer);
