/*
 * Checks that the screen font, the cell size in Wnd and the frame size stay in step, whichever of
 * them is made to follow the others. With bAutoFontSize the cell is fitted to the client; with
 * bAutoWindowSize the frame is fitted to the cell. Creating a font can write the measured cell
 * back to Wnd, so tests that need a given cell set it just before the call. Frame tests run the
 * event loop before they read sizes, because layout and resizing are finished there.
 */
#include "frame_fixture.h"

#include "terminal/oia.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/terminal_view.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QToolBar>
#include <QMenuBar>
#include <QStatusBar>

namespace {

TEST(ScreenFaces, MissingOrProportionalFacesResolveToAnInstalledFixedFace)
{
    ASSERT_TRUE(QFontDatabase::families().contains("IBM 3270")) << "fonts-3270 is not installed";
    struct Case {
        const char* requested;
        const char* resolved;
    };
    // An installed fixed face is returned as the caller spelled it, hence the lower-case result. A
    // missing, proportional or empty name falls back to IBM 3270.
    const Case cases[] = {
        {"Quillmark Orvane", "IBM 3270"},
        {"Fixedsys", "IBM 3270"},
        {"DejaVu Sans", "IBM 3270"}, // installed, but not fixed pitch
        {"DejaVu Sans Mono", "DejaVu Sans Mono"},
        {"dejavu sans mono", "dejavu sans mono"},
        {"", "IBM 3270"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFixedFace(c.requested).toStdString(), c.resolved) << c.requested;
}

TEST(ScreenFaces, CellFontHasTheRequestedCell)
{
    struct Case {
        const char* face;
        int height, width;
    };
    // Height and width are asked for separately, so the natural proportions of the face do not
    // decide the advance: at 15 pixels high IBM 3270 must be 9 wide, at 31 high DejaVu Sans Mono
    // only 11.
    const Case cases[] = {
        {"DejaVu Sans Mono", 20, 10}, {"IBM 3270", 20, 10}, {"IBM 3270", 15, 9},
        {"IBM 3270", 26, 14},         {"IBM 3270", 13, 8},  {"DejaVu Sans Mono", 31, 11},
    };
    for (const Case& c : cases) {
        const QFont font = MakeCellFont(c.face, c.height, c.width, 400, false);
        EXPECT_TRUE(QFontInfo(font).fixedPitch()) << c.face;
        EXPECT_EQ(QFontMetrics(font).horizontalAdvance('B'), c.width) << c.face << " " << c.height << "x" << c.width;
        EXPECT_EQ(font.pixelSize(), c.height) << c.face;
    }
}

// Every cell of the screen and the OIA row fit the client exactly, by the measured font;
// only the screen's border pixels (2 across, 1 down) may lie beyond it.
void ExpectScreenInside(int clientWidth, int clientHeight, int rows, int columns)
{
    // FitFontToClient returns false when the cell is already right, which is no failure as long as
    // a screen font exists from an earlier call.
    ASSERT_TRUE(FitFontToClient(clientWidth, clientHeight, rows, columns) || Wnd.bScreenFontCreated);
    const int w = Wnd.nCharWidth, h = Wnd.nCharHeight;
    const std::string what = std::to_string(rows) + "x" + std::to_string(columns) + " in " +
                             std::to_string(clientWidth) + "x" + std::to_string(clientHeight) + ": cell " +
                             std::to_string(w) + "x" + std::to_string(h);
    // For 24 x 80 in 730 x 385 the cell may be at most 730 / 80 = 9 wide and 385 / 25 = 15 high;
    // the extra row is the OIA. The height is only bounded from above, since the measured font may
    // be lower than the cell asked for.
    EXPECT_LE(columns * w, clientWidth) << what;
    EXPECT_LE((rows + 1) * h, clientHeight) << what;
    EXPECT_LE(QFontMetrics(ScreenFonts().screen).horizontalAdvance('B'), w) << what;
    EXPECT_LE(QFontMetrics(ScreenFonts().screen).height(), h) << what;
    // Not needlessly small: the measured cell is the one the client holds.
    EXPECT_EQ(w, clientWidth / columns) << what;
}

TEST_F(FrameTest, FittedScreenLiesInsideTheClientAtEverySize)
{
    Wnd.bAutoFontSize = 1;
    const std::pair<int, int> models[] = {{24, 80}, {27, 132}, {43, 80}};
    for (auto [rows, columns] : models) {
        ExpectScreenInside(730, 385, rows, columns);
        ExpectScreenInside(1154, 662, rows, columns);
        // The odd steps give widths and heights that seldom divide evenly by the columns and rows,
        // so the rounding down is exercised. The width runs from 560 to 1596 and the height from
        // 300 to 944.
        for (int width = 560, height = 300; width <= 1600; width += 37, height += 23)
            ExpectScreenInside(width, height, rows, columns);
    }
}

TEST_F(FrameTest, AutoFontSizeFrameShowsTheWholeScreenAtEveryWindowSize)
{
    Wnd.bAutoFontSize = 1;
    ShowFrame();
    for (QSize window : {QSize(730, 385), QSize(1154, 662), QSize(913, 541), QSize(1277, 730)}) {
        frame->resize(window);
        QApplication::processEvents();
        const QSize client = frame->View()->viewport()->size();
        // CellSize takes the height first. The result includes the border, so a cell 20 high and
        // 10 wide gives 802 x 501, of which 800 x 500 has to be visible.
        const PixelSize screen = ScreenPixelSize(24, 80, {Wnd.nCharHeight, Wnd.nCharWidth});
        EXPECT_LE(screen.width - 2, client.width()) << window.width() << "x" << window.height();
        EXPECT_LE(screen.height - 1, client.height()) << window.width() << "x" << window.height();
        EXPECT_EQ(frame->View()->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(FrameTest, FitFontToAnEightHundredByFiveHundredClient)
{
    Wnd.bAutoFontSize = 1;
    Wnd.nCharHeight = 15;
    Wnd.nCharWidth = 8;
    EXPECT_TRUE(FitFontToClient(800, 500, 24, 80));
    EXPECT_TRUE(Wnd.bScreenFontCreated && Wnd.bAPLFontCreated && Wnd.bOIAFontCreated && Wnd.bSmallFontCreated);
    // The cell asked for is 10 x 20; the measured one never exceeds it.
    EXPECT_LE(Wnd.nCharHeight, 20);
    EXPECT_GE(Wnd.nCharHeight, 17);
    EXPECT_EQ(Wnd.nCharWidth, 10);
    EXPECT_EQ(ScreenFonts().screen.family(), "IBM 3270");
    EXPECT_LE(QFontMetrics(ScreenFonts().screen).height(), 20);
    // The small font is sized from the cell asked for, 500 / 25 = 20, which gives 15 pixels, even
    // if the measured height stored in Wnd is lower.
    EXPECT_EQ(ScreenFonts().small.pixelSize(), 20 * 3 / 4);
    // The same client again changes nothing.
    const int h = Wnd.nCharHeight, w = Wnd.nCharWidth;
    // The first fit may have stored a measured height as low as 17. The cell asked for is put
    // back, so that the second call finds nothing to change; the measured values are restored
    // afterwards.
    Wnd.nCharHeight = 20, Wnd.nCharWidth = 10;
    EXPECT_FALSE(FitFontToClient(800, 500, 24, 80));
    Wnd.nCharHeight = h, Wnd.nCharWidth = w;
}

TEST_F(FrameTest, ScreenFontHeightNeverExceedsTheCell)
{
    for (int height : {8, 12, 15, 20, 31}) {
        // The cell is set anew in every round because CreateScreenFont replaces the height with
        // the measured one; otherwise a rounding loss would carry over into the next case.
        Wnd.nCharHeight = height;
        Wnd.nCharWidth = height / 2;
        ASSERT_TRUE(CreateScreenFont());
        EXPECT_LE(Wnd.nCharHeight, height) << height;
        EXPECT_GT(Wnd.nCharHeight, 0) << height;
    }
}

TEST_F(FrameTest, FrameFittedToTheScreenShowsItWhole)
{
    ShowFrame();
    Wnd.bAutoWindowSize = 1;
    CreateScreenFont();
    for (Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::BottomToolBarArea}) {
        // Adding a bar that the window already holds moves it to the new side. The layout has to
        // settle before the fit, or the frame would be computed from the bar's old place.
        frame->addToolBar(area, frame->ToolBar());
        frame->ToolBar()->show();
        QApplication::processEvents();
        frame->FitFrameToScreen();
        QApplication::processEvents();
        const PixelSize screen = ScreenPixelSize(24, 80, {Wnd.nCharHeight, Wnd.nCharWidth});
        EXPECT_EQ(frame->View()->viewport()->size(), QSize(screen.width, screen.height)) << int(area);
    }
}

// The bars' commands fit the frame to the layout that follows them: no blank band with
// AutoWindowSize, and with AutoFontSize the font keeps its size when a bar comes and goes.
TEST_F(FrameTest, BarCommandsFitTheFrameAfterTheLayout)
{
    for (int autoFont : {0, 1}) {
        Wnd.bAutoWindowSize = !autoFont;
        Wnd.bAutoFontSize = autoFont;
        Wnd.nCharHeight = 20, Wnd.nCharWidth = 10;
        ShowFrame();
        CreateScreenFont();
        frame->FitFrameToScreen();
        QApplication::processEvents();
        // Taken after CreateScreenFont, which may have lowered the height from 20 to the measured
        // one.
        const CellSize cell{Wnd.nCharHeight, Wnd.nCharWidth};
        // Each command toggles its bar, so sending it twice covers both directions and leaves the
        // bar as it was.
        for (unsigned command : {ID_VIEW_TOOL_BAR, ID_VIEW_TOOL_BAR, ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR}) {
            ASSERT_TRUE(frame->OnCommand(command)) << command;
            QApplication::processEvents();
            const PixelSize screen = ScreenPixelSize(24, 80, {Wnd.nCharHeight, Wnd.nCharWidth});
            EXPECT_EQ(frame->View()->viewport()->size(), QSize(screen.width, screen.height)) << command << autoFont;
            EXPECT_EQ((CellSize{Wnd.nCharHeight, Wnd.nCharWidth}), cell) << command << autoFont;
        }
    }
}

// A maximised frame keeps its size when a bar comes or goes: with AutoFontSize the font
// follows the client that is left, so the whole screen stays inside it.
TEST_F(FrameTest, BarCommandsOfAMaximisedFrameRefitTheFontToTheClient)
{
    Wnd.bAutoWindowSize = 0;
    Wnd.bAutoFontSize = 1;
    ShowFrame();
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(frame->isMaximized());
    for (unsigned command : {ID_VIEW_TOOL_BAR, ID_VIEW_TOOL_BAR, ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR}) {
        ASSERT_TRUE(frame->OnCommand(command)) << command;
        QApplication::processEvents();
        const QSize client = frame->View()->viewport()->size();
        EXPECT_LE(80 * Wnd.nCharWidth, client.width()) << command;
        EXPECT_LE((24 + 1) * Wnd.nCharHeight, client.height()) << command;
        const CellSize cell{Wnd.nCharHeight, Wnd.nCharWidth};
        // Fitting once more must be a no-op: had the command left the font of the earlier client
        // in place, this call would change the cell.
        FitFontToWindow();
        EXPECT_EQ((CellSize{Wnd.nCharHeight, Wnd.nCharWidth}), cell) << command << ": not the font the client holds";
    }
}

TEST_F(FrameTest, AutoWindowSizeFrameMovesButKeepsItsSize)
{
    ShowFrame();
    Wnd.bAutoWindowSize = 1;
    CreateScreenFont();
    frame->FitFrameToScreen();
    QApplication::processEvents();
    const QSize fitted = frame->size();
    // The frame is held at its fitted size, so this request has no lasting effect, while the move
    // below must still go through.
    frame->resize(fitted.width() + 100, fitted.height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), fitted);
    const QPoint to = frame->pos() + QPoint(25, 15);
    frame->move(to);
    QApplication::processEvents();
    EXPECT_EQ(frame->pos(), to);

    Wnd.bAutoWindowSize = 0; // the next fit lets the border be dragged again
    frame->FitFrameToScreen();
    frame->resize(fitted.width() + 100, fitted.height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), QSize(fitted.width() + 100, fitted.height() + 60));
}

TEST_F(FrameTest, RedockingTheToolBarRefitsTheFrameOnlyWhenTheSideChanges)
{
    ShowFrame();
    Wnd.bAutoWindowSize = 1;
    CreateScreenFont();
    frame->FitFrameToScreen();
    QApplication::processEvents();
    const PixelSize screen = ScreenPixelSize(24, 80, {Wnd.nCharHeight, Wnd.nCharWidth});
    const QSize whole(screen.width, screen.height);
    ASSERT_EQ(frame->View()->viewport()->size(), whole);
    const QSize topDocked = frame->size();

    frame->addToolBar(Qt::TopToolBarArea, frame->ToolBar()); // the same side
    frame->ToolBar()->show();
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), topDocked);

