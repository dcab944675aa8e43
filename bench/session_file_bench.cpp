// Reading and writing a complete session file.
#include "core/session_file.h"
#include "core/session_settings.h"
#include "core/wnd_data.h"

#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

// A fresh session file of every key followed by `megabytes` of hostile filler: many
// sections of many keys, so that a lookup that scans or re-reads the file pays for all of
// it. Each call makes a new file, so that nothing of it is cached yet.
std::string LargeSessionFile(std::size_t megabytes)
{
    static const TempDir folder;
    static int made = 0;
    const std::string path = folder.File("large" + std::to_string(++made) + ".dcnf");
    ApplySessionSettingDefaults(Wnd);
    WriteSessionFile(path, false);
    std::string filler;
    filler.reserve(megabytes << 20);
    for (std::size_t i = 0; filler.size() < (megabytes << 20); ++i) {
        if (i % 1000 == 0)
            filler += "[Filler" + std::to_string(i / 1000) + "]\r\n";
        filler += "Key" + std::to_string(i) + "=some value\r\n";
    }
    std::FILE* f = std::fopen(path.c_str(), "ab");
    std::fwrite(filler.data(), 1, filler.size(), f);
    std::fclose(f);
    // A file changed in the last two seconds is compared byte for byte at each lookup; a
    // user's file is older than that.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return path;
}

// Opening a large session file that was not read before: one read and one parse.
void BM_OpenLargeSessionFile(benchmark::State& state)
{
    const std::string path = LargeSessionFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        char buf[260] = {};
        SetText(buf, path);
        benchmark::DoNotOptimize(LoadSessionFile(buf));
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_OpenLargeSessionFile)->Arg(10)->Arg(100)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
