#include "ui/product_picture.h"

#include "ui/svg_pixmap.h"

namespace limdet {

QString productName() { return QStringLiteral("NOLVIR v.w. 3.1"); }

QPixmap productPicture(const QSize& size, qreal devicePixelRatio)
{
    return svgPixmap(QStringLiteral(":/product.svg"), size, devicePixelRatio);
}

} // namespace limdet
