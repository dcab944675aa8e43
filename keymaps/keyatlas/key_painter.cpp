/*
 * Turns drawing steps into pixels. Load must succeed first, as it prepares the face bitmap and the
 * brushes that Paint later picks from. Paint runs the steps in order on an off-screen image, so
 * later steps cover earlier ones, and then copies the result to the target in one go.
 */
#include "keymaps/keyatlas/key_painter.h"

#include "keymaps/programs/map_program.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kTile = 22;
constexpr int kPatternSize = 8;
const QColor kModelBackground(244, 239, 221);

QImage Bitmap(unsigned id)
{
    std::optional<std::string> bytes = ReadMapResourceEntry(QString("bitmaps/%1.png").arg(id));
    QImage image;
    if (bytes)
        image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()), "PNG");
    // Null when the entry is absent or cannot be decoded; its width of 0 then fails the size
    // checks in Load.
    return image;
}

QRect ToQRect(const KeyRect& r) { return QRect(r.left, r.top, Width(r), Height(r)); }

} // namespace

bool CKeyPainter::Load()
{
    m_faces = Bitmap(192);
    if (m_faces.width() < kTile || m_faces.height() < kTile)
        return false;
    // The background tile is the bottom-right 22 x 22 corner of the face bitmap.
    m_background = QBrush(QPixmap::fromImage(m_faces.copy(m_faces.width() - kTile, m_faces.height() - kTile, kTile, kTile)));
    const unsigned ids[] = {135, 176, 177};
    for (std::size_t p = 0; p < m_patterns.size(); ++p) {
        QImage source = Bitmap(ids[p]);
        // Eight cuts of 8 columns starting at 0 to 7 need 15 columns.
        if (source.width() < kPatternSize + 7 || source.height() < kPatternSize)
            return false;
        // Each cut starts one pixel further right, so successive frames make the pattern appear to
        // move sideways.
        for (int d = 0; d < 8; ++d)
            m_patterns[p][d] = QBrush(QPixmap::fromImage(source.copy(d, 0, kPatternSize, kPatternSize)));
    }
    return true;
}

// `frame` must not be negative, since the remainder is used as an index.
QBrush CKeyPainter::Brush(KeyPaint paint, int frame) const
{
    switch (paint) {
    case KeyPaint::Red: return QColor(255, 0, 0);
    case KeyPaint::Green: return QColor(0, 255, 0);
    case KeyPaint::Cyan: return QColor(0, 255, 255);
    case KeyPaint::Pattern1: return m_patterns[0][frame % 8];
    case KeyPaint::Pattern2: return m_patterns[1][frame % 8];
    case KeyPaint::Pattern3: return m_patterns[2][frame % 8];
    case KeyPaint::Black: return QColor(0, 0, 0);
    case KeyPaint::KeyBackground: return m_background;
    case KeyPaint::ModelBackground: return kModelBackground;
    }
    return {};
}

void CKeyPainter::Paint(QPainter& target, const KeyRect& bbox, const std::vector<DrawStep>& steps, int frame) const
{
    if (IsEmptyRect(bbox))
        return;
    // A new QImage has undefined pixels, so whatever the steps leave uncovered is undefined too.
    QImage memory(Width(bbox), Height(bbox), QImage::Format_RGB32);
    QPainter p(&memory);
    // Steps use window coordinates; this moves the corner of `bbox` to 0,0 of the image.
    p.translate(-bbox.left, -bbox.top);
    for (const DrawStep& step : steps) {
        if (step.kind == DrawStep::Fill)
            p.fillRect(ToQRect(step.dest), Brush(step.paint, frame));
        else
            p.drawImage(ToQRect(step.dest), m_faces, ToQRect(step.source));
    }
    p.end();
    target.drawImage(bbox.left, bbox.top, memory);
}
