// Reads pixels of the X screen for the system tests:
//   screen_pixels count X Y W H RRGGBB  → "<n> <min x> <min y> <max x> <max y>" of that colour
//   screen_pixels hash X Y W H          → a hash of the area's pixels
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 6 || (std::strcmp(argv[1], "count") == 0 && argc != 7)) {
        std::fprintf(stderr, "usage: screen_pixels count|hash X Y W H [RRGGBB]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    QImage image = app.primaryScreen()->grabWindow(0, x, y, w, h).toImage().convertToFormat(QImage::Format_RGB32);
    if (std::strcmp(argv[1], "hash") == 0) {
        unsigned long long hash = 1469598103934665603ull;
        for (int row = 0; row < image.height(); ++row)
            for (int col = 0; col < image.width(); ++col)
                hash = (hash ^ (image.pixel(col, row) & 0xFFFFFF)) * 1099511628211ull;
        std::printf("%016llx\n", hash);
        return 0;
    }
    const QRgb want = static_cast<QRgb>(std::strtoul(argv[6], nullptr, 16));
    int n = 0, minX = -1, minY = -1, maxX = -1, maxY = -1;
    for (int row = 0; row < image.height(); ++row)
        for (int col = 0; col < image.width(); ++col) {
            if ((image.pixel(col, row) & 0xFFFFFF) != want)
                continue;
            if (n++ == 0) {
                minX = maxX = x + col;
                minY = maxY = y + row;
            }
            minX = std::min(minX, x + col), maxX = std::max(maxX, x + col);
            minY = std::min(minY, y + row), maxY = std::max(maxY, y + row);
        }
    std::printf("%d %d %d %d %d\n", n, minX, minY, maxX, maxY);
    return 0;
}
