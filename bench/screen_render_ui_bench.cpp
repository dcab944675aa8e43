// Rendering a full model-5 screen (27 x 132) with extended attributes into the screen image:
// cold (an empty glyph cache, every row drawn), warm (every row drawn from the cache) and one
// changed row; and the copy of the screen the renderer takes under the screen lock.
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/mutex.h"
#include "terminal/color_scheme.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/screen_painter.h"

#include "../tests/support/null_session.h"

#include <benchmark/benchmark.h>

namespace {

NullSession g_session;

// Fields of every colour and highlight, text, line glyphs and APL cells.
void FillModel5()
{
    Wnd.hPaintMutex = CreateMutexHandle();
    Wnd.nSessionType = 2;
    Session = &g_session;
    PS.Resize(27, 132);
    PS.Clear(false);
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a)
        PS.m_pChars[a] = static_cast<std::uint8_t>('A' + a % 26);
    for (std::uint32_t a = 0; a < PS.m_nSize; a += 44) {
        CellAttr fa = CPresentationSpace::DefaultAttr();
        CPresentationSpace::FieldAttributeToAttr(fa, (a / 44) % 2 ? 0x20 : 0x08);
        fa.nAttr |= ATTR_FIELD;
        fa.nAttr = (fa.nAttr & ~ATTR_COLOR & ~ATTR_DEFAULT_COLOR) | (0xF1 + (a / 44) % 7);
        PS.m_pAttrs[a] = fa;
        CPresentationSpace::SetHighlight(PS.m_pAttrs[a + 5], 0xF4);
        CPresentationSpace::SetHighlight(PS.m_pAttrs[a + 6], 0xF2);
        PS.m_pChars[a + 9] = 0x85;
        PS.m_pAttrs[a + 9].nAttr |= ATTR_GE;
    }
    PS.UpdateFlags();
    CreateScreenFont();
    CreateAPLFont();
    UpdateCellMetrics();
}

struct Bench {
    CellSize cell;
    ScreenPaintFonts fonts;
    Bench()
    {
        FillModel5();
        cell = {Wnd.nCharHeight, Wnd.nCharWidth};
        fonts = {ScreenFonts().screen, ScreenFonts().apl};
    }
    void Recreate(CScreenRenderer& r) const
    {
        const PixelSize size = ScreenPixelSize(27, 132, cell);
        r.Recreate(size.width, size.height, Qt::black);
    }
};

const Bench& Setup()
{
    static Bench b;
    return b;
}

// One render an iteration, of what `before` left for it to draw.
template <class Before>
void Render(benchmark::State& state, Before before)
{
    const Bench& b = Setup();
    CScreenRenderer r;
    b.Recreate(r);
    for (auto _ : state) {
        before(b, r);
        Wnd.bScreenBitmapValid = 0;
        benchmark::DoNotOptimize(r.Refresh(b.cell, b.fonts));
    }
}

void BM_RenderModel5Cold(benchmark::State& state)
{
    Render(state, [](const Bench& b, CScreenRenderer& r) {
        r = CScreenRenderer();
        b.Recreate(r);
    });
}
BENCHMARK(BM_RenderModel5Cold)->Unit(benchmark::kMicrosecond);

// Every row drawn again, every cell from the cache.
void BM_RenderModel5Warm(benchmark::State& state)
{
    Render(state, [](const Bench&, CScreenRenderer& r) { r.EditImage(); });
}
BENCHMARK(BM_RenderModel5Warm)->Unit(benchmark::kMicrosecond);

void BM_RenderModel5OneRowChanged(benchmark::State& state)
{
    Render(state, [ch = std::uint8_t('A')](const Bench&, CScreenRenderer&) mutable {
        PS.m_pChars[13 * 132 + 50] = ch = ch == 'A' ? 'B' : 'A';
    });
}
BENCHMARK(BM_RenderModel5OneRowChanged)->Unit(benchmark::kMicrosecond);

// What the receive thread can wait for: the copy under the screen lock.
void BM_CopyModel5UnderTheLock(benchmark::State& state)
{
    Setup();
    ScreenSnapshot s;
    for (auto _ : state) {
        MutexLock lock(Wnd.hPaintMutex);
        CopyScreen(s);
        benchmark::DoNotOptimize(s.chars.data());
    }
}
BENCHMARK(BM_CopyModel5UnderTheLock)->Unit(benchmark::kMicrosecond);

} // namespace
