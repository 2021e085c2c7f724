// The print options of the DeskJet path. Its menu item and speed button are
// hidden, so an analyst reaches it only through the printer-type dialog
// ("Impresora DeskJet"). It is kept, with that dialog, for the stations
// still printing on DeskJet printers, whose page layouts differ.
#pragma once

#include "print/print_options_dialog.h"

namespace limdet {

class PrinterTypeDialog;

class DeskJetPrintDialog : public PrintOptionsDialog {
    Q_OBJECT
public:
    DeskJetPrintDialog(StudyHost* host, PrinterTypeDialog* printerType, QWidget* parent);

protected:
    void printGeneralPage(PrintCanvas& canvas, const StudyView& study) override;
    void printResultsPage(PrintCanvas& canvas, const StudyView& study, const DetectionResult& result,
                          const std::string& separator) override;

private:
    PrinterTypeDialog* printerType_;
    DeskJetPrintout printout_;
};

} // namespace limdet
