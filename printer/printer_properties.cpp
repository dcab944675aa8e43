/*
 * Reads and writes a handful of fields in the properties block as little-endian values at fixed
 * offsets, leaving the bytes between them alone. Reading accepts a null, short or negative-sized
 * block, while writing first brings the block to full size, so the stores need no bounds check.
 * The caller's pointer and size are passed by reference because both are replaced when the block
 * grows; the memory comes from new[].
 */
#include "printer/printer_properties.h"

#include "core/session_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kNameBytes = 32, kFields = 40, kOrientation = 44, kPaperSize = 46, kCopies = 54;
constexpr std::size_t kSizeField = 36;

// Bytes past the end count as zero and the lowest byte comes first: 02 01 reads as 0x0102.
std::uint32_t Get(const unsigned char* block, std::int32_t size, std::size_t at, std::size_t bytes)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        if (block && at + i < std::size_t(std::max(size, 0)))
            v |= std::uint32_t(block[at + i]) << (8 * i);
    return v;
}

void Put(unsigned char* block, std::size_t at, std::size_t bytes, std::uint32_t v)
{
    for (std::size_t i = 0; i < bytes; ++i)
        block[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

PrinterProperties ReadPrinterProperties(const unsigned char* block, std::int32_t size)
{
    PrinterProperties p;
    for (std::size_t i = 0; i < kNameBytes - 1 && block && i < std::size_t(std::max(size, 0)) && block[i]; ++i)
        p.device += char(block[i]);
    p.fields = Get(block, size, kFields, 4);
    // The 16-bit cast restores the sign, so 0xFFFF becomes -1.
    p.orientation = std::int16_t(Get(block, size, kOrientation, 2));
    p.paperSize = std::int16_t(Get(block, size, kPaperSize, 2));
    p.copies = std::int16_t(Get(block, size, kCopies, 2));
    return p;
}

void WritePrinterProperties(unsigned char*& block, std::int32_t& size, const PrinterProperties& p)
{
    if (!block || size < kPropertiesSize) {
        unsigned char* old = block;
        // A null block has no old bytes, whatever size says.
        const std::int32_t oldSize = block ? std::max(size, 0) : 0;
        block = new unsigned char[kPropertiesSize + 1]();
        if (old)
            std::memcpy(block, old, std::size_t(oldSize));
        delete[] old;
        size = kPropertiesSize;
        Put(block, kSizeField, 2, kPropertiesSize);
    }
    // Clearing the whole name field removes the tail of a longer old name, and copying at most 31
    // bytes leaves a terminating zero.
    std::memset(block, 0, kNameBytes);
    std::memcpy(block, p.device.data(), std::min(p.device.size(), kNameBytes - 1));
    Put(block, kFields, 4, p.fields);
    Put(block, kOrientation, 2, std::uint16_t(p.orientation));
    Put(block, kPaperSize, 2, std::uint16_t(p.paperSize));
    Put(block, kCopies, 2, std::uint16_t(p.copies));
}

void NewPrinterProperties(unsigned char*& block, std::int32_t& size, const std::string& printer, int copies,
                          int orientation)
{
    ResizeDevMode(block, size, kPropertiesSize);
    Put(block, kSizeField, 2, kPropertiesSize);
    PrinterProperties p;
    p.device = printer;
    p.fields = kFieldOrientation | kFieldCopies;
    p.copies = std::max(copies, 1);
    p.orientation = orientation == kLandscape ? kLandscape : kPortrait;
    WritePrinterProperties(block, size, p);
}

bool PropertiesNamePrinter(const unsigned char* block, std::int32_t size, const std::string& printer)
{
    // The stored name was cut to 31 bytes, so the full printer name must be cut alike or a long
    // one would never match.
    return ReadPrinterProperties(block, size).device == printer.substr(0, kNameBytes - 1);
}
