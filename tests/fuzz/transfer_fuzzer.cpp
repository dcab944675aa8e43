// Feeds host file-transfer structured fields to the transfer engine. Input: a settings
// byte (direction, user abort point), then fields, each a 2-byte big-endian length and its
// bytes from the D0 byte on. Every reply must be a whole inbound structured field.
#include "automation/transfer_engine.h"
#include "tests/fuzz/fuzz_records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class FuzzFile : public ITransferFile {
public:
    explicit FuzzFile(std::size_t size) : m_left(size) {}
    long Read(std::uint8_t* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, m_left);
        std::fill_n(buffer, n, 0xFF);
        m_left -= n;
        return static_cast<long>(n);
    }
    bool Write(const std::uint8_t*, std::size_t size) override { return size < 30000; }
    bool Commit() override { return true; }
    void Discard() override {}

private:
    std::size_t m_left;
};

class Events : public ITransferEvents {
public:
    void Status(const std::string&) override {}
    void Progress(std::uint64_t) override {}
    void RestartTimer() override {}
    void Finished(const TransferOutcome&) override { ++finished; }
    int finished = 0;
};

void CheckReply(const std::vector<std::uint8_t>& reply, std::size_t fieldSize)
{
    if (reply.empty())
        return;
    if (reply.size() < 6 || reply[0] != 0x88 || reply[3] != 0xD0 || reply.size() > fieldSize)
        __builtin_trap();
    if ((static_cast<std::size_t>(reply[1]) << 8 | reply[2]) != reply.size() - 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    const std::size_t fieldSize = flags & 0x40 ? 32512 : 2048;
    CTransferEngine engine;
    Events events;
    engine.Begin(flags & 0x01, fieldSize, std::make_unique<FuzzFile>((flags >> 1 & 7) * 1000), events);
    int index = 0;
    const int abortAt = flags >> 4 & 3;
    std::vector<std::uint8_t> reply;
    ForEachRecord(data + 1, size - 1, [&](const std::uint8_t* field, std::size_t length, bool) {
        // A copy of exactly the field's bytes, so that any read past it is caught.
        std::vector<std::uint8_t> copy(field, field + length);
        engine.ProcessField(copy.data(), copy.size());
        if (++index == abortAt)
            engine.UserAbort();
        reply.clear();
        engine.TakeReply(reply);
        CheckReply(reply, fieldSize);
    });
    if (events.finished > 1 || (engine.Active() && events.finished != 0))
        __builtin_trap();
    engine.TimeOut();
    if (events.finished > 1)
        __builtin_trap();
    return 0;
}
