// The print options of the laser path ("Imprimir en Lasser"), the one the
// Archivo menu and the speed bar open.
#pragma once

#include "print/print_options_dialog.h"

namespace limdet {

class LaserPrintDialog : public PrintOptionsDialog {
    Q_OBJECT
public:
    LaserPrintDialog(StudyHost* host, QWidget* parent);

protected:
    void printGeneralPage(PrintCanvas& canvas, const StudyView& study, const PrintFooter* footer) override;
    void printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                          const std::string& separator, const PrintFooter* footer) override;
    QString layoutCode() const override;

private:
    LaserPrintout printout_;
};

} // namespace limdet
