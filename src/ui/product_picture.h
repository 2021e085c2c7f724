// The product's name and picture, shared by the splash window and the
// About box.
#pragma once

#include <QPixmap>
#include <QString>

namespace limdet {

QString productName();
QPixmap productPicture(const QSize& size, qreal devicePixelRatio = 1.0);

} // namespace limdet
