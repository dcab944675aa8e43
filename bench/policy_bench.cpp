// Cost of one policy lookup, which every menu update asks for each command.
#include "core/policy.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Writes a user and a machine configuration file under a temporary directory named after the
// process id, points two environment variables at them and times the lookup for one command id.
// All of this has to be in place before the first lookup. The directory is removed after the loop,
// but the variables stay set in the process.
void BM_IsPolicyDisabled(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "user/orvane");
    std::filesystem::create_directories(dir / "machine");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is needed.
    std::ofstream(dir / "user/orvane/registry.ini")
        << "[Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy Objects\\LocalUser\\Software\\Policies\\Quillmark\\Orvane]\r\n"
           "PF1KeyDisable=dword:00000001\r\nExitDisable=dword:00000000\r\n"
           "[SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client\\Parameters]\r\nLastFolder=/home/u/\r\n";
    std::ofstream(dir / "machine/registry.ini")
        << "[SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client\\Parameters]\r\nFirstTime=dword:00000000\r\n";
    ::setenv("XDG_CONFIG_HOME", (dir / "user").c_str(), 1);
    ::setenv("ORVANE_MACHINE_CONFIG", (dir / "machine").c_str(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(IsPolicyDisabled(107));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IsPolicyDisabled);

} // namespace
