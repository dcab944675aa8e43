// The hot-spot search after a host update: the screen text of a model 5 screen (27 x 132)
// and the scan with the 93 definitions of the built-in set, apart and together.
#include "core/wnd_data.h"
#include "dialogs/hot_spot_dialog_rules.h"
#include "terminal/hot_spots.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// Builds a synthetic screen in the global PS, then times turning it into text, searching that text
// for hot spots, and the two together. SetField and Put fill the screen cell by cell, and
// MakeModel5Screen has to run before each timed loop, since the loops take whatever PS holds. The
// definitions are sorted once, outside the timed part.
void SetField(std::uint32_t fa, std::uint8_t attribute)
{
    CellAttr a = CPresentationSpace::DefaultAttr();
    CPresentationSpace::FieldAttributeToAttr(a, attribute);
    // The attribute starts from the default and replaces the cell's whole entry, so nothing set
    // there before survives.
    a.nAttr |= ATTR_FIELD;
    PS.m_pAttrs[fa] = a;
}

void Put(std::uint32_t at, const std::string& text)
{
    // Text past the last cell is cut off, not wrapped: with 3564 cells, a text put at 3560 keeps
    // four characters.
    for (std::size_t i = 0; i < text.size() && at + i < PS.m_nSize; ++i)
        PS.m_pChars[at + i] = static_cast<std::uint8_t>(text[i]);
}

// A menu screen: a protected word salad per row, an input field on every third row, and
// two rows of PF key legends at the bottom.
void MakeModel5Screen()
{
    Wnd = CWndData();
    PS.Resize(27, 132);
    PS.Clear(false);
    // The fixed seed yields the same words in every run, which keeps results comparable.
    std::mt19937 random(7);
    const char* words[] = {"DATA", "SET", "LIST", "EDIT", "BROWSE", "UTILITY", "OPTION", "===>", "COMMAND",
                           "SCROLL", "PAGE", "MEMBER", "LIBRARY", "VOLUME", "F1", "PF10X", "1.2", "24"};
    const std::uint32_t cols = PS.m_nCols;
    for (std::uint32_t row = 0; row < 25; ++row) {
        SetField(row * cols, 0x20);
        std::string line;
        // The loop may overshoot. The substr below cuts the line to 130 characters, which leaves
        // column 0 to the field attribute and the last column unwritten.
        while (line.size() < cols - 2)
            line += std::string(words[random() % std::size(words)]) + " ";
        Put(row * cols + 1, line.substr(0, cols - 2));
        // Rows 2, 5, 8 and so on to 23 are unprotected from column 60 up to 100. Only attributes
        // change, so the words stay in the field as its content.
        if (row % 3 == 2) {
            SetField(row * cols + 60, 0x40);
            SetField(row * cols + 100, 0x20);
        }
    }
    // Row 26 gets no attribute of its own, so the field opened here runs on through it.
    SetField(25 * cols, 0x20);
    Put(25 * cols + 1, " PF1=Help  PF2=Split  PF3=Exit  PF5=Rfind  PF7=Up  PF8=Down  PF9=Swap  PF10=Left  PF11=Right");
    Put(26 * cols + 1, " 1=Help 2=Split 3=End 4=Return 5=Rfind 6=Rchange 7=Up 8=Down 9=Swap 10=Left 11=Right 12=Retrieve");
    PS.UpdateFlags();
}

std::vector<CHotSpotDef> DefaultDefinitions()
{
    std::vector<CHotSpotDef> defs = DefaultHotSpotSet();
    SortHotSpotsByLength(defs);
    return defs;
}

void BM_HotSpotScreenText(benchmark::State& state)
{
    MakeModel5Screen();
    for (auto _ : state)
        benchmark::DoNotOptimize(HotSpotScreenText(PS));
}
BENCHMARK(BM_HotSpotScreenText);

void BM_HotSpotScanDefaultSet(benchmark::State& state)
{
    MakeModel5Screen();
    const std::string text = HotSpotScreenText(PS);
    const std::vector<CHotSpotDef> defs = DefaultDefinitions();
    std::size_t buttons = 0;
    for (auto _ : state) {
        auto hits = ScanHotSpots(text, PS.m_nCols, defs, 9, 18);
        buttons = hits.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["buttons"] = static_cast<double>(buttons);
}
BENCHMARK(BM_HotSpotScanDefaultSet);

void BM_HotSpotTextAndScan(benchmark::State& state)
{
    MakeModel5Screen();
    const std::vector<CHotSpotDef> defs = DefaultDefinitions();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanHotSpots(HotSpotScreenText(PS), PS.m_nCols, defs, 9, 18));
}
BENCHMARK(BM_HotSpotTextAndScan);

} // namespace
