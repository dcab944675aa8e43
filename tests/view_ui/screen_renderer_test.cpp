/*
 * Checks that incremental screen drawing ends with the same picture as drawing from scratch. The
 * tests change the shared screen state in PS and Wnd, let the long-lived renderer bring its own
 * image up to date, and compare that image with the one Fresh() paints into a new QImage. The row
 * span a refresh returns shows how much was redrawn. One test writes to the screen while a second
 * thread refreshes, to check the locking.
 */
#include "view_fixture.h"

#include "core/wnd_data.h"

#include <thread>

namespace {

class ScreenRendererTest : public ViewPaintTest {
protected:
    void SetUp() override
    {
        // Must come first: the base set-up creates the fonts and fills cell, which the next lines
        // read.
        ViewPaintTest::SetUp();
        const PixelSize size = ScreenPixelSize(24, 80, cell);
        renderer.Recreate(size.width, size.height, Background());
        fonts = {ScreenFonts().screen, ScreenFonts().apl};
    }
    RowSpan Refresh()
    {
        Wnd.bScreenBitmapValid = 0;
        return renderer.Refresh(cell, fonts);
    }
    // A screen of fields in several colours, highlights and character sets.
    static void Colourful()
    {
        for (std::uint32_t row = 0; row < 24; ++row) {
            Field(row * 80, row % 2 ? 0x20 : 0x08);
            CellAttr& fa = PS.m_pAttrs[row * 80];
            // The colour cycles from 0xF1 to 0xF7, so row 8 gets 0xF1 + 1 = 0xF2. The old colour
            // bits and the default-colour flag are cleared first, as OR-ing onto them would mix
            // two colours.
            fa.nAttr = (fa.nAttr & ~ATTR_COLOR & ~ATTR_DEFAULT_COLOR) | (0xF1 + row % 7);
            Put(row * 80 + 1, "LINE OF TEXT gjpqy_|");
            CPresentationSpace::SetHighlight(PS.m_pAttrs[row * 80 + 3], row % 3 ? 0xF4 : 0xF2);
            PS.m_pChars[row * 80 + 30] = static_cast<std::uint8_t>(0x81 + row % 7);
            PS.m_pAttrs[row * 80 + 30].nAttr |= ATTR_GE;
        }
        PS.UpdateFlags();
    }
    // Shares only PS, Wnd and the fonts with the renderer, never its pixels, so an equal image
    // means the renderer left nothing stale behind.
    QImage Fresh()
    {
        const PixelSize size = ScreenPixelSize(24, 80, cell);
        QImage img(size.width, size.height, QImage::Format_RGB32);
        Wnd.bScreenBitmapValid = 0;
        RenderScreenBitmap(img, cell, fonts);
        return img;
    }

    CScreenRenderer renderer;
    ScreenPaintFonts fonts;
};

TEST_F(ScreenRendererTest, RedrawsOnlyChangedRowsAndEndsAsAFullRenderWould)
{
    Colourful();
    const RowSpan all = Refresh();
    EXPECT_EQ(all.first, 0);
    EXPECT_GE(all.count, 24);
    EXPECT_EQ(renderer.Image(), Fresh());
    EXPECT_TRUE(Refresh().Empty()); // stale without a change draws nothing

    Put(5 * 80 + 10, "CHANGED");
    PS.m_pChars[9 * 80 + 30] = 0x85;
    const RowSpan some = Refresh();
    // The span is contiguous from the first changed row to the last: rows 5 and 9 give 9 - 5 + 1 =
    // 5. Row 9 held 0x81 + 9 % 7 = 0x83 in that cell, so 0x85 is a real change.
    EXPECT_EQ(some.first, 5);
    EXPECT_EQ(some.count, 5);
    EXPECT_EQ(renderer.Image(), Fresh());

    Field(12 * 80 + 40, 0x0C); // the rest of the row is hidden
    PS.UpdateFlags();
    const RowSpan hidden = Refresh();
    EXPECT_EQ(hidden.first, 12);
    EXPECT_EQ(renderer.Image(), Fresh());
}

TEST_F(ScreenRendererTest, ColourAndFontChangesRenderEverythingAnew)
{
    Colourful();
    Refresh();
    // Flips all 24 colour bits, so the new background must differ from the old one. No cell
    // changes, so comparing cells alone would miss it.
    Wnd.ColorScheme.words[kBackground] ^= 0x00FFFFFF;
    const RowSpan all = Refresh();
    EXPECT_EQ(all.first, 0);
    EXPECT_GE(all.count, 24);
    EXPECT_EQ(renderer.Image(), Fresh());
    const std::size_t cached = renderer.Glyphs().Size();
    EXPECT_GT(cached, 0u);
    QFont bigger = fonts.screen;
    // QFont::pixelSize() is -1 for a font sized in points; a fixed size is used then.
    bigger.setPixelSize(bigger.pixelSize() > 0 ? bigger.pixelSize() + 3 : 20);
    fonts.screen = bigger;
    EXPECT_EQ(Refresh().first, 0);
    EXPECT_EQ(renderer.Image(), Fresh());
}

TEST_F(ScreenRendererTest, BlinkPhaseRedrawsTheRowsWithBlinkingCells)
{
    Wnd.nBlink = 0;
    Put(7 * 80 + 2, "BLINK");
    for (std::uint32_t a = 7 * 80 + 2; a < 7 * 80 + 7; ++a)
        CPresentationSpace::SetHighlight(PS.m_pAttrs[a], 0xF1);
    PS.UpdateFlags();
    Refresh();
    // Only the phase changes here, no cell does. All five blinking cells lie in row 7, hence a
    // span of one row.
    PS.m_bBlinkPhase = !PS.m_bBlinkPhase;
    const RowSpan rows = Refresh();
    EXPECT_EQ(rows.first, 7);
    EXPECT_EQ(rows.count, 1);
    EXPECT_EQ(renderer.Image(), Fresh());
}

TEST_F(ScreenRendererTest, KeyboardCellsDrawnByHandCountAsDrawn)
{
    Refresh();
    Put(3 * 80 + 4, "B");
    renderer.DrawCells(3 * 80 + 4, 1, cell, fonts);
    EXPECT_EQ(renderer.Image(), Fresh());
    Put(3 * 80 + 4, "A");
    // Had this call not recorded the A, the renderer would still remember B, find no difference at
    // the refresh below and leave the A on its image.
    renderer.DrawCells(3 * 80 + 4, 1, cell, fonts);
    Put(3 * 80 + 4, "B"); // back to what was drawn by hand before: the render must notice
    Refresh();
    EXPECT_EQ(renderer.Image(), Fresh());
}

TEST_F(ScreenRendererTest, TheCopyIsTakenUnderTheScreenLock)
{
    Colourful();
    std::atomic<bool> started{false};
    // Declared outside the locked block so that join() runs after the lock is released; joining
    // inside it would leave both threads waiting for each other.
    std::thread host;
    {
        MutexLock lock(Wnd.hPaintMutex);
        host = std::thread([&] {
            started = true;
            Wnd.bScreenBitmapValid = 0;
            RowSpan rows = renderer.Refresh(cell, fonts); // waits for the lock
            EXPECT_FALSE(rows.Empty());
        });
        while (!started)
            std::this_thread::yield();
        // Gives the thread time to reach the lock. If it is slower than that, it still refreshes
        // after the write, so the timing cannot make the test fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Put(0 * 80 + 1, "WRITTEN UNDER LOCK"); // a record applied while the renderer waits
    }
    host.join();
    EXPECT_EQ(renderer.Image(), Fresh());
}

} // namespace
