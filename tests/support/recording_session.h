// A host session for tests, benchmarks and the fuzz target: it records every inbound record
// it is asked to send and does nothing else.
#pragma once

#include "host/host_session.h"

#include <vector>

namespace test {

struct FakeSession : IHostSession {
    bool Send(const std::uint8_t* data, std::size_t length) override
    {
        if (keep)
            sent.emplace_back(data, data + length);
        for (std::size_t i = 0; i < length; ++i) // every byte sent is read
            checksum += data[i];
        return true;
    }

    bool keep = true; // false: count only, for long runs
    unsigned checksum = 0;
    std::vector<std::vector<std::uint8_t>> sent;
};

} // namespace test
