/*
 * Builds the print-options dialogs in fixed geometry and runs a print from them. A shared base
 * lays out the page choice and the two buttons. Its Aceptar handler checks that a complete study
 * is open and runs the system print dialog on a printer kept between prints. It then hands a
 * canvas on that printer to the subclass's general or results page, computing the detection
 * results first for the results page. The printer-type dialog only chooses which of the two
 * options dialogs to bring up.
 */
#include "print_dialogs.h"

#include "error_guard.h"
#include "errors.h"
#include "finforma.h"
#include "fonts.h"
#include "help_context.h"
#include "interaction.h"
#include "main_form.h"
#include "qt_print_canvas.h"
#include "widget_study_view.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace limdet {

namespace {

// Each button's id is its position in `items`, so checkedId returns the chosen index; `selected`
// must be a valid position, since the group's button for it is checked at once.
QButtonGroup* radioGroup(QGroupBox* box, const QStringList& items, int selected)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    group->button(selected)->setChecked(true);
    return group;
}

} // namespace

PrintOptionsDialog::PrintOptionsDialog(TMainForm* mainForm, const QString& groupCaption,
                                       QWidget* parent)
    : QDialog(parent), main_(mainForm)
{
    setWindowTitle(QStringLiteral("opciones"));
    setModal(false);
    setHelpContext(this, 7);
    setFont(sansFont(13));
    setFixedSize(381, 197);
    opcion = new QGroupBox(groupCaption, this);
    opcion->setObjectName(QStringLiteral("opcion"));
    opcion->setGeometry(8, 8, 365, 110);
    opcionButtons = radioGroup(opcion,
                               {QStringLiteral("Información y Datos Generales"),
                                QStringLiteral("Límite de Detección y Cuantificación del Sistema")},
                               0);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Aceptar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(64, 140, 110, 32);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(208, 140, 110, 32);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

QPrinter& PrintOptionsDialog::printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setDocName(applicationTitle());
        // The page layouts place their columns in device pixels, as the
        // laboratory's 600 dpi laser printers have always printed them; a
        // finer resolution (a PDF file defaults to 1200 dpi) would crowd the
        // columns.
        printer_->setResolution(600);
    }
    return *printer_;
}

// radioGroup checks one button and an exclusive group keeps one checked, so this is 0 or 1.
int PrintOptionsDialog::opcionIndex() const { return opcionButtons->checkedId(); }
void PrintOptionsDialog::setOpcionIndex(int index) { opcionButtons->button(index)->setChecked(true); }

void PrintOptionsDialog::BitBtn1Click()
{
    // The dialog stays open while the analyst goes on working: the study
    // may have been changed, closed or replaced by another since it opened.
    // Nothing is printed from a closed study, and the study open now is
    // checked as when the dialog was opened.
    TFinforma* form = main_->studyWindow();
    if (!form) {
        interaction().showMessage(this, QStringLiteral("No hay ningún estudio abierto para imprimir."));
        return;
    }
    // CheckStudyComplete leaves its verdict in studyIncomplete; an incomplete study prints
    // nothing.
    main_->CheckStudyComplete();
    if (main_->studyIncomplete)
        return;
    // A cancelled system print dialog ends the print with nothing drawn.
    if (!interaction().runPrintDialog(this, printer()))
        return;
    // The view and the canvas are made only after the print dialog, so they read the study and the
    // printer settings as they stand when printing starts.
    const WidgetStudyView study(*form);
    QtPrintCanvas canvas(printer());
    if (opcionIndex() == 0) {
        printGeneralPage(canvas, study);
        return;
    }
    // Results are recomputed into result_ before each results page, and the regional decimal
    // separator passed to the calculation is the one the page is laid out with.
    const std::string separator = regionalDecimalSeparator();
    ComputeDetection(study, separator, result_);
    printResultsPage(canvas, study, result_, separator);
}

// Hidden, not closed, so the dialog and its page choice remain for the next time it is shown.
void PrintOptionsDialog::BitBtn2Click() { hide(); }

TFoprt1::TFoprt1(TMainForm* mainForm, QWidget* parent)
    : PrintOptionsDialog(mainForm, QStringLiteral("Imprimir en Lasser :"), parent)
{
    setObjectName(QStringLiteral("Foprt1"));
}

void TFoprt1::printGeneralPage(PrintCanvas& canvas, const StudyView& study) { printout_.LaserGeneralPage(canvas, study); }

void TFoprt1::printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                               const std::string& separator)
{
    printout_.LaserResultsPage(canvas, study, result, separator);
}

TFoprt::TFoprt(TMainForm* mainForm, TFOPPRT* printerType, QWidget* parent)
    : PrintOptionsDialog(mainForm, QStringLiteral("Imprimir:"), parent), printerType_(printerType)
{
    setObjectName(QStringLiteral("Foprt"));
}

// The printer type is asked of the printer-type dialog on every page, so its current choice always
// applies.
void TFoprt::printGeneralPage(PrintCanvas& canvas, const StudyView& study)
{
    printout_.DeskJetGeneralPage(canvas, study, printerType_->printerType());
}

void TFoprt::printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                              const std::string& separator)
{
    printout_.DeskJetResultsPage(canvas, study, result, separator, printerType_->printerType());
}

TFOPPRT::TFOPPRT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FOPPRT"));
    setWindowTitle(QStringLiteral("Opciones de impresión"));
    setHelpContext(this, 7);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(sansFont(13));
    setFixedSize(316, 272);

    SELECPRT = new QGroupBox(QStringLiteral("Tipo de Impresora :"), this);
    SELECPRT->setObjectName(QStringLiteral("SELECPRT"));
    SELECPRT->setGeometry(8, 8, 300, 80);
    // DeskJet (id 0) is chosen at first; the margin starts at its second item, 1.5 cm.
    printerButtons = radioGroup(SELECPRT, {QStringLiteral("Impresora DeskJet"), QStringLiteral("Impresora Laser Jet")}, 0);

    SELECMAR = new QGroupBox(QStringLiteral("Selecciona margen:"), this);
    SELECMAR->setObjectName(QStringLiteral("SELECMAR"));
    SELECMAR->setGeometry(8, 96, 300, 110);
    marginButtons = radioGroup(SELECMAR, {QStringLiteral("1 cm"), QStringLiteral("1.5 cm"), QStringLiteral("2.0 cm")}, 1);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Aceptar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(103, 222, 110, 32);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { BitBtn1Click(); }); });
}

PrinterType TFOPPRT::printerType() const
{
    // Id 1 is the LaserJet button; any other id, including -1, counts as DeskJet.
    return printerButtons->checkedId() == 1 ? PrinterType::LaserJet : PrinterType::DeskJet;
}

void TFOPPRT::setPrintDialogs(QDialog* deskJet, QDialog* laser)
{
    deskJet_ = deskJet;
    laser_ = laser;
}

void TFOPPRT::BitBtn1Click()
{
    // With no dialogs set, the chosen pointer is null and the click only closes this dialog.
    // Otherwise show, raise and activate bring the chosen dialog forward, even when it is already
    // open behind other windows.
    QDialog* chosen = printerType() == PrinterType::DeskJet ? deskJet_ : laser_;
    if (chosen) {
        chosen->show();
        chosen->raise();
        chosen->activateWindow();
    }
    accept();
}

} // namespace limdet