    frame->addToolBar(Qt::LeftToolBarArea, frame->ToolBar());
    frame->ToolBar()->show();
    // Two passes leave room for the redocking and for the refit that it sets off.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame->View()->viewport()->size(), whole);
    // The bar now stands beside the view instead of above it, so for the same viewport the frame
    // gains width and loses height.
    EXPECT_GT(frame->width(), topDocked.width());
    EXPECT_LT(frame->height(), topDocked.height());
}

TEST_F(FrameTest, ToolBarOnTheLeftWidensTheFrame)
{
    ShowFrame();
    // 802 x 501 is a 24 x 80 screen with a 10 x 20 cell: 80 * 10 + 2 across and (24 + 1) * 20 + 1
    // down.
    const PixelSize top = frame->CalcFrameSize({802, 501});
    frame->addToolBar(Qt::LeftToolBarArea, frame->ToolBar());
    frame->ToolBar()->show();
    QApplication::processEvents();
    const PixelSize left = frame->CalcFrameSize({802, 501});
    EXPECT_EQ(left.width - top.width, frame->ToolBar()->width());
    EXPECT_GT(top.height, left.height);
}

TEST_F(FrameTest, DefaultFrameSizeGivesTheDefaultClient)
{
    Wnd.bAutoFontSize = 1; // the view does not scroll
    ShowFrame();
    frame->SetDefaultFrameSize();
    QApplication::processEvents();
    EXPECT_EQ(frame->View()->viewport()->size(), QSize(500, 325));
}

