// Reading and writing a complete session file.
#include "core/session_file.h"
#include "core/session_settings.h"
#include "core/wnd_data.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A temporary folder for the benchmark's file, removed at exit.
struct BenchFolder {
    std::filesystem::path dir;
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

std::string BenchFile()
{
    static const BenchFolder folder;
    return (folder.dir / "bench.dcnf").string();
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
