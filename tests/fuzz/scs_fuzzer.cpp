// Feeds SCS records of one job to the SCS decoder. Input: a settings byte, then records,
// each a 2-byte big-endian length and its bytes; the last record ends the job.
#include "host/code_page.h"
#include "printer/scs_decoder.h"
#include "tests/fuzz/fuzz_records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void CheckFormat(const ScsFormat& f)
{
    if (f.nTabs < 0 || f.nTabs > kMaxTabs || f.nChannels < 1 || f.nChannels > kChannels || f.nMPP < 1 ||
        f.nMPP > kMaxPrintPosition || f.nMPL < 1 || f.nMPL > kMaxHostPageLength + 128 || f.nColumn < 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    SelectCodePage(10013);
    const std::uint8_t flags = data[0];
    ScsSettings settings;
    settings.translateNonTransparent = flags & 0x01;
    settings.translateTransparent = flags & 0x02;
    settings.removeLeadingFF = flags & 0x04;
    settings.printToPrinter = flags & 0x08;
    ScsDecoder decoder(settings);
    decoder.BeginJob();
    SetDefaultFormat(decoder.Format());
    decoder.Format().bDecodeFormFeed = flags & 0x10;
    decoder.Format().nTM = 1 + (flags >> 5);

    std::vector<std::uint8_t> out;
    ForEachRecord(data + 1, size - 1, [&](const std::uint8_t* record, std::size_t length, bool last) {
        decoder.DecodeFormatControl(record, length, last, out);
        CheckFormat(decoder.Format());
        // Every input byte yields at most a page of padded lines.
        if (out.size() > (length + 1) * 256 * (kMaxPrintPosition + 2))
            __builtin_trap();
    });
    return 0;
}