TEST_F(FrameTest, PrinterSessionScrollsOverItsPage)
{
    ShowFrame();
    Wnd.nSessionType = 1;
    Wnd.bAutoFontSize = 0;
    frame->SetDefaultFrameSize();
    frame->resize(300, 200);
    QApplication::processEvents();
    // The ranges depend on the viewport, so they are updated after the resize. The page is 498
    // pixels wide here, and a viewport of 298 would leave 200 to scroll.
    frame->View()->UpdateScrollRanges();
    const int page = frame->View()->viewport()->width();
    EXPECT_EQ(frame->View()->horizontalScrollBar()->maximum(), 498 - page);
}

TEST_F(FrameTest, OiaIsPaintedOnTheBottomCell)
{
    ShowFrame();
    Wnd.nCharHeight = 20;
    Wnd.nCharWidth = 10;
    CreateOIAFont();
    // The cell is set a second time because creating the font may have stored a measured one, and
    // the pixel positions below rely on exactly 10 x 20.
    Wnd.nCharHeight = 20;
    Wnd.nCharWidth = 10;
    Wnd.nKeyboardLock = 5;
    Oia().Reset();
    UpdateOIA(kOiaAll);
    QApplication::processEvents();
    const QImage shot = frame->View()->viewport()->grab().toImage();
    const int h = shot.height();
    // The separator line runs along the top of the OIA strip in the OIA colour.
    EXPECT_EQ(QColor(shot.pixel(5, h - 21)), QColor(0, 255, 255));
    // The inhibit X fills part of its cell at column 8; the screen above stays background.
    bool xDrawn = false;
    // Column 8 spans x 80 to 89. The rows stop two pixels short of the cell's edges, so neither
    // the separator line nor a neighbouring cell can count as the X.
    for (int x = 80; x < 90; ++x)
        for (int y = h - 18; y < h - 2; ++y)
            xDrawn |= QColor(shot.pixel(x, y)) != QColor(0, 0, 0);
    EXPECT_TRUE(xDrawn);
    EXPECT_EQ(QColor(shot.pixel(85, h - 40)), QColor(0, 0, 0));
    Oia().Reset();
}

} // namespace

namespace {

TEST_F(FrameTest, EveryPaintShowsTheWholeOiaAsItStands)
{
    ShowFrame();
    CreateOIAFont();
    Oia().Reset();
    Wnd.nConnection = 1;
    // repaint() paints before it returns, so the cells can be read without running the event loop.
    frame->View()->viewport()->repaint(); // nothing called UpdateOIA: the paint fills it in
    const auto cells = Oia().Cells();
    EXPECT_EQ(std::string(cells.begin(), cells.begin() + 3), "T  ");
    EXPECT_EQ(std::string(cells.begin() + 74, cells.begin() + 79), " 1/1 ");
    Oia().Reset();
}

} // namespace
