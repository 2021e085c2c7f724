// Build tool: draws an SVG picture at one size, the way the program itself
// draws it (QSvgRenderer on a transparent ARGB32 premultiplied surface), and
// writes the pixels as they are in memory, rows top to bottom, four bytes a
// pixel in the byte order of the machine that builds (and so runs) the
// program. Start-up then shows the picture without parsing the SVG,
// rendering it or decoding an image file; the resource compiler packs it.
// usage: render_picture INPUT.svg WIDTH HEIGHT OUTPUT
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: render_picture INPUT.svg WIDTH HEIGHT OUTPUT\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString input = QString::fromLocal8Bit(argv[1]);
    const int width = QByteArray(argv[2]).toInt();
    const int height = QByteArray(argv[3]).toInt();
    const QString output = QString::fromLocal8Bit(argv[4]);

    QSvgRenderer renderer(input);
    if (!renderer.isValid() || width <= 0 || height <= 0) {
        std::fprintf(stderr, "render_picture: cannot draw %s at %sx%s\n", argv[1], argv[2], argv[3]);
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    QSaveFile file(output);
    const qsizetype bytes = image.sizeInBytes();
    if (image.bytesPerLine() != width * 4 || !file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes || !file.commit()) {
        std::fprintf(stderr, "render_picture: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
