// Splits a fuzz input into records: each a 2-byte big-endian length and its bytes, the last
// one cut to what is left. Calls f(record, length, last) for each.
#pragma once

#include <cstddef>
#include <cstdint>

template <class F>
void ForEachRecord(const std::uint8_t* data, std::size_t size, F f)
{
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        std::size_t length = static_cast<std::size_t>(data[pos]) << 8 | data[pos + 1];
        pos += 2;
        if (length > size - pos)
            length = size - pos;
        f(data + pos, length, pos + length + 2 > size);
        pos += length;
    }
}
