// Interpreting full-screen Erase/Writes and building a Read Modified.
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/host_session.h"
#include "host/inbound_3270.h"
#include "host/presentation_space.h"
#include "tests/support/recording_session.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Builds 3270 records in memory and times both directions: interpreting a full-screen write, and
// answering with the modified fields. FullScreenRecord makes the input, Engine supplies the
// presentation space and the session behind it, and Run serves both screen sizes. The read
// benchmark first loads such a screen and marks twenty fields, so that there is something to send.
void AppendAddress(std::vector<std::uint8_t>& out, std::uint32_t address)
{
    std::uint8_t bytes[2];
    EncodeBufferAddress(bytes, address);
    out.insert(out.end(), bytes, bytes + 2);
}

// An Erase/Write (or Erase/Write Alternate) of `fields` extended fields spread over the
// screen, every one with a field attribute, highlight and colour and filled with text.
std::vector<std::uint8_t> FullScreenRecord(std::uint8_t command, std::uint32_t cells, std::uint32_t fields)
{
    std::vector<std::uint8_t> r = {command, 0xC3};
    // The division rounds down: 1920 cells and 100 fields give a step of 19, so the last field
    // starts at 1881 and the cells from 1900 on get no field of their own.
    const std::uint32_t step = cells / fields;
    static const std::uint8_t kColors[] = {0xF1, 0xF2, 0xF4, 0xF5, 0xF6, 0xF7};
    static const std::uint8_t kHighlights[] = {0x00, 0xF1, 0xF2, 0xF4};
    for (std::uint32_t f = 0; f < fields; ++f) {
        r.push_back(0x11);
        AppendAddress(r, f * step);
        // Every third field is unprotected, 34 out of 100, which is enough for the 20 that the
        // read benchmark marks.
        const std::uint8_t fa = (f % 3 == 0) ? 0x40 : 0x60;
        r.insert(r.end(), {0x29, 0x03, 0xC0, fa, 0x41, kHighlights[f % 4], 0x42, kColors[f % 6]});
        // Writes step - 2 characters, 17 for a step of 19, so one cell stays free before the next
        // attribute. Adding to i instead of subtracting from step avoids unsigned wrap-around for
        // a step below 2.
        for (std::uint32_t i = 0; i + 2 < step; ++i)
            r.push_back(static_cast<std::uint8_t>(0xC1 + (i % 9)));
    }
    r.push_back(0x13);
    return r;
}

class Engine {
public:
    Engine()
    {
        Wnd.nConnection = 1;
        Wnd.nSessionType = 2;
        SelectCodePage(10013);
        session.m_nSessionState = kSessionLuLu;
        session.m_nAlternateRowSize = 27;
        session.m_nAlternateColumnSize = 132;
        session.keep = false;
        SetHostSession(&session);
    }
    // Unregisters the session before the member is destroyed, so the global pointer does not
    // outlive it. One engine at a time: this clears the registration whoever made it.
    ~Engine() { SetHostSession(nullptr); }
    test::FakeSession session;
    CPresentationSpace ps;
};

void Run(benchmark::State& state, std::uint8_t command, std::uint32_t cells)
{
    Engine engine;
    const std::vector<std::uint8_t> record = FullScreenRecord(command, cells, 100);
    for (auto _ : state) {
        engine.ps.Outbound_3270(record.data(), record.size(), false, false);
        benchmark::DoNotOptimize(engine.ps.m_pChars.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record.size()));
}

void BM_EraseWriteModel2(benchmark::State& state) { Run(state, 0xF5, 24 * 80); }
void BM_EraseWriteModel5(benchmark::State& state) { Run(state, 0x7E, 27 * 132); }

void BM_ReadModified20Fields(benchmark::State& state)
{
    Engine engine;
    const std::vector<std::uint8_t> record = FullScreenRecord(0xF5, 24 * 80, 100);
    engine.ps.Outbound_3270(record.data(), record.size(), false, false);
    int modified = 0;
    for (std::uint32_t a = 0; a < engine.ps.m_nSize && modified < 20; ++a) {
        CellAttr& attr = engine.ps.m_pAttrs[a];
        // With a step of 19, the twentieth match is field 57 at address 1083, where the marking
        // ends.
        if ((attr.nAttr & ATTR_FIELD) && !(attr.nAttr & ATTR_PROTECTED)) {
            attr.nAttr |= ATTR_MDT;
            ++modified;
        }
    }
    if (modified != 20)
        state.SkipWithError("the screen has fewer than 20 unprotected fields");
    for (auto _ : state) {
        engine.ps.ReadModified(0x7D, false);
        benchmark::DoNotOptimize(engine.session.checksum);
    }
}

} // namespace

BENCHMARK(BM_EraseWriteModel2);
BENCHMARK(BM_EraseWriteModel5);
BENCHMARK(BM_ReadModified20Fields);
