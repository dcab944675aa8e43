// Keyboard costs: loading a full 101-key map, translating a key and queueing type-ahead.
#include "core/wnd_data.h"
#include "keymaps/key_map_file.h"
#include "terminal/key_translation.h"
#include "terminal/type_ahead.h"
#include "terminal/virtual_keys.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// A map of 101 keys with three states each, written through the map writer.
std::string WriteFullMap()
{
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "orvane-keyboard-bench").string();
    fs::create_directories(dir);
    std::string path = dir + "/full.kmp";
    // A map left by an earlier run is removed, so the writer starts with no file at this path.
    fs::remove(path);
    CKeyMapFile f(path);
    f.WriteKeyCount(101);
    f.WriteStateCount(3);
    f.WriteTitle("Bench");
    for (std::uint32_t k = 0; k < 101; ++k) {
        f.WriteKey(k, "Key", {0, 0, 30, 30}, k + 1);
        for (std::uint32_t s = 0; s < 3; ++s)
            f.WriteKeyState(k, s, {{0, 0, 10, 10}, 0, 1, k + 1, 0}, {{0, 0, 10, 10}, 1, 1, 0xC3, 0});
    }
    return path;
}

void BM_ParseFullKeyMap(benchmark::State& state)
{
    // Static, so the map is written once even though the library may call this function several
    // times to settle on an iteration count.
    static const std::string path = WriteFullMap();
    // The tables are made once and filled again by each parse, which keeps their construction out
    // of the timing.
    KeyTableSet tables(kKeyTable101Entries);
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseKeyMapFile(path, tables.tables[0], tables.tables[1], tables.tables[2]));
}
BENCHMARK(BM_ParseFullKeyMap);

void BM_TranslateKey(benchmark::State& state)
{
    Wnd.nKeyboardType = kKeyboard101;
    LoadKeyboardMap(true);
    std::uint32_t scan = 0;
    for (auto _ : state) {
        // The scan code cycles through 0x3B to 0x42 while the virtual key stays the same, and the
        // flag follows the lowest bit: a scan of 9 gives 0x3C and true.
        benchmark::DoNotOptimize(TranslateKey(VK_F1, 0x3B + (scan & 7), (scan & 1) != 0, VK_SHIFT));
        ++scan;
    }
}
BENCHMARK(BM_TranslateKey);

void BM_TypeAheadRoundTrip(benchmark::State& state)
{
    ResetTypeAhead(1000);
    TypeAheadItem item{0x41, 0, 1, 0x1E, false}, out;
    int remaining = 0;
    for (auto _ : state) {
        // Each add is paired with a take, so items do not pile up over the passes.
        AddTypeAhead(item);
        benchmark::DoNotOptimize(TakeTypeAhead(out, remaining));
    }
}
BENCHMARK(BM_TypeAheadRoundTrip);

} // namespace
