#include "app/about_box.h"
#include "ui/texts.h"

#include "ui/fonts.h"
#include "ui/help_context.h"
#include "ui/product_picture.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace limdet {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(tr("Acerca de"));
    setHelpContext(this, 33);
    setFixedSize(364, 252);
    showOnDesignedFace(this);

    // Raised inner and sunken outer bevel.
    auto* outer = new QFrame(this);
    outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->setGeometry(8, 8, 348, 190);
    auto* panel = new QFrame(outer);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(outer->contentsRect());

    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setGeometry(14, 14, 81, 73);
    picture->setPixmap(productPicture(picture->size(), devicePixelRatioF()));

    auto* name = new QLabel(productName(), panel);
    name->setObjectName(QStringLiteral("ProductName"));
    name->setFont(sansFont(19, true));
    name->setStyleSheet(QStringLiteral("color: blue;"));
    name->setGeometry(110, 30, 220, 30);

    auto* tagline = new QLabel(texts::qualityControl(), panel);
    tagline->setObjectName(QStringLiteral("Comments"));
    tagline->setGeometry(110, 110, 220, 24);

    okButton = new QPushButton(texts::accept(), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    okButton->setGeometry((364 - 129) / 2, 212, 129, 27);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &AboutBox::okClicked);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void AboutBox::okClicked() { close(); }

} // namespace limdet
