/*
 * Checks painting pixel by pixel. Some tests render the screen into an image of their own; others
 * show the frame and grab the viewport, which also carries the cursor, the crosshairs, the
 * selection and the OIA line. Expected colours come from PS.ResolveColors or the colour scheme
 * rather than from fixed values, and positions from CellOrigin, so the tests hold for whatever
 * font size is in use. The later tests also cover scrolling, focus, a dropped connection and calls
 * from another thread.
 */
#include "view_fixture.h"

#include "terminal/ui/oia_painter.h"
#include "terminal/ui/terminal_view.h"
#include "terminal/ui/view_screen.h"

#include "fake_tn3270_host.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "terminal/messages.h"

#include <QScrollBar>
#include <thread>

namespace {

TEST_F(ViewPaintTest, NonDisplayFieldsShowOnlyTheBackground)
{
    Field(0, 0x0C);   // non-display
    Field(20, 0x00);  // display
    Put(1, "SECRET");
    Put(21, "PUBLIC");
    for (std::uint32_t a = 1; a <= 6; ++a) {
        // An underscore drawn under hidden text would reveal its length. The visible field gets
        // the same highlight, which shows that only the non-display attribute makes the
        // difference.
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
    // With equal colours the pixel checks below could not tell the bar from the background.
    ASSERT_NE(fg, bg);
    QPoint xy = CellOrigin(5, 2, cell);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            EXPECT_EQ(img.pixelColor(xy.x() + x, xy.y() + y), x == cell.width / 2 ? fg : bg) << x << "," << y;
}

TEST_F(ViewPaintTest, GraphicEscapeStaysALineGlyphInAFieldWithHighlightingOfItsOwn)
{
    Field(80, 0x20); // protected
    ASSERT_TRUE(CPresentationSpace::SetHighlight(PS.m_pAttrs[80], 0xF4)); // the field underscores its cells
    PS.UpdateFlags();
    const std::uint32_t a = 80 + 5;
    PS.m_pChars[a] = 0x85;
    PS.m_pAttrs[a].nAttr |= ATTR_GE;
    QImage img = Render();
    std::uint32_t fgRef = 0, bgRef = 0;
    // The field's attribute is passed for the cell as well, because the cell has no colour or
    // highlight of its own and must look like its field.
    PS.ResolveColors(PS.m_pAttrs[80], PS.m_pAttrs[80], Wnd.ColorScheme.words.data(), fgRef, bgRef);
    const QColor fg = ColorFromRef(fgRef), bg = ColorFromRef(bgRef);
    ASSERT_NE(fg, bg);
    const QPoint xy = CellOrigin(5, 1, cell);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            EXPECT_EQ(img.pixelColor(xy.x() + x, xy.y() + y), x == cell.width / 2 || y == cell.height - 1 ? fg : bg)
                << x << "," << y;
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
    // One pixel high, at the last pixel row of the cell in column 7 of row 3.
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
    // In a viewport 400 pixels high with cells of 16, the line is at 400 - 16 - 1 = 383 and the
    // OIA row takes 384 to 399.
    const int lineY = img.height() - cell.height - 1;
    const OiaColours oia = CurrentOiaColours();
    for (int x = 0; x < img.width(); ++x) {
        EXPECT_EQ(img.pixelColor(x, lineY), oia.foreground) << x;
        // The pixel row above must differ, so the line is a single pixel thick.
        EXPECT_NE(img.pixelColor(x, lineY - 1), oia.foreground) << x;
    }
}

} // namespace

namespace {

// Shows the frame with a focused view, for tests that need the cursor or other overlays. Grab()
// returns what the viewport paints, not just the screen bitmap.
class ViewCursorTest : public ViewPaintTest {
protected:
    void SetUp() override
    {
        ViewPaintTest::SetUp();
        ShowFrame();
        view = frame->View();
        view->RecreateScreenImage();
        view->setFocus();
        QApplication::processEvents();
        // DrawCursor(true) shows nothing while this flag is 0, so it is set directly instead of
        // relying on a focus event having arrived.
        Wnd.bViewHasFocus = 1;
    }
    QImage Grab() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Checks the top `rows` pixels of column x and stops at the first that differs.
    bool ColumnHas(const QImage& img, int x, const QColor& c, int rows)
    {
        for (int y = 0; y < rows; ++y)
            if (img.pixelColor(x, y) != c)
                return false;
        return true;
    }
    CTerminalView* view = nullptr;
};

TEST_F(ViewCursorTest, CrosshairsFollowTheCursor)
{
    Wnd.bShowCrosshairs = 1;
    const QColor cross = ColorFromRef(Wnd.ColorScheme.words[kCrosshairs]);
    PS.m_nCursor = 5 * 80 + 3;
    view->Screen().MoveCrosshairs();
    QImage first = Grab();
    // The vertical line runs one pixel to the left of the cursor's cell. Only x is used here, so
    // the row passed for the new position does not matter.
    const int oldX = CellOrigin(3, 5, cell).x() - 1, newX = CellOrigin(9, 5, cell).x() - 1;
    EXPECT_TRUE(ColumnHas(first, oldX, cross, 5 * cell.height));
    // The horizontal line takes the first pixel row below the cursor's row. It is sampled at
    // column 20, clear of both vertical lines.
    const int rowY = CellOrigin(3, 5, cell).y() + cell.height;
    EXPECT_EQ(first.pixelColor(CellOrigin(20, 5, cell).x(), rowY), cross);
    PS.m_nCursor = 8 * 80 + 9;
    view->Screen().MoveCrosshairs();
    QImage second = Grab();
    EXPECT_TRUE(ColumnHas(second, newX, cross, 8 * cell.height));
    // Moving must also restore what the old lines covered, or a second crosshair would stay on the
    // screen.
    for (int y = 0; y < 5 * cell.height; ++y)
        EXPECT_NE(second.pixelColor(oldX, y), cross) << y;
    EXPECT_NE(second.pixelColor(CellOrigin(20, 5, cell).x(), rowY), cross);
}

TEST_F(ViewCursorTest, DisconnectRemovesTheCursorAndOnlyAFocusedViewShowsItAgain)
{
    view->Screen().DrawCursor(true);
    ASSERT_TRUE(Wnd.bCursorShown);
    session.m_nConnectionState = CS_NOT_CONNECTED;
    // Hiding has to work after the connection is gone, although showing is refused then; otherwise
    // the inverted pixels would stay.
    view->Screen().DrawCursor(false);
    EXPECT_FALSE(Wnd.bCursorShown);
    const QRect r = view->Screen().CursorRect();
    QImage img = Grab();
    // QRect::right() is left + width - 1, so the loop includes it to cover the full width.
    for (int x = r.left(); x <= r.right(); ++x)
        EXPECT_EQ(img.pixelColor(x, r.top()), Background()) << x;
    view->Screen().DrawCursor(true); // not connected: nothing
    EXPECT_FALSE(Wnd.bCursorShown);
    session.m_nConnectionState = CS_CONNECTED;
    Wnd.bViewHasFocus = 0;
    view->Screen().DrawCursor(true);
    EXPECT_FALSE(Wnd.bCursorShown);
    // Gaining the focus is enough to show the cursor; no DrawCursor call follows.
    view->Screen().OnFocus(true);
    EXPECT_TRUE(Wnd.bCursorShown);
}

TEST_F(ViewCursorTest, HostThatClosesTheConnectionLeavesNoCursorBehind)
{
    CTn3270 tn;
    fakehost::FakeTn3270Host host;
    ASSERT_TRUE(host.Listening());
    // The script is set before Start(): the host keeps the connection open until Release() below
    // and then closes it, which leaves time to see the cursor shown.
    host.Hold().Close();
    host.Start();
    Wnd.nConnection = 1;
    SetText(Wnd.szHostName, "127.0.0.1");
    Wnd.nPortNumber = host.Port();
    Session = &tn;
    ASSERT_TRUE(ConnectSession());
    QApplication::processEvents();
    ASSERT_TRUE(Wnd.bCursorShown);
    const QRect r = view->Screen().CursorRect();
    // Makes sure the cursor is really visible first; without this the background check at the end
    // would prove nothing.
    ASSERT_NE(Grab().pixelColor(r.topLeft()), Background()); // inverted

    host.Release();
    // Keeps the event loop running while it waits, up to 5 seconds, for the session to notice the
    // close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tn.m_nConnectionState == CS_NOT_CONNECTED; }, 5000));
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
    // Several rounds, so that events posted while handling earlier ones are handled too.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(Wnd.bViewHasFocus); // the view kept the focus throughout
    EXPECT_FALSE(Wnd.bCursorShown);
    const QImage img = Grab();
    for (int x = r.left(); x <= r.right(); ++x)
        EXPECT_EQ(img.pixelColor(x, r.top()), Background()) << x;
    tn.Close();
}

TEST_F(ViewCursorTest, AppliedSchemeIsLiveWithItsButtonsAndShownAtOnce)
{
    // With both options off, the button colours derive from the scheme: the text takes the hot
    // spot foreground and the face the system button colour.
    Wnd.bHotSpotOwnColors = 0;
    Wnd.bHotSpotBlackText = 0;
    ColorScheme scheme;
    SetDefaultColors(scheme);
    // Red is the low byte of these colour values, so 0x0000FF is QColor(255, 0, 0).
    scheme.words[kBackground] = 0x0000FF; // red
    scheme.Foreground(kColorOia) = 0x00FF00;
    scheme.Foreground(kColorHotSpots) = 0x123456;
    scheme.words[kButtonText] = 0; // stale: derived again when applied
    view->ApplyColorScheme(scheme);
    EXPECT_TRUE(CompareColorSchemes(Wnd.ColorScheme, scheme));
    EXPECT_EQ(Wnd.ColorScheme.words[kButtonText], 0x123456u);
    EXPECT_EQ(Wnd.ColorScheme.words[kButtonFace], kSysButtonFace);
    EXPECT_TRUE(Wnd.bScreenBitmapValid); // rendered at once
    const QImage img = Grab();
    EXPECT_EQ(img.pixelColor(CellOrigin(40, 10, cell) + QPoint(2, 2)), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(5, img.height() - cell.height - 1), QColor(0, 255, 0)); // the OIA line
}

TEST_F(ViewCursorTest, BigScreenScrollsToKeepTheCursorAndTheRowBelowVisible)
{
    ASSERT_TRUE(PS.Resize(27, 132));
    PS.Clear(false);
    view->RecreateScreenImage();
    // Keeps the font at its size, so that 132 columns are wider than the viewport and there is
    // something to scroll.
    Wnd.bAutoFontSize = 0;
    view->UpdateScrollRanges();
    const int w = Wnd.nCharWidth, h = Wnd.nCharHeight;
    const QRect client = view->viewport()->rect();
    ASSERT_LT(client.width(), 132 * w);
    // The last cell, the first and one in the middle, so the view has to scroll both forwards and
    // back.
    for (std::uint32_t cursor : {27u * 132 - 1, 0u, 13u * 132 + 70}) {
        PS.m_nCursor = cursor;
        view->Screen().ScrollCursorIntoView();
        const int col = static_cast<int>(cursor % 132), row = static_cast<int>(cursor / 132);
        EXPECT_LE(Wnd.nScrollX, col * w + 1) << cursor;
        // Cells start one pixel in. With w = 8, column 131 and a client 640 wide, the cell spans
        // 1049 to 1057, so the scroll position must lie between 1057 - 640 = 417 and 1049.
        EXPECT_GE(Wnd.nScrollX, (col + 1) * w - client.width() + 1) << cursor;
        EXPECT_LE(Wnd.nScrollY, row * h) << cursor;
        // row + 2 instead of row + 1 also keeps the row below the cursor in view; for the last
        // row, 26, that is one row past the screen's 27.
        EXPECT_GE(Wnd.nScrollY, (row + 2) * h - client.height() + 1) << cursor;
    }
}

TEST_F(ViewCursorTest, AScrollLineIsOneCell)
{
    ASSERT_TRUE(PS.Resize(27, 132));
    PS.Clear(false);
    view->RecreateScreenImage();
    Wnd.bAutoFontSize = 0;
    Wnd.bAutoWindowSize = 0;
    frame->resize(400, 300);
    QApplication::processEvents();
    view->UpdateScrollRanges();
    // The range must be longer than one step, or the scroll bar would cut the step short.
    ASSERT_GT(view->verticalScrollBar()->maximum(), Wnd.nCharHeight);
    view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Wnd.nScrollX, Wnd.nCharWidth);
    EXPECT_EQ(Wnd.nScrollY, Wnd.nCharHeight);
}

TEST_F(ViewCursorTest, WithoutScrollBarsTheViewDoesNotScroll)
{
    ASSERT_TRUE(PS.Resize(27, 132));
    PS.Clear(false);
    view->RecreateScreenImage();
    view->ResetScrollBars();
    // The last cell lies furthest from the origin, so this position would make a view with scroll
    // bars scroll most.
    PS.m_nCursor = 27 * 132 - 1;
    view->Screen().ScrollCursorIntoView();
    EXPECT_EQ(Wnd.nScrollX, 0);
    EXPECT_EQ(Wnd.nScrollY, 0);
}

TEST_F(ViewPaintTest, BlinkModeUnderlineUnderlinesBlinkingCells)
{
    Wnd.nBlink = 2;
    const std::uint32_t a = 4 * 80 + 2;
    // A space has no ink of its own, so foreground pixels in the bottom row can only be the
    // underline.
    PS.m_pChars[a] = ' ';
    CPresentationSpace::SetHighlight(PS.m_pAttrs[a], 0xF1);
    PS.UpdateFlags();
    QImage img = Render();
    std::uint32_t fgRef = 0, bgRef = 0;
    PS.ResolveColors(PS.GetFieldAttr(a), PS.m_pAttrs[a], Wnd.ColorScheme.words.data(), fgRef, bgRef);
    QPoint xy = CellOrigin(2, 4, cell);
    for (int x = 0; x < cell.width; ++x)
        EXPECT_EQ(img.pixelColor(xy.x() + x, xy.y() + cell.height - 1), ColorFromRef(fgRef)) << x;
}

TEST_F(ViewCursorTest, PeersCalledFromAReceiveThreadReachTheViewThroughItsQueue)
{
    view->Screen().DrawCursor(true);
    view->Screen().MarkSelection(0, 2 * 80 + 4);
    ASSERT_TRUE(Wnd.bCursorShown);
    ASSERT_TRUE(view->Screen().IsSelectionMarked());
    // join() blocks the view's thread until the worker ends, so a peer call that waited for the
    // view would hang here. The calls must post their work and return.
    std::thread([] {
        Peers().ClearSelection();
        Peers().ShowCursor(false);
    }).join();
    EXPECT_TRUE(view->Screen().IsSelectionMarked()); // the worker touched nothing itself
    // Runs the posted calls on the view's own thread; only now may the selection and the cursor
    // change.
    QApplication::processEvents();
    EXPECT_FALSE(view->Screen().IsSelectionMarked());
    EXPECT_FALSE(Wnd.bSelectionMarked);
    EXPECT_FALSE(Wnd.bCursorShown);
    std::thread([] { Peers().RedrawCursor(); }).join();
    QApplication::processEvents();
    EXPECT_TRUE(Wnd.bCursorShown);
}

TEST_F(ViewCursorTest, RepaintReusesAValidImageAndRendersAStaleOne)
{
    view->viewport()->repaint();
    ASSERT_TRUE(Wnd.bScreenBitmapValid);
    const QPoint marker = CellOrigin(3, 1, cell);
    view->ScreenImage().setPixelColor(marker, Qt::red); // stands for what a render would not draw
    view->OnPrivateMessage(WMU_REPAINT, 0, 0);
    EXPECT_EQ(view->ScreenImage().pixelColor(marker), QColor(Qt::red));
    EXPECT_EQ(Grab().pixelColor(marker), QColor(Qt::red));
    // With the flag cleared the same message has to render again, which replaces the marker with
    // the empty cell's background.
    Wnd.bScreenBitmapValid = 0;
    view->OnPrivateMessage(WMU_REPAINT, 0, 0);
    EXPECT_TRUE(Wnd.bScreenBitmapValid);
    EXPECT_EQ(view->ScreenImage().pixelColor(marker), Background());
}

TEST_F(ViewCursorTest, SelectionIsInvertedOnlyWhileTheViewHasTheFocus)
{
    // Column 12 of row 6 lies inside the block from row 5, column 10 to row 7, column 20.
    const QPoint inside = CellOrigin(12, 6, cell) + QPoint(1, 1);
    const QRgb plain = Grab().pixel(inside);
    view->Screen().MarkSelection(5 * 80 + 10, 7 * 80 + 20);
    EXPECT_EQ(Grab().pixel(inside) & 0xFFFFFF, ~plain & 0xFFFFFF);
    view->Screen().OnFocus(false);
    EXPECT_EQ(Grab().pixel(inside), plain);
    // Losing the focus only removes the inversion; the mark stays, so the selection can reappear
    // when the focus returns.
    EXPECT_TRUE(view->Screen().IsSelectionMarked());
    view->Screen().OnFocus(true);
    EXPECT_EQ(Grab().pixel(inside) & 0xFFFFFF, ~plain & 0xFFFFFF);
}

} // namespace
