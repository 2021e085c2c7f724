/*
 * Print options for the laser path: it takes the same page requests as the DeskJet path, and the
 * laser printout's layouts answer them with no printer type.
 */
#include "print/laser_print_dialog.h"

namespace limdet {

LaserPrintDialog::LaserPrintDialog(StudyHost* host, QWidget* parent)
    : PrintOptionsDialog(host, tr("Imprimir en Lasser :"), parent)
{
    setObjectName(QStringLiteral("Foprt1"));
}

void LaserPrintDialog::printGeneralPage(PrintCanvas& canvas, const StudyView& study, const PrintFooter* footer)
{
    printout_.LaserGeneralPage(canvas, study, footer);
}

void LaserPrintDialog::printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                                        const std::string& separator, const PrintFooter* footer)
{
    printout_.LaserResultsPage(canvas, study, result, separator, footer);
}

// This is the path's identifier, distinct from the DeskJet path's "deskjet".
QString LaserPrintDialog::layoutCode() const { return QStringLiteral("laser"); }

} // namespace limdet
