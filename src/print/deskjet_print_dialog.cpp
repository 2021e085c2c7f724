/*
 * Print options for the DeskJet path: each page request goes to the DeskJet printout's layouts.
 * The printer type is read from the printer-type dialog at the moment of printing, so a change
 * there applies to the next print.
 */
#include "print/deskjet_print_dialog.h"

#include "print/printer_type_dialog.h"

namespace limdet {

DeskJetPrintDialog::DeskJetPrintDialog(StudyHost* host, PrinterTypeDialog* printerType, QWidget* parent)
    : PrintOptionsDialog(host, tr("Imprimir:"), parent), printerType_(printerType)
{
    setObjectName(QStringLiteral("Foprt"));
}

void DeskJetPrintDialog::printGeneralPage(PrintCanvas& canvas, const StudyView& study, const PrintFooter* footer)
{
    // The printer-type dialog must outlive this one, because it is asked on every page.
    printout_.DeskJetGeneralPage(canvas, study, printerType_->printerType(), footer);
}

void DeskJetPrintDialog::printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                                          const std::string& separator, const PrintFooter* footer)
{
    printout_.DeskJetResultsPage(canvas, study, result, separator, printerType_->printerType(), footer);
}

QString DeskJetPrintDialog::layoutCode() const { return QStringLiteral("deskjet"); }

} // namespace limdet
