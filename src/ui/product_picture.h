// The product's name and picture, shared by the splash window and the
// About box.
#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace limdet {

QString productName();
QPixmap productPicture(const QSize& size, qreal devicePixelRatio = 1.0);

// The product's fixed colours (the navy and blue name, black text) were
// chosen on the light face of the program's windows: `window` keeps that
// face, and its controls theirs, whatever the desktop's colours.
void showOnDesignedFace(QWidget* window);

} // namespace limdet
