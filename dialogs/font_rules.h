// The font dialog's decisions without widgets: what Apply stores for a display or a printer
// session and whether that changes the configuration, the size typed into the size box,
// and which family names fit the session record.
#pragma once

#include <string>

class CWndData;

// The longest family name the session record holds whole.
inline constexpr std::size_t kFontFamilyChars = 31;
bool FamilyFits(const std::string& family);

// The leading decimal digits of the size box (at most 9 characters read); 0 when none.
int TypedFontSize(const std::string& text);

struct ScreenFontChoice {
    std::string family;
    int weight = 400;
    bool italic = false;
    int height = 0; // the cell height in pixels
    bool autoFontSize = false;
    bool autoWindowSize = false;
};

// What the dialog shows at opening, with the cell height `height`.
ScreenFontChoice ReadScreenFontChoice(const CWndData& wnd, int height);

// Stores the choice of a display session; true when a stored value or the height changed
// from `shownHeight` (then the cell takes the new height, its width left to the font).
bool StoreScreenFontChoice(const ScreenFontChoice& choice, int shownHeight, CWndData& wnd);

struct PrinterFontChoice {
    std::string family;
    int weight = 400;
    bool italic = false;
    int charHeight = 0; // the description's height
    std::string sizeText; // the size box
};

// Stores the choice of a printer session; when anything changed the printer font
// description takes it and "FontSize" the typed size. True when changed.
bool StorePrinterFontChoice(const PrinterFontChoice& choice, CWndData& wnd);
