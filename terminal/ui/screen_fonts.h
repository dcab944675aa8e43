// The four screen fonts of the terminal for the current cell size, their creation from the
// settings in `Wnd`, the cell metrics measured from the real font, and fitting the font to a
// client area. Faces that are not installed resolve to a fixed-pitch face that is.
#pragma once

#include "terminal/font_fit.h"

#include <QFont>
#include <QString>
#include <vector>

// The font faces tried, in order, for a face that is not installed or not fixed pitch.
inline constexpr const char* kFallbackFaces[] = {"IBM 3270", "DejaVu Sans Mono"};

// The APL face of the session files.
inline constexpr const char* kAplFaceName = "Quillmark Orvane APL";
// The face of printer sessions' status page.
inline constexpr const char* kPrinterScreenFace = "Fixedsys";

struct ScreenFontSet {
    QFont screen, apl, oia, small;
    int internalLeading = 0;
    std::vector<CellSize> rasterSizes; // listed sizes of a raster face
    bool raster = false;
};

ScreenFontSet& ScreenFonts();

// Whether `family` is installed (found without regard to case) and fixed pitch: the faces
// the screen may show.
bool InstalledFixed(const QString& family);

// `requested` when it is an installed fixed-pitch family, else the first installed fallback,
// else the system's fixed font.
QString ResolveFixedFace(const QString& requested);

// A font of `face` whose pixel height is `height` and whose character width is `width`.
QFont MakeCellFont(const QString& face, int height, int width, int weight, bool italic);

bool CreateScreenFont();
bool CreateAPLFont();
bool CreateOIAFont();
bool CreateSmallFont();

// Cell height and width measured from the screen font (only while it exists).
void UpdateCellMetrics();
void EnumScreenFontSizes();

// Fits the cell to a client area of the given size; true when the measured cell changed.
bool FitFontToClient(int clientWidth, int clientHeight, int rows, int columns);
// The same for the view's client area and the current screen size.
bool FitFontToWindow();
