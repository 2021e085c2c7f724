#include "app/splash_window.h"

#include "ui/fonts.h"
#include "ui/product_picture.h"
#include "ui/texts.h"

#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace limdet {

SplashWindow::SplashWindow(std::chrono::milliseconds shownFor, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Fshow"));
    setFixedSize(508, 421);
    showOnDesignedFace(this);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(rect());
    panel->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 4, 0, 6);
    layout->setSpacing(2);

    auto* name = new QLabel(productName(), panel);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont;
    nameFont.setFamilies(
        installedFamily({QStringLiteral("Matura MT Script Capitals"), QStringLiteral("URW Chancery L"),
                         QStringLiteral("Z003"), QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}));
    nameFont.setPixelSize(27);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: navy;"));
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    auto* pictureFrame = new QFrame(panel);
    pictureFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pictureFrame->setFixedSize(377, 289);
    auto* picture = new QLabel(pictureFrame);
    picture->setObjectName(QStringLiteral("ProductPicture"));
    picture->setGeometry(pictureFrame->contentsRect());
    picture->setPixmap(productPicture(picture->size(), devicePixelRatioF()));
    layout->addWidget(pictureFrame, 0, Qt::AlignHCenter);

    auto* tagline = new QLabel(texts::qualityControl(), panel);
    QFont taglineFont;
    taglineFont.setFamilies(installedFamily(
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}));
    taglineFont.setPixelSize(19);
    taglineFont.setBold(true);
    taglineFont.setItalic(true);
    tagline->setFont(taglineFont);
    tagline->setAlignment(Qt::AlignCenter);
    layout->addWidget(tagline);

    hideTimer = new QTimer(this);
    hideTimer->setObjectName(QStringLiteral("Timer1"));
    hideTimer->setSingleShot(true);
    hideTimer->setInterval(shownFor);
    connect(hideTimer, &QTimer::timeout, this, &SplashWindow::hideSplash);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashWindow::hideSplash()
{
    hideTimer->stop();
    hide();
}

} // namespace limdet
