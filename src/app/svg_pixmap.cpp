#include "svg_pixmap.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into this static library; make sure they are
// registered before the first one is drawn.
static void registerPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace limdet {

QPixmap svgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio)
{
    registerPictures();
    QSvgRenderer renderer(resource);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}

QIcon svgIcon(const QString& resource, const QString& disabledResource)
{
    registerPictures();
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return QIcon();
    QSize size = renderer.defaultSize();
    if (size.isEmpty())
        size = QSize(16, 16);
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(svgPixmap(resource, size, ratio), QIcon::Normal);
        if (!disabledResource.isEmpty())
            icon.addPixmap(svgPixmap(disabledResource, size, ratio), QIcon::Disabled);
    }
    return icon;
}

} // namespace limdet
