// Pictures drawn as SVG in the program's resources, rendered at the size
// they are shown.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace limdet {

// The picture stretched to `size` (device-independent pixels).
QPixmap svgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio = 1.0);

// An icon drawn from the SVG at each size asked for, when first asked for;
// `disabledResource` is the glyph shown while the command is unavailable.
QIcon svgIcon(const QString& resource, const QString& disabledResource = QString());

} // namespace limdet
