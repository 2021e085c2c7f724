#include "print/printer_type_dialog.h"
#include "ui/texts.h"

#include "print/print_options_dialog.h"
#include "ui/error_guard.h"
#include "ui/fonts.h"
#include "ui/help_context.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>

namespace limdet {

PrinterTypeDialog::PrinterTypeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FOPPRT"));
    setWindowTitle(tr("Opciones de impresión"));
    setHelpContext(this, 7);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(sansFont(13));
    setFixedSize(316, 272);

    printerChoice = new QGroupBox(tr("Tipo de Impresora :"), this);
    printerChoice->setObjectName(QStringLiteral("SELECPRT"));
    printerChoice->setGeometry(8, 8, 300, 80);
    printerButtons = radioGroup(printerChoice, {tr("Impresora DeskJet"), tr("Impresora Laser Jet")}, 0);

    marginChoice = new QGroupBox(tr("Selecciona margen:"), this);
    marginChoice->setObjectName(QStringLiteral("SELECMAR"));
    marginChoice->setGeometry(8, 96, 300, 110);
    marginButtons = radioGroup(marginChoice, {tr("1 cm"), tr("1.5 cm"), tr("2.0 cm")}, 1);

    acceptButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), texts::accept(), this);
    acceptButton->setObjectName(QStringLiteral("BitBtn1"));
    acceptButton->setGeometry(103, 222, 110, 32);
    acceptButton->setDefault(true);
    connect(acceptButton, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { acceptClicked(); }); });
}

PrinterType PrinterTypeDialog::printerType() const
{
    return printerButtons->checkedId() == 1 ? PrinterType::LaserJet : PrinterType::DeskJet;
}

void PrinterTypeDialog::setPrintDialogs(QDialog* deskJet, QDialog* laser)
{
    deskJet_ = deskJet;
    laser_ = laser;
}

void PrinterTypeDialog::acceptClicked()
{
    QDialog* chosen = printerType() == PrinterType::DeskJet ? deskJet_ : laser_;
    if (chosen) {
        chosen->show();
        chosen->raise();
        chosen->activateWindow();
    }
    accept();
}

} // namespace limdet
