/*
 * Copies the global screen PS and works out from the copy how each cell is drawn. CopyScreen runs
 * first, under the lock; ResolveLooks then walks the copied cells in address order, carrying the
 * current field attribute along.
 */
#include "terminal/screen_snapshot.h"

#include <algorithm>

namespace {

constexpr int kBlinkUnderline = 2;

CellAttr FieldOfFirstCell(const ScreenSnapshot& s)
{
    // Fields wrap round the screen end, so the first cell may belong to the last field. The search
    // goes backwards from cell 0: with 1920 cells it visits 0, 1919, 1918 and so on.
    if (s.formatted)
        for (std::size_t i = 0, n = s.attrs.size(), a = 0; i < n; ++i, a = a ? a - 1 : n - 1)
            if (s.attrs[a].nAttr & ATTR_FIELD)
                return s.attrs[a];
    return s.defaultAttr;
}

bool Underlined(const CellAttr& attr, int blinkMode)
{
    return (attr.nAttr & ATTR_UNDERSCORE) || ((attr.nAttr & ATTR_BLINK) && blinkMode == kBlinkUnderline);
}

} // namespace

void CopyScreen(ScreenSnapshot& s)
{
    s.rows = PS.m_nRows;
    s.cols = PS.m_nCols;
    // The smallest of the three sizes keeps both copies equally long, so ResolveLooks can index
    // attrs by a position in chars.
    const std::size_t size = std::min<std::size_t>({PS.m_nSize, PS.m_pChars.size(), PS.m_pAttrs.size()});
    s.chars.assign(PS.m_pChars.begin(), PS.m_pChars.begin() + static_cast<std::ptrdiff_t>(size));
    s.attrs.assign(PS.m_pAttrs.begin(), PS.m_pAttrs.begin() + static_cast<std::ptrdiff_t>(size));
    s.defaultAttr = PS.GetDefaultAttr();
    s.formatted = PS.m_bFormatted != 0;
    s.blinkPresent = PS.m_bBlinkPresent != 0;
    s.blinkPhase = PS.m_bBlinkPhase != 0;
}

void ResolveLooks(const ScreenSnapshot& s, const std::uint32_t* scheme, int blinkMode, std::vector<CellLook>& looks)
{
    // Every cell starts as LOOK_BLANK; field attributes and non-display cells are skipped below
    // and stay so, without their byte.
    looks.assign(s.chars.size(), CellLook{});
    CellAttr field = FieldOfFirstCell(s);
    for (std::size_t a = 0; a < s.chars.size(); ++a) {
        const CellAttr& own = s.attrs[a];
        if (own.nAttr & ATTR_FIELD) {
            field = own;
            continue;
        }
        if (field.nAttr & ATTR_NONDISPLAY)
            continue;
        const CellAttr& attr = (field.nAttr & ATTR_DEFAULT_HIGHLIGHT) ? own : field;
        CellLook& look = looks[a];
        CPresentationSpace::ResolveColors(field, attr, scheme, s.blinkPresent, s.blinkPhase, look.fg, look.bg);
        look.ch = s.chars[a];
        // How the byte is stored belongs to the cell even where the field imposes its looks.
        look.flags = static_cast<std::uint8_t>(
            ((own.nAttr & ATTR_GE) || CPresentationSpace::GetCharacterSet(own) != 0 ? LOOK_GRAPHIC : 0) |
            (Underlined(attr, blinkMode) ? LOOK_UNDERLINE : 0));
    }
}
