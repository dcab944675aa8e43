// Cost of one diagnostic-log line (formatting, lock, one write) and of formatting a message.
#include "core/audit_log.h"
#include "core/format_text.h"
#include "core/wnd_data.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

void BM_WriteAuditLog(benchmark::State& state)
{
    // The process id in the name keeps parallel runs apart; the directory is set before the log
    // opens and removed only after it is closed.
    const auto dir = std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
    Wnd.bTrace = 1;
    Wnd.nAuditFileMax = 1024000;
    InitAuditLock();
    OpenAuditFile("bench.dbg");
    for (auto _ : state)
        WriteAuditLog("CTn3270::ThreadProc(): received 1234 bytes from the host");
    CloseAuditFile();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteAuditLog);

void BM_FormatText(benchmark::State& state)
{
    // The arguments are built once outside the loop, so their construction is not timed;
    // DoNotOptimize keeps the unused result from being optimized away.
    const std::vector<FormatArg> args = {std::string("HOSTA.EXAMPLE.COM"), 23, 0x1003u};
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatText("Connecting to %s port %d failed (sense %04X).", args, 256));
}
BENCHMARK(BM_FormatText);

} // namespace
