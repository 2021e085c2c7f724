// The printer-type and margin dialog: DeskJet or laser, and a margin that
// the page layouts do not use. Not reachable in normal use: no menu item or
// button opens it, so its choices keep their first values ("Impresora
// DeskJet", "1.5 cm"). It is kept because the DeskJet path reads the printer
// type from it (see deskjet_print_dialog.h).
#pragma once

#include "core/print_layout.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace limdet {

class PrinterTypeDialog : public QDialog {
    Q_OBJECT
public:
    PrinterTypeDialog(QWidget* parent);
    QGroupBox* printerChoice;
    QGroupBox* marginChoice;
    QButtonGroup* printerButtons;
    QButtonGroup* marginButtons;
    QPushButton* acceptButton;

    PrinterType printerType() const;
    // The dialogs acceptButton opens: DeskJet for "Impresora DeskJet", laser otherwise.
    void setPrintDialogs(QDialog* deskJet, QDialog* laser);

    void acceptClicked();

private:
    QDialog* deskJet_ = nullptr;
    QDialog* laser_ = nullptr;
};

} // namespace limdet
