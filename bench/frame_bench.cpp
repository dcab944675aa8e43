// The main window's per-update work: redrawing OIA parts, and the enabled and checked state
// of every command, which the frame refreshes several times a second.
#include "terminal/commands.h"
#include "terminal/oia.h"

#include <benchmark/benchmark.h>

namespace {

// Times two pieces of work apart: updating the OIA model with inputs that change from pass to
// pass, and asking the enabled and checked state of each command table entry against one fixed
// frame state. The model outlives the passes, so each update meets what the previous one left.
bool NoPolicy(int) { return false; }

void BM_OiaUpdateAllParts(benchmark::State& state)
{
    COiaModel oia;
    OiaInputs in;
    in.connected = in.active = true;
    in.sessionState = 4;
    int lock = 0;
    for (auto _ : state) {
        in.keyboardLock = lock;
        in.cursorAddress = (in.cursorAddress + 1) % 1920;
        benchmark::DoNotOptimize(oia.Update(kOiaAll, in));
        // Flipping between 0 and 5 means two updates in a row never get the same keyboard lock.
        lock = lock == 0 ? 5 : 0;
    }
}
BENCHMARK(BM_OiaUpdateAllParts);

void BM_OiaCursorPart(benchmark::State& state)
{
    COiaModel oia;
    OiaInputs in;
    for (auto _ : state) {
        // The address wraps at 3564 = 27 x 132, to match the 132 columns: after 3563 comes 0.
        in.cursorAddress = (in.cursorAddress + 1) % 3564;
        in.columns = 132;
        benchmark::DoNotOptimize(oia.Update(OIA_CURSOR_POSITION, in));
    }
}
BENCHMARK(BM_OiaCursorPart);

void BM_CommandStateOfTheWholeTable(benchmark::State& state)
{
    FrameState s;
    s.sessionLoaded = s.hasSession = true;
    s.connectionState = 2;
    s.sessionState = 4;
    for (auto _ : state) {
        int enabled = 0;
        for (const CommandInfo& c : CommandTable())
            enabled += IsCommandEnabled(c.id, s, NoPolicy) + IsCommandChecked(c.id, s);
        benchmark::DoNotOptimize(enabled);
    }
}
BENCHMARK(BM_CommandStateOfTheWholeTable);

} // namespace
