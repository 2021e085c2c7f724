// The print options of the DeskJet path. Not reachable in normal use: its
// menu item and speed button are hidden, and the printer-type dialog, the
// other way to it, has no menu item either. It is kept, tested, with its own
// page layouts (larger fonts on a LaserJet), so that a station still
// printing on DeskJet printers can be given the path back by showing one
// item, without rebuilding the layouts.
#pragma once

#include "print/print_options_dialog.h"

namespace limdet {

class PrinterTypeDialog;

class DeskJetPrintDialog : public PrintOptionsDialog {
    Q_OBJECT
public:
    DeskJetPrintDialog(StudyHost* host, PrinterTypeDialog* printerType, QWidget* parent);

protected:
    void printGeneralPage(PrintCanvas& canvas, const StudyView& study, const PrintFooter* footer) override;
    void printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                          const std::string& separator, const PrintFooter* footer) override;
    QString layoutCode() const override;

private:
    PrinterTypeDialog* printerType_;
    DeskJetPrintout printout_;
};

} // namespace limdet
