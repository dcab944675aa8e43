// Reading and writing a complete session file.
#include "core/session_file.h"
#include "core/session_settings.h"
#include "core/wnd_data.h"

#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string BenchFile()
{
    static const TempDir folder;
    return folder.File("bench.dcnf");
}

void BM_WriteSessionFile(benchmark::State& state)
{
    ApplySessionSettingDefaults(Wnd);
    std::string path = BenchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteSessionFile(path, false));
}
BENCHMARK(BM_WriteSessionFile);

void BM_ReadSessionSettings(benchmark::State& state)
{
    ApplySessionSettingDefaults(Wnd);
    std::string path = BenchFile();
    WriteSessionFile(path, false);
    CIniFile ini;
    ini.Open(path, "", true);
    for (auto _ : state) {
        ReadSessionSettings(ini, Wnd);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadSessionSettings);

} // namespace
