#include "ui/product_picture.h"

#include "ui/svg_pixmap.h"

#include <QByteArray>
#include <QImage>
#include <QResource>
#include <QStyle>
#include <QWidget>

// The pictures drawn by the build are compiled into this static library;
// register them before the first one is read.
static void registerDrawnPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(limdet_pictures);
        return true;
    }();
    (void)registered;
}

namespace limdet {

QString productName() { return QStringLiteral("NOLVIR v.w. 3.1"); }

QPixmap productPicture(const QSize& size, qreal devicePixelRatio)
{
    // The splash window's picture was drawn from the same SVG by the build
    // (src/ui/CMakeLists.txt, resources/tools/render_picture.cpp), at its size
    // in device pixels, as ARGB32 premultiplied pixels: taking them costs a
    // fraction of parsing and rendering the SVG while the program starts.
    // Any other size is drawn from the SVG.
    registerDrawnPictures();
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    const QResource drawn(QStringLiteral(":/pictures/product_%1x%2.argb32").arg(pixels.width()).arg(pixels.height()));
    const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
    if (drawn.isValid() && drawn.uncompressedSize() == bytes) {
        // Kept uncompressed (--no-compress): the image reads the program's
        // own read-only data, and the pixmap is made without converting.
        QImage image;
        if (drawn.compressionAlgorithm() == QResource::NoCompression) {
            image = QImage(drawn.data(), pixels.width(), pixels.height(), pixels.width() * 4,
                           QImage::Format_ARGB32_Premultiplied);
        } else {
            auto* data = new QByteArray(drawn.uncompressedData());
            image = QImage(
                reinterpret_cast<const uchar*>(data->constData()), pixels.width(), pixels.height(), pixels.width() * 4,
                QImage::Format_ARGB32_Premultiplied, [](void* owned) { delete static_cast<QByteArray*>(owned); }, data);
        }
        image.setDevicePixelRatio(devicePixelRatio);
        return QPixmap::fromImage(std::move(image));
    }
    return svgPixmap(QStringLiteral(":/product.svg"), size, devicePixelRatio);
}

void showOnDesignedFace(QWidget* window)
{
    // The style's own palette is its light one, the face the windows were
    // drawn on, whatever palette the desktop gives the program.
    window->setPalette(window->style()->standardPalette());
    window->setAutoFillBackground(true);
}

} // namespace limdet
