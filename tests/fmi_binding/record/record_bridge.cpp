// A bridge whose configuration record claims more LUs than it holds: the LU counts say 50
// displays and 500 printers, in LU data of RECORD_BRIDGE_LU_BYTES bytes (256 when unset); the
// first display entry's name fills its field without a NUL.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> Record()
{
    const char* env = std::getenv("RECORD_BRIDGE_LU_BYTES");
    const std::size_t luBytes = env ? std::size_t(std::atoi(env)) : 256;
    std::vector<std::uint8_t> record(sizeof(void*) + luBytes, 0);
    std::uint8_t* lu = record.data() + sizeof(void*);
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        if (at + 2 <= luBytes)
            std::memcpy(lu + at, &v, 2);
    };
    put16(68, 50);
    put16(224, 500);
    for (std::size_t i = 0; i < 20; ++i) {
        std::size_t at = 70 + 15 * i;
        if (at + 15 <= 224 && at + 15 <= luBytes) {
            std::memcpy(lu + at, "ABCDEFGHIJKLMNO", 15);
            put16(at + 9, 2);
        }
    }
    for (std::size_t j = 0; 226 + 15 * (j + 1) <= luBytes; ++j) {
        std::memcpy(lu + 226 + 15 * j, "PRT", 4);
        put16(226 + 15 * j + 9, 4);
    }
    return record;
}

} // namespace

// With the partial bridge's nine forwarders, the tenth.
extern "C" std::int32_t _THUNK_sepdcrec(void* block, std::uint32_t size, std::uint32_t* out)
{
    std::vector<std::uint8_t> record = Record();
    *out = std::uint32_t(record.size());
    if (!block)
        return 4;
    if (size < record.size())
        return 2;
    std::memcpy(block, record.data(), record.size());
    std::uint8_t* lu = static_cast<std::uint8_t*>(block) + sizeof(void*);
    std::memcpy(block, &lu, sizeof lu);
    return 0;
}
