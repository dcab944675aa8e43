// The file-transfer engine's block handling, without a file: a host Insert with its
// acknowledgement (download) and a Get with its data reply (upload), at the largest field.
#include "automation/transfer_engine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the transfer engine with hand-built fields, a stub file and stub events, so that only
// block handling is timed. Open begins a transfer, sends the opening field and drains its reply.
// After that each pass hands one field to ProcessField and collects the answer with TakeReply.
constexpr std::size_t kFieldSize = CTransferEngine::kMaxFieldSize;

class NullFile : public ITransferFile {
public:
    long Read(std::uint8_t* buffer, std::size_t size) override
    {
        // Fills the whole buffer and reports its full size, so an upload never meets the end of
        // the file, however many passes run.
        std::memset(buffer, 0xA5, size);
        return static_cast<long>(size);
    }
    bool Write(const std::uint8_t* data, std::size_t size) override
    {
        // Reads the last byte, so the size must be at least 1.
        benchmark::DoNotOptimize(data[size - 1]);
        return true;
    }
    bool Commit() override { return true; }
    void Discard() override {}
};

class NoEvents : public ITransferEvents {
public:
    void Status(const std::string&) override {}
    void Progress(std::uint64_t) override {}
    void RestartTimer() override {}
    void Finished(const TransferOutcome&) override {}
};

void Open(CTransferEngine& engine, bool send, NoEvents& events)
{
    engine.Begin(send, kFieldSize, std::make_unique<NullFile>(), events);
    std::vector<std::uint8_t> open(33, 0);
    open[0] = 0xD0, open[2] = 0x12;
    engine.ProcessField(open.data(), open.size());
    std::vector<std::uint8_t> reply;
    // Takes the reply to the opening field out of the engine, so it does not end up in the first
    // timed pass.
    engine.TakeReply(reply);
}

void BM_DownloadBlock(benchmark::State& state)
{
    // Declared before the engine and therefore destroyed after it.
    NoEvents events;
    CTransferEngine engine;
    Open(engine, false, events);
    const std::size_t data = kFieldSize - 17;
    std::vector<std::uint8_t> insert(8 + data, 0x5A);
    insert[0] = 0xD0, insert[1] = 0x47, insert[2] = 0x04;
    // The length is stored high byte first and counts five bytes more than the data: 2000 bytes of
    // data would give 2005 = 0x07D5, stored as 0x07 and 0xD5.
    insert[6] = static_cast<std::uint8_t>((data + 5) >> 8), insert[7] = static_cast<std::uint8_t>(data + 5);
    std::vector<std::uint8_t> reply;
    for (auto _ : state) {
        engine.ProcessField(insert.data(), insert.size());
        reply.clear();
        engine.TakeReply(reply);
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data));
}
BENCHMARK(BM_DownloadBlock);

void BM_UploadBlock(benchmark::State& state)
{
    NoEvents events;
    CTransferEngine engine;
    Open(engine, true, events);
    const std::uint8_t get[] = {0xD0, 0x46, 0x11, 0x01, 0x04, 0x00, 0x80};
    std::vector<std::uint8_t> reply;
    reply.reserve(kFieldSize);
    for (auto _ : state) {
        engine.ProcessField(get, sizeof get);
        reply.clear();
        engine.TakeReply(reply);
        benchmark::DoNotOptimize(reply.data());
    }
    // Counts the same kFieldSize - 17 bytes a pass as the download, so the two rates compare
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (kFieldSize - 17)));
}
BENCHMARK(BM_UploadBlock);

} // namespace
