#include "print/print_options_dialog.h"

#include "core/regional_separator.h"
#include "ui/texts.h"

#include "core/errors.h"
#include "print/qt_print_canvas.h"
#include "ui/error_guard.h"
#include "ui/fonts.h"
#include "ui/help_context.h"
#include "ui/interaction.h"
#include "ui/record_status.h"
#include "ui/study_host.h"
#include "ui/study_trail.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace limdet {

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

PrintOptionsDialog::PrintOptionsDialog(StudyHost* host, const QString& groupCaption, QWidget* parent)
    : QDialog(parent), host_(host)
{
    setWindowTitle(tr("opciones"));
    setModal(false);
    setHelpContext(this, 7);
    setFont(sansFont(13));
    setFixedSize(381, 197);
    pageChoice = new QGroupBox(groupCaption, this);
    pageChoice->setObjectName(QStringLiteral("opcion"));
    pageChoice->setGeometry(8, 8, 365, 110);
    pageButtons = radioGroup(
        pageChoice, {tr("Información y Datos Generales"), tr("Límite de Detección y Cuantificación del Sistema")}, 0);

    acceptButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), texts::accept(), this);
    acceptButton->setObjectName(QStringLiteral("BitBtn1"));
    acceptButton->setGeometry(64, 140, 110, 32);
    acceptButton->setDefault(true);
    cancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    cancelButton->setGeometry(208, 140, 110, 32);
    connect(acceptButton, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { acceptClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClicked(); });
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

int PrintOptionsDialog::chosenPage() const { return pageButtons->checkedId(); }
void PrintOptionsDialog::setChosenPage(int index) { pageButtons->button(index)->setChecked(true); }

void PrintOptionsDialog::acceptClicked()
{
    // The dialog stays open while the analyst goes on working: the study
    // may have been changed, closed or replaced by another since it opened.
    // Nothing is printed from a closed study, and the study open now is
    // checked as when the dialog was opened.
    const std::unique_ptr<StudyView> study = host_->currentStudy();
    if (!study) {
        interaction().showMessage(this, tr("No hay ningún estudio abierto para imprimir."));
        return;
    }
    if (!host_->checkStudyComplete())
        return;
    if (!interaction().runPrintDialog(this, printer()))
        return;
    // With a lab archive every page says which record it is a copy of, its
    // signatures as the archive checks them now, who printed it and when.
    const std::optional<PrintFooter> footer = printFooter(host_->studyDocument());
    // With a lab archive the copy is recorded before it is printed, or not printed.
    if (!recordStudyAction(
            this, Recording::Copy, QStringLiteral("study.printed"), studySubject(host_->studyDocument()),
            {{QStringLiteral("page"), chosenPage() == 0 ? QStringLiteral("general") : QStringLiteral("results")},
             {QStringLiteral("layout"), layoutCode()}}))
        return;
    QtPrintCanvas canvas(printer());
    const PrintFooter* foot = footer ? &*footer : nullptr;
    if (chosenPage() == 0) {
        printGeneralPage(canvas, *study, foot);
        return;
    }
    // Read with the separator the study's numbers use, printed with the analyst's.
    ComputeDetection(*study, host_->decimalSeparator(), result_);
    printResultsPage(canvas, *study, result_, regionalDecimalSeparatorOfSystem(), foot);
}

void PrintOptionsDialog::cancelClicked() { hide(); }

} // namespace limdet
