/*
 * Makes the screen fonts and keeps the cell size in Wnd in step with them. FitFontToClient chooses
 * a cell, stores it in Wnd and creates the screen font, whose measured size then replaces the
 * chosen one if a view exists. The APL, OIA and small fonts come after it because they are built
 * to the size then in Wnd.
 */
#include "terminal/ui/screen_fonts.h"

#include "core/wnd_data.h"
#include "terminal/host_state.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/terminal_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace {

QString ScreenFaceSetting()
{
    return QString::fromLatin1(Wnd.nSessionType == 2 ? Wnd.szScreenFontName : kPrinterScreenFace);
}

QFont::Weight QtWeight(int weight)
{
    return static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 1, 1000));
}

CTerminalView* View() { return TerminalView(); }

int CellAdvance(QFont font, int stretch)
{
    // The font is a copy, so trial stretches do not reach the caller's font.
    font.setStretch(stretch);
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('B'));
}

// The largest stretch whose measured advance is at most `width`: the advance is rounded, so
// the stretch that the ratio gives is often one pixel too wide.
int WidestStretchWithin(const QFont& font, int width)
{
    constexpr int kMin = 1, kMax = 4000;
    int lo = kMin, hi = kMax;
    while (lo < hi) {
        // Rounding up ends the search: with lo 5 and hi 6, mid is 6, whereas 5 could set lo to 5
        // again for ever. The lowest stretch is returned unmeasured if nothing wider fits.
        const int mid = (lo + hi + 1) / 2;
        if (CellAdvance(font, mid) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void AfterFont()
{
    // Without a view the size in Wnd stays as requested.
    if (View())
        UpdateCellMetrics();
}

} // namespace

bool InstalledFixed(const QString& family)
{
    if (family.isEmpty())
        return false;
    // The first family that matches by name decides, even if it is not fixed pitch.
    for (const QString& f : QFontDatabase::families())
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return QFontDatabase::isFixedPitch(f);
    return false;
}

ScreenFontSet& ScreenFonts()
{
    static ScreenFontSet fonts;
    return fonts;
}

QString ResolveFixedFace(const QString& requested)
{
    if (InstalledFixed(requested))
        return requested;
    for (const char* face : kFallbackFaces)
        if (InstalledFixed(face))
            return face;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont MakeCellFont(const QString& face, int height, int width, int weight, bool italic)
{
    QFont font(face);
    // Qt accepts only pixel sizes above 0.
    font.setPixelSize(std::max(1, height));
    font.setWeight(QtWeight(weight));
    font.setItalic(italic);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setKerning(false);
    // A width of 0 keeps the natural width, as does a font that already fits at stretch 100.
    // Otherwise the result may be narrower than asked, but is wider only if even the lowest
    // stretch is.
    if (width > 0 && CellAdvance(font, 100) != width)
        font.setStretch(WidestStretchWithin(font, width));
    return font;
}

bool CreateScreenFont()
{
    const QString face = ResolveFixedFace(ScreenFaceSetting());
    const int cellHeight = Wnd.nCharHeight;
    QFont font;
    // Each trial builds a font of the given pixel size and reports its real line height, which
    // usually differs from that size. The font of the last trial is the one kept.
    ScreenFontRequestHeight(cellHeight, [&](int height) {
        font = MakeCellFont(face, height, Wnd.nCharWidth, Wnd.nScreenFontWeight, Wnd.bScreenFontItalic);
        return QFontMetrics(font).height();
    });
    ScreenFonts().screen = font;
    // Set before AfterFont, because UpdateCellMetrics returns at once while the flag is 0.
    Wnd.bScreenFontCreated = 1;
    AfterFont();
    return true;
}

bool CreateAPLFont()
{
    // No measuring follows, since the cell metrics come from the screen font alone.
    ScreenFonts().apl = MakeCellFont(ResolveFixedFace(kAplFaceName), Wnd.nCharHeight, Wnd.nCharWidth,
                                     Wnd.nScreenFontWeight, Wnd.bScreenFontItalic);
    Wnd.bAPLFontCreated = 1;
    return true;
}

bool CreateOIAFont()
{
    // Weight and slant are fixed here; the screen font's settings do not apply.
    ScreenFonts().oia = MakeCellFont(ResolveFixedFace(QString::fromLatin1(Wnd.szOIAFontName)), Wnd.nCharHeight,
                                     Wnd.nCharWidth, 400, false);
    Wnd.bOIAFontCreated = 1;
    AfterFont();
    return true;
}

bool CreateSmallFont()
{
    const CellSize small = SmallFontCell({Wnd.nCharHeight, Wnd.nCharWidth});
    ScreenFonts().small = MakeCellFont(ResolveFixedFace(ScreenFaceSetting()), small.height, small.width,
                                       Wnd.nScreenFontWeight, Wnd.bScreenFontItalic);
    Wnd.bSmallFontCreated = 1;
    AfterFont();
    return true;
}

void UpdateCellMetrics()
{
    if (!Wnd.bScreenFontCreated)
        return;
    const QFont& font = ScreenFonts().screen;
    const QFontMetrics fm(font);
    Wnd.nCharHeight = fm.height();
    // A font of 16 pixels with a line height of 19 has a leading of 3.
    ScreenFonts().internalLeading = std::max(0, fm.height() - font.pixelSize());
    const int b = fm.horizontalAdvance(QLatin1Char('B'));
    Wnd.nCharWidth = b > 0 ? b : fm.averageCharWidth();
    // The bitmap was drawn for the old cell, so it is marked stale before the view recreates it.
    Wnd.bScreenBitmapValid = 0;
    if (CTerminalView* view = View(); view && Wnd.bCanBitBlt)
        view->RecreateScreenImage();
}

void EnumScreenFontSizes()
{
    ScreenFontSet& fonts = ScreenFonts();
    // Cleared before the scalable test, so sizes of an earlier raster face cannot linger and steer
    // FitFontToClient.
    fonts.rasterSizes.clear();
    fonts.raster = false;
    const QString face = ResolveFixedFace(ScreenFaceSetting());
    if (QFontDatabase::isScalable(face))
        return;
    fonts.raster = true;
    for (int points : QFontDatabase::pointSizes(face)) {
        if (fonts.rasterSizes.size() >= 100)
            break;
        QFont f(face);
        f.setPointSize(points);
        const QFontMetrics fm(f);
        fonts.rasterSizes.push_back({fm.height(), fm.maxWidth()});
    }
}

bool FitFontToClient(int clientWidth, int clientHeight, int rows, int columns)
{
    // Kept for the comparisons below, because both Wnd and the font creation overwrite these
    // values.
    const CellSize before{Wnd.nCharHeight, Wnd.nCharWidth};
    CellSize cell = CellForClient(clientWidth, clientHeight, rows, columns);
    const ScreenFontSet& fonts = ScreenFonts();
    // A raster face exists only in its listed sizes, so the ideal cell gives way to one of them.
    if (fonts.raster && !fonts.rasterSizes.empty())
        cell = BestRasterSize(fonts.rasterSizes, cell);
    Wnd.nCharHeight = cell.height;
    Wnd.nCharWidth = cell.width;
    // Only the cell is compared: a new face or weight at the same size is not picked up here and
    // needs the Create functions.
    if (Wnd.bScreenFontCreated && cell == before)
        return false;
    CreateScreenFont();
    CreateAPLFont();
    CreateOIAFont();
    CreateSmallFont();
    // Compares measured sizes: a different request that ends in the same real cell returns false.
    return CellSize{Wnd.nCharHeight, Wnd.nCharWidth} != before;
}

bool FitFontToWindow()
{
    CTerminalView* view = View();
    if (!view)
        return false;
    const HostSnapshot host = ReadHostSnapshot();
    const QSize client = view->viewport()->size();
    return FitFontToClient(client.width(), client.height(), host.rows, host.columns);
}
