#include "print/laser_print_dialog.h"

namespace limdet {

LaserPrintDialog::LaserPrintDialog(StudyHost* host, QWidget* parent)
    : PrintOptionsDialog(host, tr("Imprimir en Lasser :"), parent)
{
    setObjectName(QStringLiteral("Foprt1"));
}

void LaserPrintDialog::printGeneralPage(PrintCanvas& canvas, const StudyView& study)
{
    printout_.LaserGeneralPage(canvas, study);
}

void LaserPrintDialog::printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                                        const std::string& separator)
{
    printout_.LaserResultsPage(canvas, study, result, separator);
}

QString LaserPrintDialog::layoutCode() const { return QStringLiteral("laser"); }

} // namespace limdet
