// Throughput of the TN3270E receive path (framing, IAC undoubling, headers) and of the
// send framing, on 3270 screens of the size a 27 x 132 display receives.
#include "host/tn3270_protocol.h"

#include <benchmark/benchmark.h>

namespace {

// Feeds the protocol class a wire image from memory and frames a screen for sending, with no
// socket involved. The receiver reports through these callbacks, of which only the record one does
// anything: it sums lengths. The receive path negotiates once, then replays one screen record in
// chunks, while the send path needs just a frame state.
class CountingEvents : public ITn3270Events {
public:
    std::size_t bytes = 0;
    void OnWire(const Bytes&) override {}
    void OnRecord(const Tn3270Record& r) override { bytes += r.length; }
    void OnNvtText(const std::uint8_t*, std::size_t) override {}
    void OnEraseReset() override {}
    void OnSessionState(std::uint32_t) override {}
    void OnStartAutoMacro() override {}
    void OnBindImage(const BindImage&) override {}
    void OnAlternateSize(std::uint32_t, std::uint32_t) override {}
    void OnDeviceName(const std::string&) override {}
    void OnDeviceTypeRejected(std::uint8_t) override {}
    void OnOptionRefused(std::uint8_t) override {}
    void OnLog(const std::string&) override {}
};

Bytes Screen()
{
    Bytes s = {0xF5, 0xC3};
    // Every seventh byte equals IAC and must be doubled on the wire: 510 of the 3564.
    for (int i = 0; i < 27 * 132; ++i)
        s.push_back(std::uint8_t(i % 7 == 0 ? 0xFF : 0xC1 + i % 9));
    return s;
}

Bytes Negotiated()
{
    using namespace telnet;
    Bytes b = {IAC, SB, OPT_TN3270E, TN_DEVICE_TYPE, TN_IS, 'X', IAC, SE,
               IAC, SB, OPT_TN3270E, TN_FUNCTIONS, TN_IS, 0, 2, IAC, SE};
    return b;
}

void BM_ReceiveScreens(benchmark::State& state)
{
    CountingEvents events;
    CTn3270Protocol proto(events);
    Tn3270Settings s;
    s.bTN3270E = true;
    proto.Reset(s);
    Bytes neg = Negotiated();
    proto.Receive(neg.data(), neg.size());
    Bytes screen = Screen();
    // The five header bytes hold no 0xFF, so they can go in undoubled.
    Bytes wire = {0, 0, 0, 0, 1};
    CTn3270Protocol::AppendDoubled(wire, screen.data(), screen.size());
    // Added after the doubling, because a doubled IAC would be read as data and the record would
    // not end.
    wire.insert(wire.end(), {telnet::IAC, telnet::EOR});
    const std::size_t chunk = std::size_t(state.range(0));
    for (auto _ : state) {
        // The wire is 5 + 3566 + 510 + 2 = 4083 bytes: one call at 4096, or 64 calls at 64 with 51
        // bytes in the last. At 1, every IAC pair is split between calls.
        for (std::size_t at = 0; at < wire.size(); at += chunk)
            proto.Receive(wire.data() + at, std::min(chunk, wire.size() - at));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * wire.size()));
    benchmark::DoNotOptimize(events.bytes);
}
BENCHMARK(BM_ReceiveScreens)->Arg(4096)->Arg(64)->Arg(1);

void BM_FrameRecord(benchmark::State& state)
{
    Tn3270FrameState frame;
    frame.bTN3270E = true;
    frame.sessionState = 4;
    Bytes screen = Screen();
    for (auto _ : state)
        benchmark::DoNotOptimize(CTn3270Protocol::FrameRecord(frame, screen.data(), screen.size()));
    state.SetBytesProcessed(std::int64_t(state.iterations() * screen.size()));
}
BENCHMARK(BM_FrameRecord);

} // namespace
