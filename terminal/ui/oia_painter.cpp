/*
 * Draws a row of status cells: PaintOiaCells walks the codes, draws those below 0x80 as text and
 * hands the others to PaintOiaSymbol, which picks a shape and scales it to the cell. Shapes take
 * line and fill colour from the painter's pen, so a direct caller of PaintOiaSymbol sets the pen
 * first. The colour helpers read the scheme in Wnd anew at each call, so a scheme change shows at
 * the next paint.
 */
#include "terminal/ui/oia_painter.h"

#include "core/wnd_data.h"

#include <QPainterPath>
#include <QPolygonF>

namespace {

void Arrow(QPainter& p, const QRectF& r, bool left)
{
    const qreal y = r.center().y();
    const qreal head = r.width() * 0.4;
    const qreal tip = left ? r.left() : r.right();
    const qreal tail = left ? r.right() : r.left();
    // The head reaches back from the tip towards the tail: in a box 10 wide it is 4 long and 8
    // high.
    const qreal back = left ? tip + head : tip - head;
    p.drawLine(QPointF(tail, y), QPointF(tip, y));
    p.drawPolygon(QPolygonF({QPointF(tip, y), QPointF(back, y - head), QPointF(back, y + head)}));
}

void Operator(QPainter& p, const QRectF& r)
{
    const qreal head = r.width() * 0.35;
    p.drawEllipse(QRectF(r.center().x() - head / 2, r.top(), head, head));
    QPainterPath body;
    body.moveTo(r.left(), r.bottom());
    // The shoulders start 1.3 head sizes below the top, which leaves a gap of 0.3 under the
    // circle.
    body.lineTo(r.center().x() - head / 2, r.top() + head * 1.3);
    body.lineTo(r.center().x() + head / 2, r.top() + head * 1.3);
    body.lineTo(r.right(), r.bottom());
    body.closeSubpath();
    p.drawPath(body);
}

void Clock(QPainter& p, const QRectF& r)
{
    const qreal d = std::min(r.width(), r.height());
    const QRectF face(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    // The caller's brush is solid; a filled face would hide the hands, which have the same colour.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(face);
    p.drawLine(face.center(), QPointF(face.center().x(), face.top() + d * 0.15));
    p.drawLine(face.center(), QPointF(face.right() - d * 0.2, face.center().y()));
}

} // namespace

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
QColor FromColorRef(std::uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

OiaColours CurrentOiaColours()
{
    const ColorScheme& scheme = Wnd.ColorScheme;
    const std::uint32_t background =
        scheme.words[kSingleBackground] ? scheme.words[kBackground] : scheme.BackgroundOf(kColorOia);
    return {FromColorRef(scheme.Foreground(kColorOia)), FromColorRef(background)};
}

QColor ViewBackground() { return FromColorRef(Wnd.ColorScheme.words[kBackground]); }

void PaintOiaSymbol(QPainter& p, const QRect& cell, std::uint8_t code)
{
    // A cell of 10 by 20 leaves a box of 8 by 13: one pixel off each side, 4 off the top, 3 off
    // the bottom.
    const QRectF r = QRectF(cell).adjusted(1, cell.height() * 0.2, -1, -cell.height() * 0.15);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are filled unless their case clears the brush; the save and restore around the switch
    // keep this from the caller.
    p.setBrush(p.pen().color());
    switch (code) {
    case OIA_SYM_OPERATOR:
        Operator(p, r);
        break;
    case OIA_SYM_OWNER:
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    case OIA_SYM_INHIBIT:
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
        break;
    case OIA_SYM_CLOCK:
        Clock(p, r);
        break;
    case OIA_SYM_LEFT_ARROW:
    case OIA_SYM_RIGHT_ARROW:
        Arrow(p, r, code == OIA_SYM_LEFT_ARROW);
        break;
    case OIA_SYM_SNA_CONNECTED:
    case OIA_SYM_LU_LU_OWNER:
        p.drawRect(r);
        break;
    case OIA_SYM_SNA:
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, 0, -r.height() * 0.3));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    // An unlisted code leaves its cell as it was.
    default:
        break;
    }
    p.restore();
}

void PaintOiaCells(QPainter& p, QPoint origin, const std::array<std::uint8_t, kOiaColumns>& cells,
                   const QFont& font, CellSize cell, const OiaColours& colours)
{
    p.save();
    p.setFont(font);
    p.setPen(colours.foreground);
    const QFontMetrics fm(font);
    for (int i = 0; i < kOiaColumns; ++i) {
        const std::uint8_t code = cells[i];
        // No background is painted here, so a space needs no drawing.
        if (code == ' ')
            continue;
        const QRect r(origin.x() + i * cell.width, origin.y(), cell.width, cell.height);
        // Text is placed by its baseline, hence the ascent added to the cell's top.
        if (code >= 0x80)
            PaintOiaSymbol(p, r, code);
        else
            p.drawText(r.x(), r.y() + fm.ascent(), QString(QChar(code)));
    }
    p.restore();
}
