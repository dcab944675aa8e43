// Writes the generated parts of the map programs' resource file into one folder: the
// 101-key default map (193.txt), the 122-key layout (210.txt) and the key-face bitmap
// (192.png), all from the one key list of keymaps/keyboard_layouts.h, and the viewer's three
// animated patterns (135.png, 176.png, 177.png).
#include "keymaps/keyboard_layouts.h"
#include "platform/file_io.h"
#include "terminal/key_translation.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

void DrawFace(QPainter& p, const QRect& r, const QString& label, bool function)
{
    p.fillRect(r, function ? QColor(214, 228, 246) : QColor(236, 236, 236));
    p.setPen(QColor(96, 96, 96));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(function ? QColor(0, 0, 160) : Qt::black);
    p.drawText(r, Qt::AlignCenter, label);
}

QImage FaceBitmap()
{
    FaceBitmapSize size = KeyFaceBitmapSize();
    QImage image(size.nWidth, size.nHeight, QImage::Format_RGB32);
    image.fill(QColor(244, 239, 221));
    QPainter p(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    p.setFont(font);
    for (const LayoutKey& key : LayoutKeys(kKeyboard101))
        for (std::uint32_t s = 0; s < kLayoutStates; ++s) {
            const KeyRect& f = key.faces[s].rect;
            if (f.right > f.left)
                DrawFace(p, QRect(f.left, f.top, f.right - f.left, f.bottom - f.top),
                         QString::fromLatin1(FaceLabel(key, s)), key.faces[s].nFunction != 0);
        }
    QRect tile(size.nWidth - 22, size.nHeight - 22, 22, 22);
    p.fillRect(tile, QColor(244, 239, 221));
    p.setPen(QColor(226, 219, 196));
    p.drawLine(tile.topLeft(), tile.bottomRight());
    return image;
}

// 16 x 8 diagonal stripes with a period of 8, so that each 8 x 8 cut one pixel further
// right is the next frame of the animation.
QImage PatternBitmap(QColor a, QColor b)
{
    QImage image(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, (x + y) % 8 < 4 ? a : b);
    return image;
}

bool SavePatterns(const std::string& dir)
{
    return PatternBitmap(Qt::red, Qt::yellow).save(QString::fromStdString(dir + "135.png"), "PNG") &&
           PatternBitmap(Qt::black, Qt::white).save(QString::fromStdString(dir + "176.png"), "PNG") &&
           PatternBitmap(Qt::blue, Qt::cyan).save(QString::fromStdString(dir + "177.png"), "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: keymap_resources <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = ReplaceFileContents(dir + "193.txt", LayoutText(kKeyboard101)) &&
              ReplaceFileContents(dir + "210.txt", LayoutText(kKeyboard122)) &&
              FaceBitmap().save(QString::fromStdString(dir + "192.png"), "PNG") && SavePatterns(dir);
    return ok ? 0 : 1;
}
