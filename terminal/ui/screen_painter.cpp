#include "terminal/ui/screen_painter.h"

#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "terminal/color_scheme.h"
#include "terminal/printer_page.h"
#include "terminal/ui/cell_painter.h"
#include "terminal/ui/screen_fonts.h"

namespace {

constexpr int kBlinkUnderline = 2;
constexpr int kDisplaySession = 2;

struct CellLook {
    CellAttr attr;   // the attributes the cell is drawn with
    CellAttr field;  // its field attribute
    bool hidden = false;
    bool graphic = false; // the byte is host code: Graphic Escape or a character set of its own
};

QPoint Origin(std::uint32_t address, CellSize cell)
{
    return CellOrigin(static_cast<int>(address % PS.m_nCols), static_cast<int>(address / PS.m_nCols), cell);
}

// A field attribute without default highlighting imposes its pair on every cell of the field.
CellLook LookOf(std::uint32_t address, const CellAttr& field)
{
    CellLook look;
    look.field = field;
    look.attr = (field.nAttr & ATTR_DEFAULT_HIGHLIGHT) ? PS.m_pAttrs[address] : field;
    look.hidden = (field.nAttr & ATTR_NONDISPLAY) != 0;
    // How the byte is stored belongs to the cell even where the field imposes its looks.
    const CellAttr& own = PS.m_pAttrs[address];
    look.graphic = (own.nAttr & ATTR_GE) || PS.GetCharacterSet(own) != 0;
    return look;
}

void Colors(const CellLook& look, QColor& fg, QColor& bg)
{
    std::uint32_t f = 0, b = 0;
    PS.ResolveColors(look.field, look.attr, Wnd.ColorScheme.words.data(), f, b);
    fg = ColorFromRef(f);
    bg = ColorFromRef(b);
}

bool Underlined(const CellAttr& attr)
{
    return (attr.nAttr & ATTR_UNDERSCORE) || ((attr.nAttr & ATTR_BLINK) && Wnd.nBlink == kBlinkUnderline);
}

QString PcChar(std::uint8_t ch) { return QString(QChar(ch ? PcCharToUnicode(ch) : u' ')); }

void DrawCellWith(QPainter& p, std::uint32_t address, std::uint8_t ch, const CellLook& look, CellSize cell,
                  const ScreenPaintFonts& fonts, const QColor& fg, const QColor& bg)
{
    const QPoint xy = Origin(address, cell);
    if (look.graphic) {
        p.setFont(fonts.apl);
        DrawGraphicCell(p, xy, cell, ch, fg, bg, ch == 0x40 ? ' ' : static_cast<char>(MapAPLChar(ch)));
        p.setFont(fonts.screen);
    } else {
        DrawTextAt(p, xy, cell, PcChar(ch), fg, bg);
    }
    if (Underlined(look.attr))
        DrawUnderline(p, xy, cell, fg);
}

CellAttr FieldOfFirstCell()
{
    std::uint32_t fa = 0;
    return PS.FindFieldAttribute(0, fa) ? PS.m_pAttrs[fa] : PS.GetDefaultAttr();
}

QColor StateColour(PrinterPageLine::Colour c, const QColor& text)
{
    switch (c) {
    case PrinterPageLine::Green: return QColor(0, 255, 0);
    case PrinterPageLine::Red: return QColor(255, 0, 0);
    case PrinterPageLine::Yellow: return QColor(255, 255, 0);
    default: return text;
    }
}

void DrawText(QPainter& p, QPoint xy, CellSize cell, const std::string& text, const QColor& fg, const QColor& bg)
{
    if (!text.empty())
        DrawTextAt(p, xy, cell, QString::fromLatin1(text.data(), static_cast<int>(text.size())), fg, bg);
}

// Printer sessions: the status lines from two cells in and two rows down.
void DrawPrinterInfoPage(QPainter& p, CellSize cell)
{
    std::uint32_t fgRef = 0, bgRef = 0;
    const CellAttr plain = PS.GetDefaultAttr();
    PS.ResolveColors(plain, plain, Wnd.ColorScheme.words.data(), fgRef, bgRef);
    const QColor text = ColorFromRef(fgRef), bg = ColorFromRef(Wnd.ColorScheme.words[kBackground]);
    int row = 2;
    for (const PrinterPageLine& line : PrinterInfoPageLines()) {
        const QPoint xy = CellOrigin(2, row++, cell);
        DrawText(p, xy, cell, line.text, text, bg);
        const QPoint after = xy + QPoint(cell.width * static_cast<int>(line.text.size()), 0);
        DrawText(p, after, cell, line.stateText, StateColour(line.stateColour, text), bg);
    }
}

} // namespace

QColor ColorFromRef(std::uint32_t ref)
{
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
}

void DrawScreen(QPainter& p, CellSize cell, const ScreenPaintFonts& fonts)
{
    p.setFont(fonts.screen);
    if (Wnd.nSessionType != kDisplaySession) {
        DrawPrinterInfoPage(p, cell);
        return;
    }
    CellAttr field = FieldOfFirstCell();
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a) {
        if (PS.IsFieldAttribute(a)) {
            field = PS.m_pAttrs[a];
            continue;
        }
        CellLook look = LookOf(a, field);
        if (look.hidden)
            continue;
        QColor fg, bg;
        Colors(look, fg, bg);
        DrawCellWith(p, a, PS.m_pChars[a], look, cell, fonts, fg, bg);
    }
}

void RenderScreenBitmap(QImage& image, CellSize cell, const ScreenPaintFonts& fonts)
{
    if (Wnd.bScreenBitmapValid)
        return;
    image.fill(ColorFromRef(Wnd.ColorScheme.words[kBackground]));
    if (PS.m_nSize == 0 || PS.m_pChars.empty() || !Session)
        return;
    QPainter p(&image);
    DrawScreen(p, cell, fonts);
    Wnd.bScreenBitmapValid = 1;
}

void DrawCellRun(QPainter& p, CellSize cell, const ScreenPaintFonts& fonts, const std::vector<std::uint8_t>& previous,
                 std::uint32_t first, std::uint32_t count)
{
    p.setFont(fonts.screen);
    for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t a = first % PS.m_nSize;
        for (std::uint32_t i = 0; i < count; ++i, a = a + 1 < PS.m_nSize ? a + 1 : 0) {
            if (PS.IsFieldAttribute(a))
                continue;
            CellLook look = LookOf(a, PS.GetFieldAttr(a));
            if (look.hidden)
                continue;
            QColor fg, bg;
            Colors(look, fg, bg);
            if (pass == 0)
                DrawCellWith(p, a, i < previous.size() ? previous[i] : 0, look, cell, fonts, bg, bg);
            else
                DrawCellWith(p, a, PS.m_pChars[a], look, cell, fonts, fg, bg);
        }
    }
}
