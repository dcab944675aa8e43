#include "view_fixture.h"

#include "terminal/ui/oia_painter.h"
#include "terminal/ui/terminal_view.h"
#include "terminal/ui/view_screen.h"

namespace {

TEST_F(ViewPaintTest, NonDisplayFieldsShowOnlyTheBackground)
{
    Field(0, 0x0C);   // non-display
    Field(20, 0x00);  // display
    Put(1, "SECRET");
    Put(21, "PUBLIC");
    for (std::uint32_t a = 1; a <= 6; ++a) {
        CPresentationSpace::SetHighlight(PS.m_pAttrs[a], 0xF4); // underscored cells too
        CPresentationSpace::SetHighlight(PS.m_pAttrs[a + 20], 0xF4);
    }
    PS.UpdateFlags();
    QImage img = Render();
    for (std::uint32_t a = 1; a <= 6; ++a) {
        EXPECT_TRUE(CellIsBlank(img, a)) << a;
        EXPECT_FALSE(CellIsBlank(img, a + 20)) << a + 20;
    }
}

TEST_F(ViewPaintTest, GraphicEscapeBarIsOnePixelColumnAtHalfTheCell)
{
    const std::uint32_t a = 2 * 80 + 5;
    PS.m_pChars[a] = 0x85;
    PS.m_pAttrs[a].nAttr |= ATTR_GE;
    QImage img = Render();
    std::uint32_t fgRef = 0, bgRef = 0;
    PS.ResolveColors(PS.GetFieldAttr(a), PS.m_pAttrs[a], Wnd.ColorScheme.words.data(), fgRef, bgRef);
    const QColor fg = ColorFromRef(fgRef), bg = ColorFromRef(bgRef);
    ASSERT_NE(fg, bg);
    QPoint xy = CellOrigin(5, 2, cell);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            EXPECT_EQ(img.pixelColor(xy.x() + x, xy.y() + y), x == cell.width / 2 ? fg : bg) << x << "," << y;
}

TEST_F(ViewPaintTest, UnderlineCursorInvertsTheCellsBottomRow)
{
    ShowFrame();
    CTerminalView* view = frame->View();
    view->RecreateScreenImage();
    view->setFocus();
    Wnd.bViewHasFocus = 1;
    Wnd.nCursorType = 0;
    PS.m_nCursor = 3 * 80 + 7;
    view->Screen().DrawCursor(false); // focus may have shown it already
    ASSERT_FALSE(Wnd.bCursorShown);
    const QImage without = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    view->Screen().DrawCursor(true);
    ASSERT_TRUE(Wnd.bCursorShown);
    const QImage with = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect expected(CellOrigin(7, 3, cell) + QPoint(0, cell.height - 1), QSize(cell.width, 1));
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            QRgb a = without.pixel(x, y), b = with.pixel(x, y);
            if (expected.contains(x, y))
                EXPECT_EQ(b & 0xFFFFFF, ~a & 0xFFFFFF) << x << "," << y;
            else
                EXPECT_EQ(a, b) << x << "," << y;
        }
    view->Screen().DrawCursor(false);
    EXPECT_FALSE(Wnd.bCursorShown);
}

TEST_F(ViewPaintTest, OiaLineLiesOneCellAboveTheBottomInTheOiaColour)
{
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a)
        PS.m_pChars[a] = 'M'; // screen pixels everywhere
    ShowFrame();
    CTerminalView* view = frame->View();
    view->RecreateScreenImage();
    Wnd.nScrollY = 10000; // scrolled past the bottom: still nothing of the screen in the OIA row
    const QImage img = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int lineY = img.height() - cell.height - 1;
    const OiaColours oia = CurrentOiaColours();
    for (int x = 0; x < img.width(); ++x) {
        EXPECT_EQ(img.pixelColor(x, lineY), oia.foreground) << x;
        EXPECT_NE(img.pixelColor(x, lineY - 1), oia.foreground) << x;
    }
}

} // namespace
